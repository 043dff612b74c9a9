#include "core/firstrundefaults.h"

#include "core/prefskeys.h"
#include "platform/prefs.h"

void write_first_run_defaults(platform::PrefsStore& p) {
    if (p.has_key(keys::isttime)) return;
    // In this order. Coins and the best distance stay absent (read as 0).
    p.set_int(keys::magnetduration, 0);
    p.set_int(keys::boosttime, 0);
    p.set_int(keys::sheildtime, 0);
    p.set_int(keys::isttime, 2);
    p.set_int(keys::totalgems, 3);
    p.set_int(keys::arrowbought, 0);
    p.set_int(keys::bowbought, 0);
    p.set_int(keys::horsebought, 0);
    p.set_int(keys::arrowselected, 0);
    p.set_int(keys::bowselected, 0);
    p.set_int(keys::showcap, 0);
}

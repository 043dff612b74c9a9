#include "actors/runearnings.h"

#include <string>

#include "core/prefskeys.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

void runearnings::on_create() {
    start_ = prefs().get_int(keys::totalcoins);
}

void runearnings::on_frame() {
    // The coin meter goes on paying under the final panel, so the figure is read afresh.
    if (label && label->object().active_in_hierarchy())
        label->set_text(std::to_string(prefs().get_int(keys::totalcoins) - start_));
}

const platform::Bindings& runearnings::bindings() {
    static const platform::Bindings b =
        platform::BindingsOf<runearnings>().field("label", &runearnings::label);
    return b;
}

/*
 * Keeps no copy of the setting: the first frame and each press read it from the store, and the
 * label is drawn from that.
 */
#include "core/ghostswitch.h"

#include "core/prefskeys.h"
#include "platform/prefs.h"

namespace {

bool ghost_on(const platform::PrefsStore& prefs) {
    // Any stored text other than "off" counts as on.
    return prefs.get_string(keys::ghost, "on") != "off";
}

}  // namespace

void GhostSwitch::on_first_frame() {
    show();
}

void GhostSwitch::toggle() {
    prefs().set_string(keys::ghost, ghost_on(prefs()) ? "off" : "on");
    // Must follow the write, since show reads the store again.
    show();
}

void GhostSwitch::show() {
    if (label) label->set_text(ghost_on(prefs()) ? "ON" : "OFF");
}

const platform::Bindings& GhostSwitch::bindings() {
    static const platform::Bindings b = platform::BindingsOf<GhostSwitch>()
                                            .field("label", &GhostSwitch::label)
                                            .operation<&GhostSwitch::toggle>();
    return b;
}

/*
 * Checks for the needed run once, at creation, and hands each press to the app.
 */
#include "core/replaybutton.h"

#include "platform/app.h"
#include "platform/scene.h"

void ReplayButton::on_create() {
    // With `needs` empty the app is not asked and the button is left as it was.
    if (!needs.empty() && !app().has_replay(needs)) object().set_active(false);
}

void ReplayButton::watch(const std::string& which) {
    app().watch_replay(which);
}

const platform::Bindings& ReplayButton::bindings() {
    static const platform::Bindings b = platform::BindingsOf<ReplayButton>()
                                            .field("needs", &ReplayButton::needs)
                                            .operation<&ReplayButton::watch>();
    return b;
}

/*
 * Passes what a script asks for on to the world or to the runtime's services. Enabling, frame
 * calls, delayed calls and routines go through object().world(), which does the scheduling; the
 * behaviour itself keeps only flags. The accessors at the end just forward to runtime().
 */
#include "platform/behaviour.h"

#include <exception>

#include "engine/world.h"

namespace platform {

// An exception that leaves a routine ends the process here rather than reaching whoever resumed
// it.
void Routine::promise_type::unhandled_exception() noexcept {
    std::terminate();
}

void Behaviour::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Told after enabled_ has changed, so the world sees the new state, and not at all for a
    // repeated value.
    object().world().behaviour_enabled_changed(*this);
}

void Behaviour::resume_frame_calls() {
    if (wants_frame_) return;
    wants_frame_ = true;
    // Before the start only the flag is kept; in_frame_list_ guards against asking for a behaviour
    // already listed.
    if (started_ && !in_frame_list_) object().world().resume_frame_calls(*this);
}

bool Behaviour::is_active_and_enabled() const {
    return enabled_ && object().active_in_hierarchy();
}

void Behaviour::schedule(float seconds, float period, Thunk fn, std::string_view name) {
    object().world().schedule(*this, seconds, period, fn, name);
}

void Behaviour::start_routine(Routine routine) {
    object().world().start_routine(*this, std::move(routine));
}

Time& Behaviour::time() const {
    return runtime().time();
}
Scene& Behaviour::scene() const {
    return runtime().scene();
}
Input& Behaviour::input() const {
    return runtime().input();
}
Audio& Behaviour::audio() const {
    return runtime().audio();
}
Render& Behaviour::render() const {
    return runtime().render();
}
Ui& Behaviour::ui() const {
    return runtime().ui();
}
PrefsStore& Behaviour::prefs() const {
    return runtime().prefs();
}
App& Behaviour::app() const {
    return runtime().app();
}
Log& Behaviour::log() const {
    return runtime().log();
}
GameServices& Behaviour::game_services() const {
    return runtime().game_services();
}
Advertising& Behaviour::ads() const {
    return runtime().ads();
}
Consent& Behaviour::consent() const {
    return runtime().consent();
}
AppServices& Behaviour::app_services() const {
    return runtime().app_services();
}
Tweener& Behaviour::tweener() const {
    return runtime().tweener();
}

}  // namespace platform

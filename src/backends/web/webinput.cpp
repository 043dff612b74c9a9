/*
 * Passes the page's touches, mouse and keys to the game, asking first whether an overlay holds
 * input back. Pointer events go through the shared pointers object, which also keeps the held
 * button, while keys are looked up in a table and played straight on the world.
 */
#include "backends/web/webinput.h"

#include "backends/headless/appnotice.h"
#include "backends/headless/pausecontrol.h"
#include "backends/screen/bindings.h"
#include "backends/screen/widgets.h"
#include "engine/world.h"
#include "platform/ads.h"
#include "sdk/overlay.h"
#include "sdk/standinhooks.h"

namespace web {

WebInput::WebInput(engine::World& world) : world_(world), pointers_(world) {}

void WebInput::resize(int width, int height) {
    pointers_.resize(static_cast<float>(width), static_cast<float>(height));
    world_.set_screen(static_cast<float>(width), static_cast<float>(height));
}

void WebInput::touch(int id, Phase phase, float x, float y) {
    if (pointers_.overlay_takes(phase == Phase::Down, x, y)) return;
    pointers_.finger(id, phase, x, y);
}

void WebInput::mouse(Phase phase, float x, float y) {
    // The hover look follows the mouse even while the overlay holds the game's input back.
    pointers_.hover(x, y);
    // A move or release with no button held ends here, once the hover is updated.
    if (phase != Phase::Down && !pointers_.mouse_held()) return;
    if (pointers_.overlay_takes(phase == Phase::Down, x, y)) return;
    pointers_.mouse(phase, x, y);
}

bool WebInput::key(const char* code, bool repeat) {
    const screen::Binding* b = screen::page_key(code);
    // A held key's repeats count as used but play nothing; an unknown key returns false.
    if (!b || repeat) return b != nullptr;
    if (!sdk::overlay(sdk::stand_ins(world_)).blocks_input) screen::play(world_, *b);
    return true;
}

void WebInput::lost_player() {
    headless::press_pause(world_);
    headless::tell_app_state(world_, platform::AppState::Background);
    // The button may be released outside the page, where no event would tell of it.
    pointers_.forget_mouse_button();
}

void WebInput::regained_player() {
    // Nothing here undoes the pause pressed in lost_player().
    headless::tell_app_state(world_, platform::AppState::Foreground);
}

}  // namespace web

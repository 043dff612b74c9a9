#include "backends/web/webinput.h"

#include <algorithm>
#include <string_view>

#include "backends/window/controls.h"
#include "backends/window/sdkoverlay.h"
#include "engine/world.h"
#include "platform/ads.h"
#include "platform/ui.h"
#include "sdk/standinhooks.h"

namespace web {

namespace {

using platform::SwipeDirection;
using platform::TouchPhase;

TouchPhase phase_of(WebInput::Phase p) {
    return p == WebInput::Phase::Down ? TouchPhase::Began
           : p == WebInput::Phase::Up ? TouchPhase::Ended
                                      : TouchPhase::Moved;
}

}  // namespace

WebInput::WebInput(engine::World& world) : world_(world) {}

WebInput::~WebInput() = default;

void WebInput::resize(int width, int height) {
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    world_.set_screen(width_, height_);
}

render::CanvasLayout WebInput::layout() const {
    return {width_, height_};
}

render::Pointer WebInput::pointer() {
    render::Pointer p;
    p.pressed = ui_press_.held();
    if (mouse_x_ >= 0) p.hovered = ui_press_.hovered(layout(), mouse_x_, mouse_y_);
    return p;
}

bool WebInput::overlay_takes(bool down, float x, float y) {
    const sdk::Overlay overlay = sdk::overlay(sdk::stand_ins(world_));
    if (down && window::press_overlay(overlay, layout(), x, y)) {
        ui_press_.cancel();  // nothing the game held before the advert came stays held under it
        return true;
    }
    if (!overlay.blocks_input) return false;
    mouse_down_ = false;
    ui_finger_ = -1;
    return true;
}

void WebInput::touch(int id, Phase phase, float x, float y) {
    if (overlay_takes(phase == Phase::Down, x, y)) return;
    // Touch ids are never negative, so never the mouse's -1.
    platform::Touch t{id & 0x3fffffff, phase_of(phase), x, height_ - y};
    if (phase == Phase::Down) t.scroll_view = window::scroll_view_at(world_, layout(), x, y);
    world_.input_state().queue_touch(t);
    if (phase == Phase::Down && ui_finger_ < 0) {
        ui_finger_ = id;
        ui_press_.press(layout(), x, y);
    } else if (id == ui_finger_) {
        if (phase == Phase::Up) {
            ui_finger_ = -1;
            ui_press_.release(layout(), x, y);
        } else {
            ui_press_.drag(layout(), x);
        }
    }
}

void WebInput::mouse(Phase phase, float x, float y) {
    mouse_x_ = x;
    mouse_y_ = y;
    if (phase == Phase::Move && !mouse_down_) return;
    if (phase == Phase::Up && !mouse_down_) return;
    if (overlay_takes(phase == Phase::Down, x, y)) return;
    mouse_down_ = phase != Phase::Up;
    platform::Touch t{-1, phase_of(phase), x, height_ - y};
    if (phase == Phase::Down) t.scroll_view = window::scroll_view_at(world_, layout(), x, y);
    world_.input_state().queue_touch(t);
    if (phase == Phase::Down)
        ui_press_.press(layout(), x, y);
    else if (phase == Phase::Up)
        ui_press_.release(layout(), x, y);
    else
        ui_press_.drag(layout(), x);
}

bool WebInput::key(const char* code, bool repeat) {
    const std::string_view c = code;
    struct KeyRow {
        std::string_view code;
        platform::Key key;
    };
    static constexpr KeyRow kKeys[] = {
        {"ArrowLeft", platform::Key::Left}, {"ArrowRight", platform::Key::Right},
        {"ArrowUp", platform::Key::Up},     {"ArrowDown", platform::Key::Down},
        {"KeyA", platform::Key::A},         {"KeyB", platform::Key::B},
        {"KeyF", platform::Key::F},         {"KeyL", platform::Key::L},
    };
    struct SwipeRow {
        std::string_view code;
        SwipeDirection direction;
    };
    static constexpr SwipeRow kSwipes[] = {
        {"Space", SwipeDirection::Up}, {"KeyW", SwipeDirection::Up}, {"KeyS", SwipeDirection::Down}};
    const bool pause = c == "Escape" || c == "KeyP";
    auto key_row = std::find_if(std::begin(kKeys), std::end(kKeys), [&](auto& r) { return r.code == c; });
    auto swipe_row =
        std::find_if(std::begin(kSwipes), std::end(kSwipes), [&](auto& r) { return r.code == c; });
    const bool ours = pause || key_row != std::end(kKeys) || swipe_row != std::end(kSwipes);
    if (!ours || repeat) return ours;
    if (sdk::overlay(sdk::stand_ins(world_)).blocks_input) return true;
    if (pause)
        window::press_pause(world_);
    else if (key_row != std::end(kKeys))
        world_.input_state().queue_key(key_row->key);
    else
        world_.input_state().queue_swipe(swipe_row->direction);
    return true;
}

void WebInput::lost_player() {
    window::press_pause(world_);
    sdk::stand_ins(world_).ads.notify_app_state(platform::AppState::Background);
    mouse_down_ = false;
}

void WebInput::regained_player() {
    sdk::stand_ins(world_).ads.notify_app_state(platform::AppState::Foreground);
}

}  // namespace web

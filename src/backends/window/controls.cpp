#include "backends/window/controls.h"

#include <SDL.h>

#include <cmath>

#include "backends/window/sdkoverlay.h"
#include "backends/window/surface.h"
#include "engine/world.h"
#include "platform/ads.h"
#include "platform/ui.h"
#include "sdk/standinhooks.h"

namespace window {

namespace {

using platform::SwipeDirection;
using platform::TouchPhase;

// What the player does to the game itself: while a full-screen advert or the consent form is up,
// these go to the overlay or nowhere.
bool is_game_input(Uint32 type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

// A finger's id as a touch id: never negative, so never the mouse's -1.
int touch_id(SDL_FingerID finger) {
    return static_cast<int>(finger & 0x3fffffff);
}

}  // namespace

Controls::Controls(engine::World& world, Surface& surface) : world_(world), surface_(surface) {
    int w = 0, h = 0;
    surface_.drawable_size(w, h);
    world_.set_screen(static_cast<float>(w), static_cast<float>(h));
}

Controls::~Controls() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

render::CanvasLayout Controls::layout() const {
    int w = 0, h = 0;
    surface_.drawable_size(w, h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

render::Pointer Controls::pointer() {
    render::Pointer p;
    p.pressed = ui_press_.held();
    if (mouse_x_ >= 0) p.hovered = ui_press_.hovered(layout(), mouse_x_, mouse_y_);
    return p;
}

bool Controls::sdk_overlay_takes(const SDL_Event& e, float ratio, float width, float height) {
    const sdk::Overlay overlay = sdk::overlay(sdk::stand_ins(world_));
    const bool down =
        e.type == SDL_FINGERDOWN || (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID &&
                                     e.button.button == SDL_BUTTON_LEFT);
    if (down) {
        const float x =
            e.type == SDL_FINGERDOWN ? e.tfinger.x * width : static_cast<float>(e.button.x) * ratio;
        const float y =
            e.type == SDL_FINGERDOWN ? e.tfinger.y * height : static_cast<float>(e.button.y) * ratio;
        if (press_overlay(overlay, layout(), x, y)) {
            // Nothing the game held before the advert came stays held under it.
            ui_press_.cancel();
            return true;
        }
    }
    if (!overlay.blocks_input) return false;
    if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_F11 || e.key.keysym.sym == SDLK_F3)) return false;
    mouse_down_ = false;
    ui_finger_ = -1;
    return true;
}

void Controls::stick(int axis, float value) {
    // One swipe per push of the stick: it must come back near the middle before the next.
    bool& held = stick_held_[axis];
    if (held) {
        if (std::abs(value) < 0.3f) held = false;
        return;
    }
    if (std::abs(value) < 0.6f) return;
    held = true;
    SwipeDirection d = axis == 0 ? (value < 0 ? SwipeDirection::Left : SwipeDirection::Right)
                                 : (value < 0 ? SwipeDirection::Up : SwipeDirection::Down);
    world_.input_state().queue_swipe(d);
}

void Controls::handle(const SDL_Event& e) {
    auto& input = world_.input_state();
    int dw = 0, dh = 0;
    surface_.drawable_size(dw, dh);
    const float ratio = surface_.pixel_ratio();
    const float height = static_cast<float>(dh);
    if (is_game_input(e.type) && sdk_overlay_takes(e, ratio, static_cast<float>(dw), height)) return;
    switch (e.type) {
        case SDL_QUIT:
            world_.app().quit();
            break;
        case SDL_WINDOWEVENT:
            // A window closed before this one (a test's, a benchmark's) may have left its own
            // events in the queue.
            if (e.window.windowID != SDL_GetWindowID(surface_.sdl())) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    world_.set_screen(static_cast<float>(dw), height);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    press_pause(world_);
                    if (!away_) sdk::stand_ins(world_).ads.notify_app_state(platform::AppState::Background);
                    away_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    // Only a return counts: the focus a new window is given is no coming back.
                    if (away_) sdk::stand_ins(world_).ads.notify_app_state(platform::AppState::Foreground);
                    away_ = false;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    mouse_x_ = mouse_y_ = -1;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            switch (e.key.keysym.sym) {
                case SDLK_LEFT:
                    input.queue_key(platform::Key::Left);
                    break;
                case SDLK_RIGHT:
                    input.queue_key(platform::Key::Right);
                    break;
                case SDLK_UP:
                    input.queue_key(platform::Key::Up);
                    break;
                case SDLK_DOWN:
                    input.queue_key(platform::Key::Down);
                    break;
                case SDLK_a:
                    input.queue_key(platform::Key::A);
                    break;
                case SDLK_b:
                    input.queue_key(platform::Key::B);
                    break;
                case SDLK_f:
                    input.queue_key(platform::Key::F);
                    break;
                case SDLK_l:
                    input.queue_key(platform::Key::L);
                    break;
                case SDLK_SPACE:
                case SDLK_w:
                    input.queue_swipe(SwipeDirection::Up);
                    break;
                case SDLK_s:
                    input.queue_swipe(SwipeDirection::Down);
                    break;
                case SDLK_ESCAPE:
                case SDLK_p:
                    press_pause(world_);
                    break;
                case SDLK_F11:
                    surface_.toggle_fullscreen();
                    break;
                case SDLK_F3:
                    overlay_ = !overlay_;
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_x_ = static_cast<float>(e.button.x) * ratio;
            mouse_y_ = static_cast<float>(e.button.y) * ratio;
            mouse_down_ = true;
            input.queue_touch({-1, TouchPhase::Began, mouse_x_, height - mouse_y_,
                               scroll_view_at(world_, layout(), mouse_x_, mouse_y_)});
            ui_press_.press(layout(), mouse_x_, mouse_y_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse_x_ = static_cast<float>(e.motion.x) * ratio;
            mouse_y_ = static_cast<float>(e.motion.y) * ratio;
            if (mouse_down_) {
                input.queue_touch({-1, TouchPhase::Moved, mouse_x_, height - mouse_y_});
                ui_press_.drag(layout(), mouse_x_);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_)
                break;
            mouse_x_ = static_cast<float>(e.button.x) * ratio;
            mouse_y_ = static_cast<float>(e.button.y) * ratio;
            mouse_down_ = false;
            input.queue_touch({-1, TouchPhase::Ended, mouse_x_, height - mouse_y_});
            ui_press_.release(layout(), mouse_x_, mouse_y_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const float x = e.tfinger.x * static_cast<float>(dw), y = e.tfinger.y * height;
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            platform::Touch touch{touch_id(e.tfinger.fingerId), phase, x, height - y};
            if (phase == TouchPhase::Began) touch.scroll_view = scroll_view_at(world_, layout(), x, y);
            input.queue_touch(touch);
            // The first finger down works the buttons; others only swipe.
            if (e.type == SDL_FINGERDOWN && ui_finger_ < 0) {
                ui_finger_ = e.tfinger.fingerId;
                ui_press_.press(layout(), x, y);
            } else if (e.tfinger.fingerId == ui_finger_) {
                if (e.type == SDL_FINGERUP) {
                    ui_finger_ = -1;
                    ui_press_.release(layout(), x, y);
                } else {
                    ui_press_.drag(layout(), x);
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    input.queue_swipe(SwipeDirection::Left);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    input.queue_swipe(SwipeDirection::Right);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                case SDL_CONTROLLER_BUTTON_A:
                    input.queue_swipe(SwipeDirection::Up);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                case SDL_CONTROLLER_BUTTON_X:
                    input.queue_swipe(SwipeDirection::Down);
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    press_pause(world_);
                    break;
                default:
                    break;
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stick(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1,
                      static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        default:
            break;
    }
}

}  // namespace window

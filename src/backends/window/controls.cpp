/*
 * Turns SDL events into swipes, pointer moves, bound actions and window changes. An event enters
 * through handle, which first refits the pointers to the drawable, then lets the overlay claim
 * game input, and acts only on what is left. Mouse and finger positions are brought to drawable
 * pixels on the way, since the pointers are laid out in those. Some state outlives an event: a
 * flag for each stick axis, so a push counts once, and one for being away, so the app state is
 * told once per departure.
 */
#include "backends/window/controls.h"

#include <SDL.h>

#include <cmath>

#include "backends/headless/appnotice.h"
#include "backends/headless/pausecontrol.h"
#include "backends/screen/bindings.h"
#include "backends/screen/widgets.h"
#include "backends/window/surface.h"
#include "engine/world.h"
#include "platform/ads.h"

namespace window {

namespace {

using platform::SwipeDirection;
using Phase = screen::Pointers::Phase;

// What the player does to the game itself: while a full-screen advert or the consent form is up,
// these go to the overlay or nowhere.
bool is_game_input(Uint32 type) {
    // Window, quit and device events are left out so that they still work under an overlay. A new
    // kind of input handled below must be added here too, or it reaches the game through the
    // overlay.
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

const screen::Binding* key_binding(const SDL_Event& e) {
    return screen::desktop_key(SDL_GetKeyName(e.key.keysym.sym));
}

// The window's own keys: they work whatever is in front of the game.
bool window_key(const screen::Binding* b) {
    return b && (b->does == screen::Binding::Does::FullScreen || b->does == screen::Binding::Does::Timings);
}

bool left_mouse(const SDL_Event& e) {
    // SDL marks the mouse events it makes from touches with SDL_TOUCH_MOUSEID; the finger events
    // already cover those, so taking both would press twice.
    return e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT;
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

void Controls::fit_pointers() {
    int w = 0, h = 0;
    surface_.drawable_size(w, h);
    pointers_.resize(static_cast<float>(w), static_cast<float>(h));
}

render::Pointer Controls::pointer() {
    fit_pointers();
    return pointers_.pointer();
}

bool Controls::sdk_overlay_takes(const SDL_Event& e, float ratio, float width, float height) {
    // Must come first: asking the pointers could hold the key back, and full screen and the
    // timings have to work over the overlay.
    if (e.type == SDL_KEYDOWN && window_key(key_binding(e))) return false;
    if (e.type == SDL_FINGERDOWN)
        return pointers_.overlay_takes(true, e.tfinger.x * width, e.tfinger.y * height);
    if (e.type == SDL_MOUSEBUTTONDOWN && left_mouse(e))
        return pointers_.overlay_takes(true, static_cast<float>(e.button.x) * ratio,
                                       static_cast<float>(e.button.y) * ratio);
    return pointers_.overlay_takes(false, 0, 0);
}

// Each axis has its own flag, so a diagonal push can queue two swipes. With readings 0.7, 0.5,
// 0.2, 0.7 the first queues a swipe, the second is ignored as still held, the third only lets go,
// and the fourth queues again. A jump from 0.7 straight to -0.8 queues nothing, as it never came
// under 0.3.
void Controls::stick(int axis, float value) {
    // One swipe per push of the stick: it must come back near the middle before the next.
    bool& held = stick_held_[axis];
    if (held) {
        if (std::abs(value) < 0.3f) held = false;
        return;
    }
    if (std::abs(value) < 0.6f) return;
    held = true;
    // SDL's vertical axis grows downwards, so a negative value on axis 1 is up.
    SwipeDirection d = axis == 0 ? (value < 0 ? SwipeDirection::Left : SwipeDirection::Right)
                                 : (value < 0 ? SwipeDirection::Up : SwipeDirection::Down);
    world_.input_state().queue_swipe(d);
}

void Controls::handle(const SDL_Event& e) {
    fit_pointers();
    int dw = 0, dh = 0;
    surface_.drawable_size(dw, dh);
    const float ratio = surface_.pixel_ratio();
    const float width = static_cast<float>(dw), height = static_cast<float>(dh);
    if (is_game_input(e.type) && sdk_overlay_takes(e, ratio, width, height)) return;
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
                    // Drawable pixels, not the points the event carries, to match the constructor.
                    world_.set_screen(width, height);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Minimising can bring both events: the pause is pressed on each, but away_
                    // lets only the first report the background.
                    headless::press_pause(world_);
                    if (!away_) headless::tell_app_state(world_, platform::AppState::Background);
                    away_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    // Only a return counts: the focus a new window is given is no coming back.
                    if (away_) headless::tell_app_state(world_, platform::AppState::Foreground);
                    away_ = false;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    pointers_.mouse_left();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // A held key repeats; without this it would flip full screen back and forth.
            if (e.key.repeat) break;
            if (const screen::Binding* b = key_binding(e)) {
                if (b->does == screen::Binding::Does::FullScreen)
                    surface_.toggle_fullscreen();
                else if (b->does == screen::Binding::Does::Timings)
                    overlay_ = !overlay_;
                else
                    screen::play(world_, *b);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (left_mouse(e))
                pointers_.mouse(e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up,
                                static_cast<float>(e.button.x) * ratio,
                                static_cast<float>(e.button.y) * ratio);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointers_.mouse(Phase::Move, static_cast<float>(e.motion.x) * ratio,
                                static_cast<float>(e.motion.y) * ratio);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Finger positions are fractions of the window: 0.5 across a drawable 1280 wide is
            // pixel 640. Mouse positions are points instead, so at a ratio of 2 point 100 is pixel
            // 200.
            pointers_.finger(e.tfinger.fingerId,
                             e.type == SDL_FINGERDOWN ? Phase::Down
                             : e.type == SDL_FINGERUP ? Phase::Up
                                                      : Phase::Move,
                             e.tfinger.x * width, e.tfinger.y * height);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, while the removal event's which is an instance id;
            // hence the map is keyed by instance id. A controller that fails to open is left out.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (const screen::Binding* b = name ? screen::controller_button(name) : nullptr)
                screen::play(world_, *b);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            // The right stick and the triggers are passed over. Dividing by 32767 gives about -1
            // to 1, so a raw 19661 is the first to reach stick's 0.6, and 9830 the highest that
            // lets go.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stick(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1,
                      static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        default:
            break;
    }
}

}  // namespace window

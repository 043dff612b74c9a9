#pragma once
// What the player does at the desktop, turned into the game's input between frames. The window
// only translates SDL's events; what they mean is the screen backends' own:
// - the mouse (its left button) and fingers are screen::Pointers (SDL gives a finger's place as a
//   fraction of the window, the mouse's in screen points);
// - keys and a controller's buttons are rows of the screen::bindings table by SDL's names of them:
//   the arrow keys and A, B, F, L are keys, Space and W a swipe up, S a swipe down, a d-pad a
//   swipe, A a swipe up, X a swipe down, Escape, P and Start the pause control; F11 toggles full
//   screen and F3 the timings overlay, even over the SDK stand-ins' overlay;
// - a controller's left stick is a swipe, one per push;
// - losing focus or being minimised presses the pause control when it is active and
//   interactable; closing the window quits as the quit button does;
// - focus and minimising are the advertising SDK's app-state notifications (background once when
//   the window loses the player, foreground once when it has them back);
// - while a full-screen advert or the consent form is up the game gets no input at all, and any
//   event the overlay holds back, a key's too, lets go of the pointers.

#include <map>

#include "backends/screen/pointers.h"
#include "render/scenedraw.h"

union SDL_Event;

namespace engine {
class World;
}

namespace window {

class Surface;

class Controls {
public:
    Controls(engine::World& world, Surface& surface);
    ~Controls();
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    void handle(const SDL_Event& event);
    // The buttons under and held by the pointer now.
    render::Pointer pointer();
    bool overlay() const { return overlay_; }

private:
    // The pointers' layout follows the drawable's size now.
    void fit_pointers();
    void stick(int axis, float value);
    // Whether the SDK stand-ins' overlay takes this event from the game.
    bool sdk_overlay_takes(const SDL_Event& e, float ratio, float width, float height);

    engine::World& world_;
    Surface& surface_;
    bool overlay_ = false;
    bool away_ = false;  // the window lost focus or was minimised, and has not come back yet
    screen::Pointers pointers_{world_};
    bool stick_held_[2] = {false, false};
    std::map<int, void*> controllers_;  // by joystick instance id
};

}  // namespace window

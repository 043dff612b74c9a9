#pragma once
// What the player does at the desktop, turned into the game's input between frames:
// - touches and the mouse (touch id -1) go to the swipe recogniser as raw touches, and a click or
//   tap on an active, interactable button presses it (hover and pressed looks while the pointer
//   is over it or holds it); a held slider follows the pointer; whatever is drawn on top takes
//   the press (widget_at), and a drag moves the scroll view under it only;
// - the arrow keys and A, B, F, L are keys; Space and W are a swipe up, S a swipe down;
// - a controller's d-pad and left stick are swipes, its A a swipe up, X a swipe down;
// - Escape, P and a controller's Start press the pause control, as does losing focus or being
//   minimised, whenever that control is active and interactable;
// - closing the window quits as the quit button does; F11 toggles full screen; F3 the overlay;
// - focus and minimising are the advertising SDK's app-state notifications (background once when
//   the window loses the player, foreground once when it has them back);
// - presses go to the SDK stand-ins' overlay first (an advert's buttons, the consent dialog), and
//   while a full-screen advert or the consent form is up the game gets no input at all (and the
//   window runner presses the pause control when one comes up, as for lost focus).

#include <cstdint>
#include <map>

#include "backends/window/pointerpress.h"
#include "render/canvas.h"
#include "render/scenedraw.h"

union SDL_Event;

namespace engine {
class World;
}
namespace platform {
class SceneObject;
class Widget;
}  // namespace platform

namespace window {

class Surface;

// The object of the topmost shown widget under a screen pixel (origin top-left), or nullptr.
const platform::SceneObject* topmost_at(engine::World& world, const render::CanvasLayout& layout, float x,
                                        float y);
// The button or slider a press at that pixel goes to: the nearest among the topmost widget's
// object and its ancestors; nullptr where none is (a panel's blank space).
platform::Widget* widget_at(engine::World& world, const render::CanvasLayout& layout, float x, float y);
// The scroll view a drag from that pixel moves, the same way (its object's id), or 0.
std::uint32_t scroll_view_at(engine::World& world, const render::CanvasLayout& layout, float x, float y);
// Presses the active, interactable pause control; false when there is none to press.
bool press_pause(engine::World& world);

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
    render::CanvasLayout layout() const;
    void stick(int axis, float value);
    // Whether the SDK stand-ins' overlay takes this event from the game.
    bool sdk_overlay_takes(const SDL_Event& e, float ratio, float width, float height);

    engine::World& world_;
    Surface& surface_;
    bool overlay_ = false;
    bool away_ = false;                  // the window lost focus or was minimised, and has not come back yet
    float mouse_x_ = -1, mouse_y_ = -1;  // drawable pixels, origin top-left
    PointerPress ui_press_{world_};
    bool mouse_down_ = false;
    std::int64_t ui_finger_ = -1;  // the finger that works the UI, -1 for none
    bool stick_held_[2] = {false, false};
    std::map<int, void*> controllers_;  // by joystick instance id
};

}  // namespace window

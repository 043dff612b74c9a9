#pragma once
// The mouse and the fingers on the game, the same in every backend with a pointer; positions are
// drawable pixels, origin top-left:
// - every pointer is a raw touch for the swipe recogniser, which reports a swipe the moment its
//   threshold is passed: the mouse as touch id -1, a finger by its id made non-negative; a press
//   names the scroll view it lands on;
// - the mouse, and the first finger down while no other finger works them, press the buttons and
//   sliders (PointerPress); other fingers only swipe;
// - a press goes to the SDK stand-ins' overlay first, and while a full-screen advert or the
//   consent form is up the game gets no pointer at all (overlay_takes).
// The backend turns its native events into these calls, in the order it asks overlay_takes.

#include <cstdint>

#include "backends/screen/pointerpress.h"
#include "render/canvas.h"
#include "render/scenedraw.h"

namespace engine {
class World;
}

namespace screen {

class Pointers {
public:
    // Cancel is a finger's alone: the system took its touch away (a call came in, the browser
    // began a gesture of its own), and it swipes, taps and presses nothing.
    enum class Phase { Down, Move, Up, Cancel };

    explicit Pointers(engine::World& world) : world_(world), press_(world) {}

    // The drawable's size in pixels, for the widgets' layout and the touches' upward y.
    void resize(float width, float height);
    render::CanvasLayout layout() const { return {width_, height_}; }

    // Whether the SDK stand-ins' overlay takes a pointer event from the game: a press (`press`)
    // on one of its buttons, or any event while it holds the game's input back. A press it takes
    // lets go of the button the game held; an event it holds back lets go of the mouse and the
    // finger working the UI as well.
    bool overlay_takes(bool press, float x, float y);
    // The left mouse button going down or up, or the mouse moving: a touch while the button is
    // held. A release with no press seen before it is nothing.
    void mouse(Phase phase, float x, float y);
    void finger(std::int64_t id, Phase phase, float x, float y);
    // Where the mouse is, for the hover look, with no touch.
    void hover(float x, float y);
    // The mouse left the surface: it hovers over nothing.
    void mouse_left() { mouse_x_ = mouse_y_ = -1; }
    bool mouse_held() const { return mouse_down_; }
    // The button's release will not be heard (the page lost the player).
    void forget_mouse_button() { mouse_down_ = false; }

    // The buttons under and held by the pointer now.
    render::Pointer pointer() const;

private:
    engine::World& world_;
    float width_ = 1, height_ = 1;
    float mouse_x_ = -1, mouse_y_ = -1;
    bool mouse_down_ = false;
    PointerPress press_;
    std::int64_t ui_finger_ = -1;  // the finger that works the UI, -1 for none
};

}  // namespace screen

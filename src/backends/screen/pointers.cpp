/*
 * Routes mouse and finger events two ways: each accepted one is queued as a raw touch in the
 * world's input state, and those of the mouse or the one UI finger also drive the shared
 * PointerPress. Since both work the same held widget, the flags here decide whose movement and
 * release reach it. A replay or the overlay can clear these flags in overlay_takes, which has to
 * be asked before the event is passed on.
 */
#include "backends/screen/pointers.h"

#include "backends/screen/sdkoverlay.h"
#include "backends/screen/theatrecontrols.h"
#include "backends/screen/widgets.h"
#include "engine/world.h"
#include "platform/input.h"
#include "sdk/standinhooks.h"

namespace screen {

namespace {

using platform::TouchPhase;

// Down, Up and Cancel are matched by name; what remains, Move, becomes Moved.
TouchPhase phase_of(Pointers::Phase p) {
    return p == Pointers::Phase::Down     ? TouchPhase::Began
           : p == Pointers::Phase::Up     ? TouchPhase::Ended
           : p == Pointers::Phase::Cancel ? TouchPhase::Canceled
                                          : TouchPhase::Moved;
}

}  // namespace

void Pointers::resize(float width, float height) {
    width_ = width;
    height_ = height;
}

bool Pointers::overlay_takes(bool press, float x, float y) {
    // While a replay plays, its controls take every press and the game hears none.
    if (engine::Theatre* theatre = world_.theatre()) {
        // The result is not needed: a press beside the controls is kept from the game too.
        if (press) press_theatre(*theatre, layout(), x, y);
        press_.cancel();
        mouse_down_ = false;
        ui_finger_ = -1;
        return true;
    }
    const sdk::Overlay overlay = sdk::overlay(sdk::stand_ins(world_));
    if (press && press_overlay(overlay, layout(), x, y, world_.journal())) {
        // Nothing the game held before the advert came stays held under it.
        press_.cancel();
        return true;
    }
    if (!overlay.blocks_input) return false;
    // When the button is let go later, mouse() finds this false and drops the release, so it
    // queues no touch and clicks nothing.
    mouse_down_ = false;
    ui_finger_ = -1;
    return true;
}

void Pointers::mouse(Phase phase, float x, float y) {
    if (phase == Phase::Up && !mouse_down_) return;
    // Recorded before the next check, so the hover look follows the mouse with no button down.
    hover(x, y);
    if (phase == Phase::Move && !mouse_down_) return;
    mouse_down_ = phase != Phase::Up;
    // Touches count y upward: in a drawable 1080 high, a pointer at y 200 from the top is queued
    // at 880. The widget lookups below keep the downward y.
    platform::Touch touch{-1, phase_of(phase), x, height_ - y};
    if (phase == Phase::Down) touch.scroll_view = scroll_view_at(world_, layout(), x, y);
    world_.input_state().queue_touch(touch);
    if (phase == Phase::Down)
        press_.press(layout(), x, y);
    else if (phase == Phase::Up)
        press_.release(layout(), x, y);
    else
        press_.drag(layout(), x);
}

void Pointers::finger(std::int64_t id, Phase phase, float x, float y) {
    // Never negative, so never the mouse's -1.
    platform::Touch touch{static_cast<int>(id & 0x3fffffff), phase_of(phase), x, height_ - y};
    if (phase == Phase::Down) touch.scroll_view = scroll_view_at(world_, layout(), x, y);
    world_.input_state().queue_touch(touch);
    // The first finger down works the buttons; others only swipe.
    if (phase == Phase::Down && ui_finger_ < 0) {
        // The whole id is kept, not the masked one in the touch, because later events are compared
        // by the id they arrive with.
        ui_finger_ = id;
        press_.press(layout(), x, y);
    } else if (id == ui_finger_) {
        if (phase == Phase::Up) {
            ui_finger_ = -1;
            press_.release(layout(), x, y);
        } else if (phase == Phase::Cancel) {
            ui_finger_ = -1;
            press_.cancel();
        } else {
            press_.drag(layout(), x);
        }
    }
}

void Pointers::hover(float x, float y) {
    mouse_x_ = x;
    mouse_y_ = y;
}

render::Pointer Pointers::pointer() const {
    render::Pointer p;
    p.pressed = press_.held();
    // A negative x means no mouse is over the surface, so hovered keeps its default. Fingers never
    // set mouse_x_ and so light nothing up.
    if (mouse_x_ >= 0) p.hovered = press_.hovered(layout(), mouse_x_, mouse_y_);
    return p;
}

}  // namespace screen

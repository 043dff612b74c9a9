#pragma once
// What a recording of the game hears: every frame's time as fed, and everything that reaches the
// world from outside between frames (keys, touches, swipes, button presses, the scenario's words
// for the outside SDKs and the wall clock), in the order it came. The world knows a recorder only
// through this promise; nothing in a frame behaves differently because one listens.

#include <cstdint>
#include <string_view>

#include "platform/input.h"

namespace engine {

class Journal {
public:
    virtual ~Journal() = default;

    virtual void frame_begins(double unscaled_dt) = 0;
    // After the frame's last phase, however the frame went (suspended behind an advert too).
    virtual void frame_ended() = 0;

    virtual void key(platform::Key key) = 0;
    virtual void touch(const platform::Touch& touch) = 0;
    virtual void swipe(platform::SwipeDirection direction) = 0;
    // A button pressed by whoever presses it (a pointer, a key, the pause control, a scenario).
    virtual void click(std::uint32_t object_id) = 0;
    // A slider moved by a pointer to `value`.
    virtual void slider(std::uint32_t object_id, float value) = 0;
    // The window or the page took another size in pixels: swipes are judged by it from now on.
    virtual void screen(float width, float height) = 0;
    // A scenario command for the outside SDKs, the game services or the wall clock, in its words.
    virtual void command(std::string_view words) = 0;
};

}  // namespace engine

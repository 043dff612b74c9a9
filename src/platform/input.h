#pragma once
// Player input: keys pressed this frame, raw touches, and the swipe recogniser's reports.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

enum class Key : std::uint8_t { Left, Right, Up, Down, A, B, F, L };

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;  // pixels, origin bottom-left, y up
    // Where a backend with a pointer works out what a touch went down on: the scroll view it
    // drags (its object's id), 0 for none. Without that, a view takes a touch that goes down in it.
    std::optional<std::uint32_t> scroll_view = std::nullopt;
};

enum class SwipeDirection : std::uint8_t {
    None,
    Left,
    Right,
    Up,
    Down,
    UpLeft,
    UpRight,
    DownLeft,
    DownRight,
    Other
};

// An ended swipe as the recogniser classified it.
struct Gesture {
    SwipeDirection direction = SwipeDirection::None;
    float start_x = 0, start_y = 0, end_x = 0, end_y = 0;  // pixels
};

class Input {
public:
    using SwipeHandler = std::function<void(const Gesture&)>;
    virtual ~Input() = default;
    virtual bool key_pressed(Key key) const = 0;
    virtual const std::vector<Touch>& touches() const = 0;
    // Handlers are called in the input phase of the frame, in subscription order.
    virtual int subscribe_swipe_end(SwipeHandler handler) = 0;
    virtual void unsubscribe_swipe_end(int id) = 0;
};

}  // namespace platform

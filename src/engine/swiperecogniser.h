#pragma once
// Turns raw touch samples into ended swipes. One touch is followed at a time: the first that
// begins while none is followed; other fingers are ignored until it ends or is cancelled. A swipe
// ends on the sample that first takes the touch past the threshold, with the direction so far;
// the rest of that touch is ignored. The mouse is fed as touch id -1 (press Began, drag Moved,
// release Ended). Thresholds and the direction sectors are written down in docs/input.md.

#include <optional>

#include "platform/input.h"

namespace engine {

class SwipeRecogniser {
public:
    // A swipe must cover at least this fraction of the smaller screen side; shorter ones are taps.
    static constexpr float kMinLengthFraction = 0.08f;

    SwipeRecogniser(float screen_width, float screen_height);
    // The screen was resized or rotated; a touch in progress is judged by the new size.
    void set_screen(float screen_width, float screen_height);
    // Pixels a swipe must cover on the current screen.
    float min_length() const { return min_length_; }

    // Every sample in arrival order. Returns a gesture (start and end points, a direction) when
    // the followed touch first reaches the threshold, or when it ends short of it (a tap,
    // SwipeDirection::None). Nothing otherwise, and nothing for a cancelled touch.
    std::optional<platform::Gesture> feed(const platform::Touch& touch);

    // The direction of a long enough swipe at `degrees` counter-clockwise from the +x axis (y up):
    // 45-degree sectors centred on the axes and diagonals; a boundary angle goes to the axis.
    // None for an angle that is not finite.
    static platform::SwipeDirection direction_at(float degrees);

private:
    float min_length_ = 0;
    std::optional<platform::Gesture> judge(float x, float y, bool ended) const;

    std::optional<int> tracked_;  // id of the followed touch
    bool spent_ = false;          // its swipe was reported: the rest of it is ignored
    float start_x_ = 0, start_y_ = 0;
};

}  // namespace engine

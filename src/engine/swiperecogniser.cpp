#include "engine/swiperecogniser.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/steadymath.h"

namespace engine {

using platform::SwipeDirection;
using platform::TouchPhase;

SwipeRecogniser::SwipeRecogniser(float screen_width, float screen_height) {
    set_screen(screen_width, screen_height);
}

void SwipeRecogniser::set_screen(float screen_width, float screen_height) {
    min_length_ = std::max(0.0f, std::min(screen_width, screen_height) * kMinLengthFraction);
}

std::optional<platform::Gesture> SwipeRecogniser::feed(const platform::Touch& touch) {
    // A second Began for the followed id means its end was lost: start over from here.
    if (touch.phase == TouchPhase::Began && (!tracked_ || *tracked_ == touch.id)) {
        tracked_ = touch.id;
        spent_ = false;
        start_x_ = touch.x;
        start_y_ = touch.y;
        return std::nullopt;
    }
    if (!tracked_ || *tracked_ != touch.id) return std::nullopt;
    if (touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended) {
        const bool spent = std::exchange(spent_, false);
        tracked_.reset();
        if (touch.phase == TouchPhase::Canceled || spent) return std::nullopt;
        return judge(touch.x, touch.y, true);
    }
    if (spent_) return std::nullopt;
    auto g = judge(touch.x, touch.y, false);
    if (g) spent_ = true;
    return g;
}

std::optional<platform::Gesture> SwipeRecogniser::judge(float x, float y, bool ended) const {
    platform::Gesture g;
    g.start_x = start_x_;
    g.start_y = start_y_;
    g.end_x = x;
    g.end_y = y;
    const float dx = g.end_x - g.start_x;
    const float dy = g.end_y - g.start_y;
    const float length = platform::steady_hypot(dx, dy);
    // A release where it was pressed is a tap even when the threshold is 0 (no screen size yet).
    if (length > 0 && length >= min_length_)
        g.direction = direction_at(platform::steady_atan2(dy, dx) * (180.0f / std::numbers::pi_v<float>));
    else if (!ended)
        return std::nullopt;  // still short of a swipe: it may yet become one
    return g;
}

SwipeDirection SwipeRecogniser::direction_at(float degrees) {
    // Counter-clockwise from +x in 45-degree steps; even steps are the axes.
    static constexpr SwipeDirection kBySector[8] = {
        SwipeDirection::Right, SwipeDirection::UpRight,  SwipeDirection::Up,   SwipeDirection::UpLeft,
        SwipeDirection::Left,  SwipeDirection::DownLeft, SwipeDirection::Down, SwipeDirection::DownRight,
    };
    if (!std::isfinite(degrees)) return SwipeDirection::None;
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // The nearest multiple of 45 degrees names the sector. Boundaries sit exactly halfway, where
    // a / 45 is exactly k + 0.5 in float; those go to the even neighbour, the axis.
    const float steps = a / 45.0f;
    const float below = std::floor(steps);
    auto sector = static_cast<int>(below);
    const float rest = steps - below;
    if (rest > 0.5f || (rest == 0.5f && sector % 2 != 0)) ++sector;
    return kBySector[sector % 8];
}

}  // namespace engine

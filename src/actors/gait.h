#pragma once
// The horse's stride, shared by the posers of the horse and its rider so that they rise and fall
// together. phase runs 0 to 1 over one stride of the gallop clip.

#include <cmath>
#include <numbers>

#include "platform/steadymath.h"

namespace gait {

inline constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Height of the back over the stride: two lifts a stride, the body highest in the air phase.
inline float bob(float phase) {
    return 0.12f * std::abs(platform::steady_sin(kTau * phase));
}
// Rocking of the body, degrees (positive tips the nose down).
inline float rock(float phase) {
    return 4 * platform::steady_sin(kTau * phase);
}
// A smooth 0 to 1 over u = 0 to 1, held at the ends.
inline float ease(float u) {
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return u * u * (3 - 2 * u);
}

}  // namespace gait

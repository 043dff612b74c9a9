/*
 * Advances the world's clock and the launch clock frame by frame, and draws repeatable random
 * numbers from one seed. The random methods all draw through next(), which changes state_, so the
 * same seed and the same order of calls give the same numbers.
 */
#include "engine/clock.h"

#include <cmath>

namespace engine {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

Clock::Clock(std::uint64_t seed) {
    // splitmix moves seed on by reference, so the four words differ even for seed 0.
    for (auto& s : state_) s = splitmix(seed);
}

void Clock::begin_frame(double unscaled_dt) {
    advance_launch(unscaled_dt);
    ++frame_;
    unscaled_delta_ = static_cast<float>(unscaled_dt);
    delta_ = unscaled_delta_ * scale_;
    // frame_ starts at -1, so the first call makes frame 0: the deltas are set but the times stay
    // 0.
    if (frame_ > 0) {
        unscaled_time_ += unscaled_dt;
        time_ += unscaled_dt * scale_;
    }
}

void Clock::advance_launch(double unscaled_dt) {
    if (++launch_frame_ > 0) launch_time_ += unscaled_dt;
}

// xoshiro256**: small, fast and the same on every platform.
std::uint64_t Clock::next() {
    std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

int Clock::random_int(int min, int max_exclusive) {
    // An empty range gives min without a draw, so the generator's state does not move.
    if (max_exclusive <= min) return min;
    // Widened before subtracting, as INT_MIN to INT_MAX would overflow an int.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float Clock::random01() {
    // 24 bits fit a float exactly, so the largest result is just below 1.
    return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
}

platform::Vec3 Clock::random_in_unit_sphere() {
    for (;;) {
        platform::Vec3 p{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
        // Points outside the sphere are drawn again, so the number of draws varies.
        if (platform::dot(p, p) <= 1) return p;
    }
}

}  // namespace engine

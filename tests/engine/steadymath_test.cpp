/*
 * Compares the platform's steady sine, cosine, arc and hypot functions with the C library's float
 * results. ulps turns two results into a distance in representable floats and sweep supplies the
 * inputs, for which the first two tests allow a distance of 1. The last test takes infinities,
 * NaN, signed zeros and arguments outside the domain, where no distance is allowed.
 */
#include "platform/steadymath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// How many floats lie between a and b (0 when equal, both NaN, or both zero).
std::int64_t ulps(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return 0;
    // NaN on one side only gives the largest distance, so it exceeds any limit a test sets.
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<std::int64_t>::max();
    auto ordered = [](float f) {
        const auto bits = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(f));
        // Negative floats have bit patterns that grow away from zero, so they are mirrored to make
        // the integers rise with the value. -0.0f has the bits INT32_MIN and maps to 0, the same
        // as 0.0f; -1.0f maps to -1065353216, the negation of 1.0f.
        return bits < 0 ? std::int64_t{INT32_MIN} - bits : bits;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// A spread of floats over [-range, range]: even steps plus the awkward ones near the axes.
template <class Check>
void sweep(float range, Check check) {
    constexpr int kSteps = 50000;
    for (int i = 0; i <= kSteps; ++i) check(-range + 2 * range * static_cast<float>(i) / kSteps);
    // These values are not scaled by range, so sweep(1.0f) also hands 100 to asin and acos. Both
    // sides then give NaN, which ulps counts as 0.
    for (const float x : {0.0f, -0.0f, 1e-30f, 1e-8f, 0.5f, 1.0f, 1.5707963f, 3.1415927f, 6.2831855f, 100.0f})
        for (const float s : {1.0f, -1.0f}) check(s * x);
}

TEST(SteadyMath, SinesAndCosinesAreWithinAnUlpOfTheCLibrary) {
    for (const float range : {4.0f, 400.0f, 40000.0f})
        sweep(range, [](float x) {
            EXPECT_LE(ulps(platform::steady_sin(x), std::sin(x)), 1) << "sin " << x;
            EXPECT_LE(ulps(platform::steady_cos(x), std::cos(x)), 1) << "cos " << x;
        });
}

TEST(SteadyMath, ArcFunctionsAreWithinAnUlpOfTheCLibrary) {
    sweep(1.0f, [](float x) {
        EXPECT_LE(ulps(platform::steady_asin(x), std::asin(x)), 1) << "asin " << x;
        EXPECT_LE(ulps(platform::steady_acos(x), std::acos(x)), 1) << "acos " << x;
    });
    // Every quadrant and both axes, at lengths from a swipe's pixels to a street's units.
    for (const float r : {1e-3f, 1.0f, 37.5f, 2000.0f})
        sweep(r, [r](float v) {
            for (const float other : {r, -r, 0.0f, -0.0f, r / 3}) {
                EXPECT_LE(ulps(platform::steady_atan2(v, other), std::atan2(v, other)), 1)
                    << v << "," << other;
                EXPECT_LE(ulps(platform::steady_atan2(other, v), std::atan2(other, v)), 1)
                    << other << "," << v;
                EXPECT_LE(ulps(platform::steady_hypot(v, other), std::hypot(v, other)), 1)
                    << v << "," << other;
            }
        });
}

TEST(SteadyMath, EdgesGiveWhatTheCLibraryGives) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float y, x;
    } pairs[] = {{inf, inf}, {-inf, inf},    {inf, -inf}, {1, inf},   {1, -inf}, {-1, -inf}, {inf, 1},
                 {0, -0.0f}, {-0.0f, -0.0f}, {0, 0},      {-0.0f, 1}, {nan, 1},  {1, nan}};
    // Compared through ulps because NaN never equals itself, and two of the pairs give NaN.
    for (const auto& p : pairs)
        EXPECT_EQ(ulps(platform::steady_atan2(p.y, p.x), std::atan2(p.y, p.x)), 0) << p.y << "," << p.x;
    EXPECT_TRUE(std::isnan(platform::steady_sin(inf)));
    EXPECT_TRUE(std::isnan(platform::steady_acos(1.0001f)));
    EXPECT_TRUE(std::isnan(platform::steady_asin(-2)));
    EXPECT_EQ(platform::steady_hypot(-inf, nan), inf);
}

}  // namespace

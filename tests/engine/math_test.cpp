// The smoothing and the rotation conventions the rider and the arrows rely on.

#include "platform/math.h"

#include <gtest/gtest.h>

namespace {

using platform::Quat;
using platform::Vec3;

TEST(Math, SmoothDampFollowsTheCriticallyDampedStep) {
    // One step from x = 0 to 6 with T = 0.2, dt = 1/60, worked by hand from the formula.
    Vec3 v{};
    const float omega = 10, x = omega / 60;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float temp = (0 + omega * -6) / 60.0f;
    Vec3 r = platform::smooth_damp({0, 1, 2}, {6, 1, 2}, v, 0.2f, 1.0f / 60);
    EXPECT_FLOAT_EQ(r.x, 6 + (-6 + temp) * e);
    EXPECT_FLOAT_EQ(v.x, (0 - omega * temp) * e);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.z, 2);
    // It arrives without overshooting, and stops dead on the target.
    for (int i = 0; i < 600; ++i) {
        r = platform::smooth_damp(r, {6, 1, 2}, v, 0.2f, 1.0f / 60);
        ASSERT_LE(r.x, 6);
    }
    EXPECT_NEAR(r.x, 6, 1e-4);
}

TEST(Math, EulerAnglesComposeYawPitchRollAndReadBack) {
    const Vec3 cases[] = {{0, 0, 0},    {30, 0, 0},    {0, 45, 0},  {0, 0, 60},
                          {10, 20, 30}, {350, 200, 5}, {80, 270, 0}};
    for (const Vec3& e : cases) {
        Vec3 back = Quat::euler(e.x, e.y, e.z).euler_angles();
        Quat a = Quat::euler(e.x, e.y, e.z), b = Quat::euler(back.x, back.y, back.z);
        const float d = std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
        EXPECT_NEAR(d, 1, 1e-5) << e.x << " " << e.y << " " << e.z;
    }
    // A positive pitch tips the forward axis down, a positive yaw turns it toward +x.
    Vec3 down = Quat::euler(30, 0, 0) * Vec3{0, 0, 1};
    EXPECT_LT(down.y, 0);
    Vec3 right = Quat::euler(0, 30, 0) * Vec3{0, 0, 1};
    EXPECT_GT(right.x, 0);
}

// Euler angles turn about z first, then x, then y: the same as composing the three turns.
TEST(Math, EulerIsYawTimesPitchTimesRoll) {
    const Vec3 cases[] = {{0, 0, 0},   {30, 0, 0},   {0, 45, 0},   {0, 0, 60},
                          {0, 0, -88}, {10, 20, 30}, {350, 200, 5}};
    for (const Vec3& e : cases) {
        const Quat a = Quat::euler(e.x, e.y, e.z);
        const Quat b = Quat::angle_axis(e.y, {0, 1, 0}) * Quat::angle_axis(e.x, {1, 0, 0}) *
                       Quat::angle_axis(e.z, {0, 0, 1});
        EXPECT_NEAR(a.w, b.w, 1e-6) << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(a.x, b.x, 1e-6) << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(a.y, b.y, 1e-6) << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(a.z, b.z, 1e-6) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, LookRotationPointsTheForwardAxis) {
    const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, -0.05f, 1}, {-3, 2, -1}};
    for (const Vec3& d : dirs) {
        Vec3 f = Quat::look_rotation(d) * Vec3{0, 0, 1};
        Vec3 n = d.normalized();
        EXPECT_NEAR(f.x, n.x, 1e-5);
        EXPECT_NEAR(f.y, n.y, 1e-5);
        EXPECT_NEAR(f.z, n.z, 1e-5);
    }
}

}  // namespace

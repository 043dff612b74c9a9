/*
 * Vector and quaternion arithmetic that takes and returns angles in degrees but works in radians.
 * Sines and their inverses go through the steady_ functions. Degenerate input is mostly caught by
 * a length test and answered with a fixed value instead of a division by zero, and look_rotation
 * builds on that by reading a zero vector from normalized as "no direction".
 */
#include "platform/math.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "platform/steadymath.h"

namespace platform {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
}

Vec3 Vec3::normalized() const {
    float len = length();
    return len > 1e-6f ? *this / len : Vec3{};
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_step) {
    Vec3 d = target - current;
    float len = d.length();
    // Returning the target itself lands on it exactly, without rounding. The zero test still
    // matters when max_step is negative, where the division below would otherwise be by zero.
    if (len <= max_step || len == 0) return target;
    return current + d / len * max_step;
}

// A critically damped spring towards t. The caller keeps v between calls, since it carries the
// speed from one step to the next.
Vec3 smooth_damp(Vec3 c, Vec3 t, Vec3& v, float smooth_time, float dt) {
    float T = std::max(0.0001f, smooth_time);
    float omega = 2.0f / T;
    float x = omega * dt;
    // Approximates exp(-x): with smooth_time 0.5 and dt 0.1, omega is 4, x is 0.4 and e about
    // 0.670.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = c - t;
    Vec3 temp = (v + omega * change) * dt;
    v = (v - omega * temp) * e;
    Vec3 result = t + (change + temp) * e;
    // A positive dot product means the step went past the target, so it stops there with no speed
    // left to swing back.
    if (dot(t - c, result - t) > 0) {
        result = t;
        v = {};
    }
    return result;
}

// The axis may have any length above 1e-6; a shorter one is normalized to zero and leaves no turn
// axis.
Quat Quat::angle_axis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg * 0.5f;
    float s = 0, c = 0;
    steady_sincos(h, s, c);
    return {c, n.x * s, n.y * s, n.z * s};
}

// The product of the turns about y, x and z, written out: the posers build a few of these for
// every figure every frame, mostly with one or two angles at zero, whose turn needs no sine.
Quat Quat::euler(float x, float y, float z) {
    auto half = [](float degrees) -> std::pair<float, float> {
        if (degrees == 0) return {1.0f, 0.0f};
        const float h = degrees * kDeg * 0.5f;
        float s = 0, c = 0;
        steady_sincos(h, s, c);
        return {c, s};
    };
    const auto [cx, sx] = half(x);
    const auto [cy, sy] = half(y);
    const auto [cz, sz] = half(z);
    // The y turn times the x turn; the next line multiplies by z on the right, so a vector is
    // turned about z first, then x, then y. euler_angles undoes this same order.
    const Quat yx{cy * cx, cy * sx, sy * cx, -sy * sx};
    return {yx.w * cz - yx.z * sz, yx.x * cz + yx.y * sz, yx.y * cz - yx.x * sz, yx.w * sz + yx.z * cz};
}

Quat Quat::normalized() const {
    float n = std::sqrt(w * w + x * x + y * y + z * z);
    return n > 0 ? Quat{w / n, x / n, y / n, z / n} : Quat{};
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f == Vec3{}) return {};
    Vec3 r = cross(up, f).normalized();
    if (r == Vec3{}) {  // looking straight along up: any right axis will do
        r = cross(Vec3{0, 0, 1}, f).normalized();
        if (r == Vec3{}) r = {1, 0, 0};
    }
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f, turned into a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by the component its test shows to be large enough. Looking along -z
    // with up +y gives a diagonal of -1, 1, -1 and a trace of -1, where the first formula would
    // divide by zero; the m11 branch gets s = 4 and the quaternion (0, 0, 1, 0).
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // A quaternion and its negative are the same rotation, so flipping one takes the shorter way
    // round.
    if (d < 0) {
        b = {-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    // Close together, the sine of the angle nears zero and the weights below lose precision, so a
    // straight blend is renormalised instead. This also keeps a d rounded above 1 away from
    // steady_acos.
    if (d > 0.9995f) {
        Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        return r.normalized();
    }
    float theta = steady_acos(d);
    float s = steady_sin(theta);
    float wa = steady_sin((1 - t) * theta) / s, wb = steady_sin(t * theta) / s;
    return {a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

Vec3 Quat::euler_angles() const {
    // Inverse of yaw * pitch * roll: read the angles off the rotation matrix.
    float m02 = 2 * (x * z + w * y), m12 = 2 * (y * z - w * x), m22 = 1 - 2 * (x * x + y * y);
    float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
    float m00 = 1 - 2 * (y * y + z * z);
    // For a unit quaternion -m12 is the sine of the pitch; the clamp absorbs rounding just outside
    // -1 to 1.
    float pitch = steady_asin(std::clamp(-m12, -1.0f, 1.0f));
    float yaw, roll;
    // Within about a quarter of a degree of straight up or down, the four terms used here shrink
    // towards zero and their ratios turn to noise.
    if (std::abs(m12) < 0.99999f) {
        yaw = steady_atan2(m02, m22);
        roll = steady_atan2(m10, m11);
    } else {  // gimbal lock: fold the roll into the yaw
        yaw = steady_atan2(-2 * (x * z - w * y), m00);
        roll = 0;
    }
    auto wrap = [](float deg) {
        // fmod keeps the sign of its argument, so -90 stays -90 and is then lifted to 270.
        float r = std::fmod(deg, 360.0f);
        return r < 0 ? r + 360.0f : r;
    };
    return {wrap(pitch / kDeg), wrap(yaw / kDeg), wrap(roll / kDeg)};
}

}  // namespace platform

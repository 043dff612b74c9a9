#pragma once
// Vectors and rotations of the world. Axes: x right, y up, z forward (the street runs along +z).
// Euler angles are degrees and compose as yaw(y) * pitch(x) * roll(z): a positive pitch tips the
// forward axis down, a positive yaw turns it toward +x.

#include <cmath>

namespace platform {

// A point or size on the screen or a canvas.
struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const;
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
// Moves current toward target by at most max_step, stopping exactly on the target.
Vec3 move_towards(Vec3 current, Vec3 target, float max_step);

// Critically damped ease-in/ease-out smoothing (Game Programming Gems 4), with no speed limit.
// velocity is kept by the caller between frames.
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt);

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;

    static Quat identity() { return {}; }
    static Quat angle_axis(float degrees, Vec3 axis);
    static Quat euler(float x_deg, float y_deg, float z_deg);
    // Looks along forward with up as the up hint; forward of zero length gives identity.
    static Quat look_rotation(Vec3 forward, Vec3 up = {0, 1, 0});
    static Quat slerp(Quat a, Quat b, float t);

    // Inline: the frame multiplies thousands of these (every coin turns every frame).
    Quat operator*(Quat o) const {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }
    Vec3 operator*(Vec3 v) const {
        Vec3 q{x, y, z};
        Vec3 t = 2.0f * cross(q, v);
        return v + w * t + cross(q, t);
    }
    Quat inverse() const { return {w, -x, -y, -z}; }
    Quat normalized() const;
    // Euler angles in degrees, each in [0, 360), inverse of euler() with pitch in [-90, 90].
    Vec3 euler_angles() const;
};

}  // namespace platform

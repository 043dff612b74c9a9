#include "actors/horseposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "actors/gait.h"
#include "platform/steadymath.h"
#include "platform/time.h"

using platform::Quat;
using platform::Vec3;

namespace {

// Leg offsets in the stride of a transverse gallop: hind left, hind right, front left, front right.
constexpr float kLegPhase[4] = {0.5f, 0.6f, 0.0f, 0.1f};

void pitch(platform::SceneObject* o, float degrees) {
    if (o) o->set_local_rotation(Quat::euler(degrees, 0, 0));
}

// Only the poser paints the coat, so while the body wears what the parts were last painted with,
// they still wear it too: one comparison a frame instead of one a part.
void paint_like_body(HorseModel& m, std::optional<std::vector<platform::Material>>& painted) {
    if (!m.body || m.body->materials == painted) return;
    for (auto* part : m.coat)
        if (part != m.body && part->materials != m.body->materials) part->materials = m.body->materials;
    painted = m.body->materials;
}

void show(HorseModel& m, bool shown) {
    if (m.pose && m.pose->active_self() != shown) m.pose->set_active(shown);
}

}  // namespace

float horseposer::gallop_pace(float horse_float) {
    return std::clamp(2 * horse_float, 0.5f, 2.0f);
}

void horseposer::on_after_frame() {
    if (!horse) return;
    const std::string& state = horse->current_state_name();
    const bool down = state == "fall";
    horse->set_speed(state == "gallop" ? gallop_pace(horse->get_float("horse")) : 1.0f);

    // Leaning into a lane change: the rider controller turns the saddle for a quarter second.
    float yaw = 0;
    if (platform::SceneObject* saddle = object().parent()) yaw = saddle_yaw(saddle->local_rotation());
    const float k = std::min(1.0f, time().delta() * 18);
    lean_ += (-0.8f * yaw - lean_) * k;

    show(live, !down);
    show(ragdoll, down);
    paint_like_body(live, live_painted_);
    paint_like_body(ragdoll, ragdoll_painted_);
    if (down)
        pose_ragdoll(horse->state_time());
    else
        pose_live(state, horse->state_time(), horse->state_length());
}

float horseposer::saddle_yaw(Quat turn) {
    // The saddle turns only for a lane change, so its yaw is worked out again only for a rotation
    // that differs, bit for bit, from the last one: the yaw is always the one the rotation gives.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, as said above
    if (!saddle_ || std::memcmp(&saddle_->turn, &turn, sizeof turn) != 0) {
        float yaw = turn.euler_angles().y;
        if (yaw > 180) yaw -= 360;
        saddle_ = Saddle{turn, yaw};
    }
    return saddle_->yaw;
}

void horseposer::pose_live(const std::string& state, float t, float length) {
    if (!live.pose) return;
    float bob = 0, rock = 0, neck = 0, tail = 25;
    float legs[4] = {0, 0, 0, 0};
    if (state == "gallop") {
        const float phase = std::fmod(t / length, 1.0f);
        bob = gait::bob(phase);
        rock = gait::rock(phase);
        neck = 6 * platform::steady_sin(gait::kTau * phase + 1.6f);
        tail = 40 + 8 * platform::steady_sin(gait::kTau * phase);
        for (int i = 0; i < 4; ++i) legs[i] = 38 * platform::steady_sin(gait::kTau * (phase + kLegPhase[i]));
    } else if (state == "jump") {
        const float arc =
            platform::steady_sin(std::numbers::pi_v<float> * std::clamp(t / length, 0.0f, 1.0f));
        rock = -18 * arc;  // the nose lifts over the obstacle
        neck = -8 * arc;
        tail = 25 + 35 * arc;
        legs[0] = legs[1] = -70 * arc;  // forelegs folded up
        legs[2] = legs[3] = 45 * arc;   // hind legs stretched back
    } else {
        bob = 0.02f * platform::steady_sin(gait::kTau * t);  // breathing at the start line
        neck = 3 * platform::steady_sin(gait::kTau * t);
    }
    live.pose->set_local_position({0, bob, 0});
    live.pose->set_local_rotation(Quat::euler(rock, 0, lean_));
    pitch(live.neck, 35 + neck);
    pitch(live.tail, tail);
    for (int i = 0; i < 4; ++i) pitch(live.legs[i], legs[i]);
}

void horseposer::pose_ragdoll(float t) {
    if (!ragdoll.pose) return;
    // Down on its side over the first 0.7 s, legs thrown out, then still.
    const float u = gait::ease(t / 0.7f);
    ragdoll.pose->set_local_position({-0.9f * u, 0.5f * u, 0});
    ragdoll.pose->set_local_rotation(Quat::euler(0, 0, -88 * u));
    pitch(ragdoll.neck, 35 - 45 * u);
    pitch(ragdoll.tail, 25 + 50 * u);
    const float splay[4] = {-40, -20, 30, 50};
    for (int i = 0; i < 4; ++i) pitch(ragdoll.legs[i], splay[i] * u);
}

const platform::Bindings& horseposer::bindings() {
    static const platform::Bindings b = platform::BindingsOf<horseposer>().field("horse", &horseposer::horse);
    return b;
}

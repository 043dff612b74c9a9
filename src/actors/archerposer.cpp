#include "actors/archerposer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actors/gait.h"
#include "platform/steadymath.h"
#include "platform/time.h"

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

namespace {

// Matches the events of the shooting clip: the arrow shows at 0.05 s and leaves at 0.45 s.
constexpr float kDrawFrom = 0.05f;
constexpr float kRelease = 0.45f;

// Lays a stick of its own length along the segment a-b (parent space): its centre mid-way, its
// long axis (z) along the segment.
void span(SceneObject* stick, Vec3 a, Vec3 b) {
    if (!stick) return;
    const Vec3 d = b - a;
    stick->set_local_position((a + b) * 0.5f);
    stick->set_local_rotation(Quat::look_rotation(d, {0, 0, 1}));
    if (auto* m = stick->get<platform::MeshRenderer>()) m->size.z = d.length();
}

// How far the string is drawn (0 to 1) at t seconds into the shooting clip: pulled from the
// arrow's showing to its release, then snapped home.
float draw_at(float t) {
    if (t < kDrawFrom || t >= kRelease) return 0;
    return gait::ease((t - kDrawFrom) / (kRelease - kDrawFrom));
}

}  // namespace

void archerposer::on_after_frame() {
    if (!man || !model.pose) return;
    const std::string& state = man->current_state_name();
    const float t = man->state_time();
    float bob = 0, rock = 0, lean = 0, drop = 0, fall = 0, aside = 0;
    if (horse && horse->current_state_name() == "gallop") {
        const float phase = std::fmod(horse->state_time() / horse->state_length(), 1.0f);
        bob = gait::bob(phase);
        rock = gait::rock(phase);
    }
    if (state == "leanLeft") lean = 18;
    if (state == "leanRight") lean = -18;
    if (state == "jump")
        rock += 22 * platform::steady_sin(std::numbers::pi_v<float> *
                                          std::clamp(t / man->state_length(), 0.0f, 1.0f));
    if (state == "fall") {
        // Thrown back off the horse, down to the street.
        const float u = gait::ease(t / 0.6f);
        fall = -85 * u;
        drop = (0.25f - object().position().y) * u;
        aside = 1.6f * u;  // clear of the horse, on the side it does not roll to
        bob = rock = 0;
    }
    lean_ += (lean - lean_) * std::min(1.0f, time().delta() * 16);
    model.pose->set_local_position({aside, bob + drop, -0.6f * aside});
    model.pose->set_local_rotation(Quat::euler(rock + fall, 0, lean_));
    pose_bow(state == "idleHorseBowShoot" ? draw_at(t) : 0);
}

void archerposer::pose_bow(float draw) {
    if (!model.bow) return;
    const Vec3 nock = model.nock + Vec3{0, 0, -0.55f * draw};
    // The strings and the arrow lie in the bow's own space and move with the draw alone: laid
    // again only when it changes (nearly every frame of a ride holds the string at rest).
    if (draw != strung_at_) {
        strung_at_ = draw;
        span(model.upperstring, model.upper_tip, nock);
        span(model.lowerstring, model.lower_tip, nock);
        if (model.arrow) {
            model.arrow->set_local_position(nock + Vec3{0, 0, 0.6f});
            model.arrow->set_local_rotation(Quat::identity());
        }
    }
    // The string hand holds the nock: the arm reaches from its shoulder to it.
    if (model.drawarm && model.pose) {
        const Vec3 hand = model.bow->transform_point(nock);
        const SceneObject::Placement shoulder_parent = model.drawarm->parent()->placement();
        const Vec3 from = shoulder_parent.transform_point(model.drawarm->local_position());
        const Vec3 reach = shoulder_parent.rotation.inverse() * (hand - from);
        model.drawarm->set_local_rotation(Quat::look_rotation(reach, {0, 1, 0}));
        if (model.drawarm_mesh) {
            model.drawarm_mesh->size.z = reach.length();
            model.drawarm_mesh->object().set_local_position({0, 0, reach.length() / 2});
        }
    }
}

const platform::Bindings& archerposer::bindings() {
    static const platform::Bindings b = platform::BindingsOf<archerposer>()
                                            .field("man", &archerposer::man)
                                            .field("horse", &archerposer::horse);
    return b;
}

#include "actors/enemyposer.h"

#include "actors/gait.h"

using platform::Quat;

namespace {
constexpr float kRest = 120;
constexpr float kRaised = 215;
constexpr float kStruck = 55;

// The sword arm's pitch (degrees; 90 points it at the rider, 180 straight up) at t seconds into a
// swing: from guard, held forward with the blade up, back over the head and down at the rider.
float swing_at(float t) {
    // A slow lift over the head, a fast cut down toward the rider, and back to guard.
    if (t < 0.55f) return kRest + (kRaised - kRest) * gait::ease(t / 0.55f);
    if (t < 0.7f) return kRaised + (kStruck - kRaised) * gait::ease((t - 0.55f) / 0.15f);
    return kStruck + (kRest - kStruck) * gait::ease((t - 0.7f) / 0.2f);
}

}  // namespace

void enemyposer::on_after_frame() {
    if (!body || !body->active_in_hierarchy()) return;
    if (!animator_) animator_ = body->get<platform::Animator>();
    if (!animator_) return;
    const std::string& state = animator_->current_state_name();
    const float t = animator_->state_time();
    if (state == "die") {
        const float u = gait::ease(t / 0.5f);
        body->set_local_rotation(Quat::euler(80 * u, 0, 0));  // thrown back, away from the rider
        body->set_local_position({0, -0.4f * u, 0});
    } else if (sword) {
        sword->set_local_rotation(Quat::euler(state == "swing" ? swing_at(t) : kRest, 0, 0));
    }
}

const platform::Bindings& enemyposer::bindings() {
    static const platform::Bindings b = platform::BindingsOf<enemyposer>()
                                            .field("body", &enemyposer::body)
                                            .field("sword", &enemyposer::sword);
    return b;
}

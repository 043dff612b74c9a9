/*
 * Works out the scale afresh each frame from the size kept at creation and the age, while turn and
 * rise are added step by step to the current pose.
 */
#include "actors/effectmotion.h"

#include <algorithm>
#include <cmath>

#include "actors/gait.h"
#include "platform/steadymath.h"
#include "platform/time.h"

// Taken as the effect comes alive, so it never shows at full size before growing in.
void effectmotion::on_create() {
    size_ = object().local_scale();
    if (grow > 0) object().set_local_scale(size_ * 0.2f);
}

void effectmotion::on_frame() {
    const float dt = time().delta();
    age_ += dt;
    platform::SceneObject& o = object();
    float k = 1;
    // With grow at 2 and age 1, ease gives 0.5 and k is 0.6; past grow it holds at 1.
    if (grow > 0) k = 0.2f + 0.8f * gait::ease(age_ / grow);
    // Multiplied in, so the swell follows the growth: pulse 0.1 swings between 0.9 and 1.1 of the
    // grown size.
    if (pulse != 0) k *= 1 + pulse * platform::steady_sin(gait::kTau * pulse_rate * age_);
    o.set_local_scale(size_ * k);
    if (spin != 0) o.rotate(platform::Quat::angle_axis(spin * dt, {0, 1, 0}));
    if (rise != 0)
        o.set_local_position(o.local_position() + o.local_rotation() * platform::Vec3{0, rise * dt, 0});
    // Tested after the scale is set, so the last call leaves the full size behind.
    if (age_ >= grow && spin == 0 && rise == 0 && pulse == 0) set_enabled(false);
}

const platform::Bindings& effectmotion::bindings() {
    static const platform::Bindings b = platform::BindingsOf<effectmotion>()
                                            .field("grow", &effectmotion::grow)
                                            .field("spin", &effectmotion::spin)
                                            .field("rise", &effectmotion::rise)
                                            .field("pulse", &effectmotion::pulse)
                                            .field("pulse_rate", &effectmotion::pulse_rate);
    return b;
}

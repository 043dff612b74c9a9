#include "actors/coinrotate.h"

#include "platform/time.h"

using platform::Vec3;

void coinrotate::deactivemagnet() {
    magnet = false;
}

void coinrotate::on_first_frame() {
    player = scene().find_with_tag("Player");
}

void coinrotate::on_frame() {
    // A fixed step per rendered frame, not per second: 60 degrees a second at 60 frames.
    static const platform::Quat kOneDegree = platform::Quat::angle_axis(1.0f, {0, 1, 0});
    object().rotate(kOneDegree);
    if (!magnet || !player) return;
    const Vec3 here = object().position();
    const Vec3 rider = player->position();
    if (platform::distance(here, rider) < 35.0f)
        object().set_position(platform::move_towards(here, rider, 100.0f * time().delta()));
}

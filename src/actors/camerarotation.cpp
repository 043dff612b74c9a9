/*
 * Carries the object round target by applying one small turn per frame to both its offset and its
 * rotation.
 */
#include "actors/camerarotation.h"

#include "platform/time.h"

void camerarotation::on_frame() {
    if (!target) return;
    const platform::Quat turn = platform::Quat::angle_axis(20 * time().delta(), {0, 1, 0});
    const platform::Vec3 pivot = target->position();
    platform::SceneObject& o = object();
    // Turning the offset about the pivot, not the position itself, keeps distance and height
    // unchanged by the turn.
    o.set_position(pivot + turn * (o.position() - pivot));
    o.set_rotation(turn * o.rotation());
}

const platform::Bindings& camerarotation::bindings() {
    static const platform::Bindings b =
        platform::BindingsOf<camerarotation>().field("target", &camerarotation::target);
    return b;
}

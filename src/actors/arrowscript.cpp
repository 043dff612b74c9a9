#include "actors/arrowscript.h"

#include "platform/time.h"

using platform::Quat;
using platform::Vec3;

void arrowscript::on_first_frame() {
    scene().destroy(object(), 5.0f);
}

void arrowscript::on_frame() {
    const float dt = time().delta();
    platform::SceneObject& o = object();
    velocity = o.up() * -150.0f;
    velocity.y += dt * -8.0f;
    const Vec3 position = o.position() + velocity * dt;
    o.set_position(position);
    // Facing the velocity puts the forward axis on the flight line; tipping the pitch back by 90
    // degrees then brings the down axis there instead, so the next frame flies on from it. The
    // facing has no roll (world up), so the pitch alone decides where the down axis points.
    o.set_rotation(Quat::look_rotation(velocity, {0, 1, 0}));
    const Vec3 e = o.local_rotation().euler_angles();
    o.set_local_rotation(Quat::euler(e.x - 90.0f, e.y, e.z));
}

const platform::Bindings& arrowscript::bindings() {
    static const platform::Bindings b = platform::BindingsOf<arrowscript>();
    return b;
}

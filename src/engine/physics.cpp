// The physics components' side of the physics world: membership and the character mover.

#include "platform/physics.h"

#include "engine/physicsworld.h"
#include "engine/world.h"

namespace platform {

namespace {
engine::PhysicsWorld& physics_of(const Component& c) {
    return c.object().world().physics_world();
}
}  // namespace

void Collider::set_enabled(bool enabled) {
    enabled_ = enabled;
    // While the object is inactive the flag is only stored; on_hierarchy_active() joins the
    // collider later.
    if (enabled && object().active_in_hierarchy())
        physics_of(*this).add(*this);
    else
        physics_of(*this).remove(*this);
}

Collider::~Collider() {
    if (slot_ >= 0) physics_of(*this).remove(*this);
}

void Collider::on_hierarchy_active(bool active) {
    if (active && enabled_)
        physics_of(*this).add(*this);
    else
        physics_of(*this).remove(*this);
}

bool CharacterMover::grounded() const {
    // Once move() has run, the latest move's result is the answer; before that, a short downward
    // sweep decides.
    if (moved_) return grounded_;
    const auto* box = object().get<Collider>();
    if (box == nullptr) return false;
    bool standing = false;
    constexpr float kProbe = 0.01f;  // well past the contact skin, well short of a step
    // For a box 0.001 above a floor the probe is cut from -0.01 to about 0, which sets standing;
    // the returned movement is dropped.
    object().world().physics_world().sweep(*box, {0, -kProbe, 0}, standing);
    return standing;
}

void CharacterMover::move(Vec3 delta) {
    moved_ = true;
    SceneObject& o = object();
    const auto* box = o.get<Collider>();
    if (box == nullptr) {
        o.set_position(o.position() + delta);
        grounded_ = false;
        return;
    }
    // grounded_ ends up true only if a downward part of delta was cut short, so a level move gives
    // false even on a floor.
    const Vec3 applied = o.world().physics_world().sweep(*box, delta, grounded_);
    o.set_position(o.position() + applied);
}

}  // namespace platform

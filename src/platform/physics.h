#pragma once
// Box colliders, bodies that move and meet things, and the character mover.
//
// Contacts are found in the physics phase of the frame, between a moving collider (one on an
// object with a Body or a CharacterMover) and any other collider whose layer meets its layer.
// A trigger on either side makes a trigger enter, two solid colliders a collision enter; each is
// delivered once when the contact starts, to the scripts on both colliders' objects.

#include <cstdint>

#include "platform/math.h"
#include "platform/scene.h"

namespace engine {
class PhysicsWorld;
}

namespace platform {

// Collision layers, 0..31; which pairs meet is set on the physics facility.
using Layer = std::uint8_t;

class Collider : public Component {
public:
    Vec3 center{};       // local offset of the box centre
    Vec3 size{1, 1, 1};  // full extents, in the object's local axes (scaled, never rotated)
    bool trigger = false;
    Layer layer = 0;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);

    ~Collider() override;

protected:
    void on_hierarchy_active(bool active) override;

private:
    friend class engine::PhysicsWorld;
    bool enabled_ = true;
    std::int32_t slot_ = -1;  // the physics world's record of this collider
};

// Marks the object as moving: its colliders are swept from where they were at the last step.
class Body : public Component {};

// Moves its object with collision against solid colliders; its own box is the object's first
// Collider.
class CharacterMover : public Component {
public:
    // Moves by delta, sliding along what it hits; grounded() then tells whether the move down was
    // stopped by something under the box. Before its first move it tells whether the box stands
    // on something where the scene put it, so a rider placed on the road is not taken as falling.
    void move(Vec3 delta);
    bool grounded() const;

private:
    bool grounded_ = false;
    bool moved_ = false;
};

class Physics {
public:
    virtual ~Physics() = default;
    virtual void set_layers_meet(Layer a, Layer b, bool meet) = 0;
    virtual bool layers_meet(Layer a, Layer b) const = 0;
};

}  // namespace platform

#pragma once
// Poses an enemy's parts from its body's animation controller: the sword raised and brought
// down while it attacks, the body thrown back when it dies.

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/fields.h"

class enemyposer : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::SceneObject* body = nullptr;   // the animated figure (asleep until the rider nears)
    platform::SceneObject* sword = nullptr;  // the sword arm, from its shoulder

private:
    void on_after_frame() override;
    platform::Animator* animator_ = nullptr;
};

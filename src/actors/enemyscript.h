#pragma once
// An enemy on the street. It wakes (shows its body) when the rider is closer than
// activatedistance, swings while the rider is less than 10.5 x speed away (about 1.05 s before
// the rider would reach it), and is removed 2 s after the rider has passed it by more than
// 10 units. An arrow that collides with it kills it: blood, the body drops to height 0.5, both
// colliders go off, 20 coins are paid, and it is removed 5 s later.

#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"

class enemyscript : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::SceneObject* player = nullptr;  // the rider; found by the tag "Player" when not set
    float activatedistance = 300;             // reset to 300 on the first frame
    platform::SceneObject* child = nullptr;   // the body, with the "attack" / "mar" animation controller
    platform::SceneObject* sword = nullptr;
    const platform::Template* blood = nullptr;
    platform::SceneObject* bloodpoint = nullptr;
    std::vector<const platform::AudioClip*> deathsounds;  // only the first is played
    platform::SceneObject* animpic = nullptr;             // the reward picture shown at the kill

private:
    void on_first_frame() override;
    void on_frame() override;
    void on_collision_enter(platform::SceneObject& other) override;
    platform::Animator* body_animator();

    platform::AudioSource* Audio = nullptr;  // the source on the enemy's own object
    platform::Animator* body_ = nullptr;
    bool removal_asked_ = false;
};

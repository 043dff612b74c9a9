#pragma once
// Poses the archer's parts from its animation controller every frame, after the controllers have
// advanced: riding the horse's stride, leaning into a lane change, crouching over a jump, the
// bow's draw and release, and the fall to the ground.

#include <limits>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render.h"

// The parts the poser lays out; nothing else moves them.
struct ArcherModel {
    platform::SceneObject* pose = nullptr;     // the figure from the seat up: bob, lean, fall
    platform::SceneObject* drawarm = nullptr;  // the string arm, from its shoulder
    platform::MeshRenderer* drawarm_mesh = nullptr;
    platform::SceneObject* upperstring = nullptr;  // the bowstring's halves, tip to nock
    platform::SceneObject* lowerstring = nullptr;
    platform::SceneObject* arrow = nullptr;  // the arrow on the string (the bow's dummy)
    platform::SceneObject* bow = nullptr;    // the bow: limbs and grip under it
    platform::Vec3 grip{};                   // bow space: the grip, the nock at rest and the limb tips
    platform::Vec3 nock{};
    platform::Vec3 upper_tip{}, lower_tip{};
};

class archerposer : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::Animator* man = nullptr;
    platform::Animator* horse = nullptr;  // the stride the rider sits
    ArcherModel model;

private:
    void on_after_frame() override;
    void pose_bow(float draw);
    float lean_ = 0;
    float strung_at_ = std::numeric_limits<float>::quiet_NaN();  // the draw the strings were laid for
};

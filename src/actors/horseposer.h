#pragma once
// Poses the horse's parts from its animation controller every frame, after the controllers have
// advanced: the gallop's legs, bob and rocking at a pace set by the "horse" float, the jump's
// tuck, the lean into a lane change, and the fall, for which the ragdoll horse takes the live
// figure's place. Parts painted in the horse's coat follow the body's first material.

#include <optional>
#include <vector>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render.h"

struct HorseModel {
    platform::SceneObject* pose = nullptr;      // the whole figure: bob, rocking, lean
    platform::SceneObject* legs[4] = {};        // hip pivots: front left, front right, hind left, hind right
    platform::SceneObject* neck = nullptr;      // neck pivot, at the withers
    platform::SceneObject* tail = nullptr;      // tail pivot
    platform::MeshRenderer* body = nullptr;     // its first material is the coat
    std::vector<platform::MeshRenderer*> coat;  // the parts painted like the body, by the poser alone
};

class horseposer : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::Animator* horse = nullptr;
    HorseModel live;
    HorseModel ragdoll;  // shown instead of the live figure while the horse is down

    // Clip pace of the gallop for a "horse" float: twice the float, held between 0.5 and 2, so
    // the base speed (a float of 0.5) plays the clip as made.
    static float gallop_pace(float horse_float);

private:
    void on_after_frame() override;
    void pose_live(const std::string& state, float t, float length);
    void pose_ragdoll(float t);
    float saddle_yaw(platform::Quat turn);  // degrees, -180 to 180
    float lean_ = 0;
    struct Saddle {
        platform::Quat turn;
        float yaw;
    };
    std::optional<Saddle> saddle_;  // the last saddle rotation read, and its yaw
    // What each figure's coat was last painted with; nothing before its first painting.
    std::optional<std::vector<platform::Material>> live_painted_, ragdoll_painted_;
};

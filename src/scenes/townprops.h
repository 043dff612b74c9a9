#pragma once
// What stands on the street of "Town", the templates that are cloned onto it, and the actors
// riding with the rider.

#include "actors/death.h"
#include "platform/animation.h"
#include "platform/scene.h"
#include "scenes/streetlayout.h"

namespace scenes {

const platform::Template& coin_template();
const platform::Template& enemy_template();

// A pickup or obstacle of the street, a child of its segment at `at` (segment coordinates).
void build_prop(platform::SceneObject& segment, StreetItem::Kind kind, platform::Vec3 at);
// The pickup and crash rules on the rider's hazard volume, the bow and the effects; returns the
// rules, for the death panel.
death& build_rider_actors(platform::SceneObject& rider, platform::SceneObject& archer,
                          platform::Animator& horse, platform::Animator& man);
// The death panel's controls, bound to the rules.
void build_death_panel(platform::SceneObject& panel, platform::SceneObject& gameplay, death& rules);

}  // namespace scenes

#pragma once
// The figures of "Town", built from primitive parts: the horse (the live one and its ragdoll), the
// archer with the bow, and the enemy.

#include "actors/archerposer.h"
#include "actors/horseposer.h"
#include "platform/scene.h"

namespace scenes {

// A horse standing on its object's origin and facing +z, with its saddle and harness.
HorseModel build_horse(platform::SceneObject& horse, const char* prefix);
// The archer seated on its object's origin; the bow is the bow object the bow's script lives on.
ArcherModel build_archer(platform::SceneObject& man, platform::SceneObject& bow);
// The enemy facing the rider (-z): body parts under `body`, the sword arm as `sword`'s parts.
void build_enemy_figure(platform::SceneObject& body, platform::SceneObject& sword);

}  // namespace scenes

#pragma once
// The figures of "Town", built from primitive parts: the horse (the live one and its ragdoll) and
// the archer with the bow. The enemy's is content/enemy.template.

#include "actors/archerposer.h"
#include "actors/horseposer.h"
#include "platform/scene.h"

namespace scenes {

// A horse standing on its object's origin and facing +z, with its saddle and harness.
HorseModel build_horse(platform::SceneObject& horse, const char* prefix);
// The archer seated on its object's origin; the bow is the bow object the bow's script lives on.
ArcherModel build_archer(platform::SceneObject& man, platform::SceneObject& bow);

}  // namespace scenes

#pragma once
// Filling a track segment: the shared steps behind the run flow's and the rider's population
// operations.

#include <vector>

#include "platform/scene.h"

// The container's children in scene order (empty without a container).
std::vector<platform::SceneObject*> children_of(const platform::SceneObject* container);
// One clone of t at every place's world position and rotation, in list order, without a parent.
void clone_at_each(platform::Scene& scene, const platform::Template* t,
                   const std::vector<platform::SceneObject*>& places);

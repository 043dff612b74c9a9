/*
 * Lists a container's children and clones a template at given places; a null container, template
 * or place is passed over without a fault.
 */
#include "core/segmentpopulation.h"

std::vector<platform::SceneObject*> children_of(const platform::SceneObject* container) {
    if (!container) return {};
    return container->children();
}

void clone_at_each(platform::Scene& scene, const platform::Template* t,
                   const std::vector<platform::SceneObject*>& places) {
    if (!t) return;
    for (auto* place : places)
        if (place) scene.clone(*t, place->position(), place->rotation());
}

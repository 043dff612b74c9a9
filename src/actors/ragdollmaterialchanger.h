#pragma once
// Dresses the ragdoll horse in the coat chosen in the horse shop ("horseselected"), once, on its
// first frame. A stored index with no coat in horseimages is a setup error: it is logged and the
// ragdoll keeps the look it was built with.

#include <span>

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render.h"

class ragdollmaterialchanger : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::MeshRenderer* horse = nullptr;
    std::span<const platform::Texture> horseimages;

private:
    void on_first_frame() override;
};

#pragma once
// Dresses the horse in play in the look of the archer-selection entry stored in "ARCHER", once, on
// its first frame: the first material takes the main texture of horsecolor's entry. A stored index
// with no entry is a setup error: it is logged and the horse keeps the look it was built with.

#include <span>

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render.h"

class GamePlayHorseColor : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::MeshRenderer* horse = nullptr;
    std::span<const platform::Material> horsecolor;

private:
    void on_first_frame() override;
};

#pragma once
// Dresses the horse in play in the look of the archer-selection entry stored in "ARCHER", once, on
// its first frame: the first material takes the main texture of horsecolor's entry. A stored index
// with no entry is a setup error: it is logged and the horse keeps the look it was built with.

#include <span>

#include "platform/behaviour.h"
#include "platform/render.h"

class GamePlayHorseColor : public platform::Behaviour {
public:
    platform::MeshRenderer* horse = nullptr;
    std::span<const platform::Material> horsecolor;

private:
    void on_first_frame() override;
};

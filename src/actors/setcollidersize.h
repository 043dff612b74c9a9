#pragma once
// Fits its object's clickable area (its 2D box collider) to the object's rectangle whenever the
// script is enabled.

#include "platform/behaviour.h"

class SetColliderSize : public platform::Behaviour {
private:
    void on_enable() override;
};

#pragma once
// Fits its object's clickable area (its 2D box collider) to the object's rectangle whenever the
// script is enabled.

#include "platform/behaviour.h"
#include "platform/fields.h"

class SetColliderSize : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();

private:
    void on_enable() override;
};

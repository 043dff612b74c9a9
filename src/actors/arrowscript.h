#pragma once
// A flying arrow. It flies along its local down axis (its tip) at a constant 150 units per
// second; each frame the direction droops as if pulled down at 8 units per second squared, and
// the arrow is turned to follow it. It removes itself 5 s after release. The flight and the Euler
// convention it relies on are explained in docs/arrows.md.

#include "platform/behaviour.h"
#include "platform/fields.h"

class arrowscript : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();

private:
    void on_first_frame() override;
    void on_frame() override;

    platform::Vec3 velocity{};  // this frame's velocity, units per second
};

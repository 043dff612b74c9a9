#pragma once
// Brings an effect to life in game time: it grows in, turns about its own up axis, rises, and
// swells and shrinks; each motion is off at 0. A motion with nothing left to do stops calling.

#include "platform/behaviour.h"
#include "platform/fields.h"

class effectmotion : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    float grow = 0;        // seconds to grow from a fifth of its size to all of it
    float spin = 0;        // degrees a second
    float rise = 0;        // units a second, along its own up
    float pulse = 0;       // how far it swells, as a share of its size
    float pulse_rate = 0;  // swells a second

private:
    void on_create() override;
    void on_frame() override;
    platform::Vec3 size_{1, 1, 1};
    float age_ = 0;
};

#pragma once
// The paddock's treadmill: the street's scenery (every child of this object) slides back along
// x at horsecontroller2::platformBackSpeed, and what passes behind the horse comes round ahead
// again, so the horse seems to run on while it stays in place. A negative speed runs it forward.

#include "platform/behaviour.h"
#include "platform/fields.h"

class treadmill : public platform::Behaviour {
public:
    // What a scene file may set and call.
    static const platform::Bindings& bindings();
    float unitsPerSpeed = 0.4f;  // world units a second per unit of platformBackSpeed
    float start = 93;            // x where the loop begins (behind the horse)
    float length = 12;           // the loop's length along x

private:
    void on_frame() override;
};

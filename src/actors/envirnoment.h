#pragma once
// Slides its object 5 units a frame along its own backward axis, whatever the frame time or the
// game-time scale, and never brings it back: for scenery that passes once and is gone.

#include "platform/behaviour.h"

class envirnoment : public platform::Behaviour {
private:
    void on_frame() override;
};

#pragma once
// Orbits its object around the world's vertical axis through target, 20 degrees a second of game
// time, turning it as it goes so that it keeps facing the way it faced the target.

#include "platform/behaviour.h"

class camerarotation : public platform::Behaviour {
public:
    platform::SceneObject* target = nullptr;

private:
    void on_frame() override;
};

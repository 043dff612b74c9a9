#pragma once
// Orbits its object around the world's vertical axis through target, 20 degrees a second of game
// time, turning it as it goes so that it keeps facing the way it faced the target.

#include "platform/behaviour.h"
#include "platform/fields.h"

class camerarotation : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::SceneObject* target = nullptr;

private:
    void on_frame() override;
};

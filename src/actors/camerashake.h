#pragma once
// Shakes a camera while enabled: every frame a random offset inside a sphere of radius power is
// added to the camera's position. Nothing moves it back.

#include "platform/behaviour.h"
#include "platform/fields.h"

class camerashake : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::SceneObject* cam = nullptr;
    float power = 0.1f;

private:
    void on_frame() override;
};

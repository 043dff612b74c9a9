#pragma once
// Shakes a camera while enabled: every frame a random offset inside a sphere of radius power is
// added to the camera's position. Nothing moves it back.

#include "platform/behaviour.h"

class camerashake : public platform::Behaviour {
public:
    platform::SceneObject* cam = nullptr;
    float power = 0.1f;

private:
    void on_frame() override;
};

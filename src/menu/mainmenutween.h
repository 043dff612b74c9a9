#pragma once
// Slides the main menu's button panel in from the right edge every time this script is enabled,
// and to the screen's middle on Play.

#include "platform/behaviour.h"
#include "platform/fields.h"

class MainMenuTween : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Set with the scene.
    platform::SceneObject* MenuBtnPanel = nullptr;
    // The panel's resting position, read each time the script is enabled.
    platform::Vec2 intPos;

    void Play();

private:
    void on_enable() override;
};

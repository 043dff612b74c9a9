#pragma once
// The SETTINGS panel's switch for the best run's ghost: its label reads "ON" or "OFF", and a
// press saves the other ("ghost" = "on" / "off"; never set reads as on).

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class GhostSwitch : public platform::Behaviour {
public:
    platform::Text* label = nullptr;

    void toggle();

    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();

private:
    void on_first_frame() override;
    void show();
};

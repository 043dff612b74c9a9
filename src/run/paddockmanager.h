#pragma once
// The paddock's screen: the treadmill's speed label, the pause panel and the way back to the menu.

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class paddockmanager : public platform::Behaviour {
public:
    // What a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::SceneObject* pausepanel = nullptr;
    platform::SceneObject* gameplay = nullptr;  // the buttons and labels of play
    platform::Text* speedtext = nullptr;

    void clickonpause();
    void clickonresume();
    void MainMenu();

private:
    void on_first_frame() override;
    void on_frame() override;
};

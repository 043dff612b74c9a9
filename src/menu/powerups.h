#pragma once
// The upgrade shop: four levels each of the magnet, the boost and the shield, 500 coins a level.
// Levels live in the saved progress only; stars are only ever lit and buy buttons only ever
// greyed out here, the scene gives their starting state.

#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/fields.h"

class powerups : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Set with the scene.
    platform::SceneObject* mainmenu = nullptr;
    platform::SceneObject* shop = nullptr;
    std::vector<platform::SceneObject*> magnetstars, booststars, sheildstar;  // at least 4 each
    platform::SceneObject* buymagnetbutton = nullptr;
    platform::SceneObject* buyboostbutton = nullptr;
    platform::SceneObject* buyshieldbutton = nullptr;
    platform::SceneObject* coinsendpanel = nullptr;

    static constexpr int kPrice = 500;

    void clickonshopbutton();
    void clickonbackfromshoping();
    void clickonbuymagnet();
    void clickonbuyboost();
    void clickonbuyshield();
    void clickonwxitfromcoinsend();
    void unlock();

private:
    // One level of the ladder stored under `level`; false when it was not bought.
    bool buy(std::string_view level, platform::SceneObject* button);
};

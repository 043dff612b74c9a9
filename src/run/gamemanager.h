#pragma once
// The run flow of a gameplay scene: set-up of the run, the countdown, the score, the run-screen
// labels and coin-boost payout, and the run screen's buttons.

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class gamemanager : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Set with the scene.
    platform::Animator* horse = nullptr;
    platform::Animator* man = nullptr;
    platform::SceneObject* player = nullptr;  // carries the rider controller, disabled until the run starts
    platform::SceneObject* mainmenucamera = nullptr;
    platform::SceneObject* gameplaycamera = nullptr;
    platform::SceneObject* gameplay = nullptr;
    platform::SceneObject* pausepanel = nullptr;
    platform::SceneObject* LoadingPanel = nullptr;
    platform::Text* totalcoins = nullptr;
    platform::Text* totalgems = nullptr;
    platform::Text* scoretext = nullptr;
    platform::Text* StuckPanelGems = nullptr;
    const platform::Template* enemy = nullptr;
    std::vector<platform::SceneObject*> trackoneenemies, tracktwoenemies, trackthreeenemies, trackfourenemies;
    platform::Text* gameplaycoins = nullptr;
    platform::SceneObject* trackonecoins = nullptr;
    platform::SceneObject* tracktwocoins = nullptr;
    platform::SceneObject* trackthreecoins = nullptr;
    platform::SceneObject* trackfourcoins = nullptr;
    std::vector<platform::SceneObject*> onecoin, twocoin, threecoin, fourcoin;
    platform::Image* coinbar = nullptr;
    platform::SceneObject* coinboost = nullptr;  // the payout indicator, not the run-wide flag
    platform::SceneObject* soundonbutton = nullptr;
    platform::SceneObject* soundoffbutton = nullptr;
    const platform::Template* coin = nullptr;
    platform::SceneObject* SpawnPoint1 = nullptr;
    platform::SceneObject* SpawnPoint2 = nullptr;
    platform::SceneObject* SpawnPoint3 = nullptr;
    platform::SceneObject* SpawnPoint4 = nullptr;
    int CountDownTime = 3;  // counted down in place
    platform::Text* CountDownText = nullptr;
    // Settings: the rate button opens <storeaddress>/store/apps/details?id=<packagename>.
    std::string storeaddress = "https://play.google.com";
    std::string packagename = "com.hoofshot.game";

    // Run-wide: the run's distance score, reset at every run start.
    static inline int score = 0;

    void initializearrrays();
    void oneenemies();
    void twoenemies();
    void threeenemies();
    void fourenemies();
    void activatecoin1();
    void activatecoin2();
    void activatecointhree();
    void activatecoinfour();
    platform::Routine CountDownToStart();
    void clickonstart();
    void scorefun();
    void activate();
    void clickonpause();
    void clickonresume();
    void MainMenu();
    void clickonrestart();
    void clickonrateus();
    void ShowLB();
    void clickonquityes();
    void clickonquitno();
    void clickonsoundon();
    void clickonsoundoff();

private:
    void on_create() override;       // set-up of the run
    void on_first_frame() override;  // countdown, first-run defaults
    void on_frame() override;        // labels, coin bar, payout

    int interval = 8;  // rendered frames between two payout steps
};

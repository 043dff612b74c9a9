/*
 * Resets, sets aside and restores the process's class-wide values. Building a
 * SetAsideRunWideValues copies them into Kept and resets the live ones; destroying it writes the
 * copies back. Objects that overlap must therefore end in reverse order of their making. A new
 * run-wide value has to be added to the reset, to Kept and to the destructor, or it leaks from one
 * world into the other.
 */
#include "core/runwidevalues.h"

#include <memory>
#include <vector>

#include "actors/coinrotate.h"
#include "actors/death.h"
#include "ads/admobnative.h"
#include "ads/googleadmobcontroller.h"
#include "menu/archerselection.h"
#include "menu/menumanager.h"
#include "promo/showcrosspromint.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"
#include "run/horsecontroller2.h"
#include "services/playgamesservices.h"

void reset_run_wide_values() {
    gamemanager::score = 0;
    horsecontroller::speed = 1;
    horsecontroller::scorepause = false;
    horsecontroller::paused = false;
    death::bound = false;
    death::boostt = false;
    death::fillamount = 0;
    death::coinboost = false;
    death::instance = nullptr;
    coinrotate::magnet = false;
    horsecontroller2::platformBackSpeed = 2.5f;
}

// The member initialisers do the saving: making a Kept reads each value at that moment. The
// pointers are borrowed, so what they point to must still be alive when they are put back.
struct SetAsideRunWideValues::Kept {
    int score = gamemanager::score;
    float speed = horsecontroller::speed;
    bool scorepause = horsecontroller::scorepause, paused = horsecontroller::paused;
    bool bound = death::bound, boostt = death::boostt, coinboost = death::coinboost;
    float fillamount = death::fillamount;
    death* death_instance = death::instance;
    bool magnet = coinrotate::magnet;
    float platform_back_speed = horsecontroller2::platformBackSpeed;
    MenuManager* menu = MenuManager::Instance;
    ArcherSelection* archers = ArcherSelection::Instance;
    GoogleAdMobController* adverts = GoogleAdMobController::Instance;
    AdmobNative* native = AdmobNative::Instance;
    PlayGamesServices* services = PlayGamesServices::instance;
    ShowCrossPromInt* promotion = ShowCrossPromInt::Instance;
    // Starts empty; the live list is swapped in by the constructor below.
    std::vector<coinrotate*> coins;
};

// kept_ is built before the body runs, so the values are read before the reset wipes them.
SetAsideRunWideValues::SetAsideRunWideValues() : kept_(std::make_unique<Kept>()) {
    // Comes before the reset, which sets the magnet: the first world's coins must not hear that
    // change.
    coinrotate::swap_coins(kept_->coins);
    reset_run_wide_values();
    // The reset clears only death's instance, so the other singletons' pointers are cleared here.
    MenuManager::Instance = nullptr;
    ArcherSelection::Instance = nullptr;
    GoogleAdMobController::Instance = nullptr;
    AdmobNative::Instance = nullptr;
    PlayGamesServices::instance = nullptr;
    ShowCrossPromInt::Instance = nullptr;
}

SetAsideRunWideValues::~SetAsideRunWideValues() {
    const Kept& k = *kept_;
    gamemanager::score = k.score;
    horsecontroller::speed = k.speed;
    horsecontroller::scorepause = k.scorepause;
    horsecontroller::paused = k.paused;
    death::bound = k.bound;
    death::boostt = k.boostt;
    death::coinboost = k.coinboost;
    death::fillamount = k.fillamount;
    death::instance = k.death_instance;
    // The other world's coins are gone with it: the magnet is set while no coin can hear it.
    std::vector<coinrotate*> none;
    coinrotate::swap_coins(none);
    coinrotate::magnet = k.magnet;
    // The first world's coins return only after the magnet has its old value, so they see no
    // change.
    coinrotate::swap_coins(kept_->coins);
    horsecontroller2::platformBackSpeed = k.platform_back_speed;
    MenuManager::Instance = k.menu;
    ArcherSelection::Instance = k.archers;
    GoogleAdMobController::Instance = k.adverts;
    AdmobNative::Instance = k.native;
    PlayGamesServices::instance = k.services;
    ShowCrossPromInt::Instance = k.promotion;
}

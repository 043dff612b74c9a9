/*
 * Shows the horse's shared speed on a label every frame, and switches between play and pause by
 * changing the time scale together with the two objects shown for each state. The label, both of
 * those objects and the advert controller may be null, and then just that part is skipped.
 */
#include "run/paddockmanager.h"

#include <cstdio>

#include "ads/googleadmobcontroller.h"
#include "platform/time.h"
#include "run/horsecontroller2.h"

void paddockmanager::on_first_frame() {
    time().set_scale(1);
}

void paddockmanager::on_frame() {
    if (!speedtext) return;
    char text[48];
    // %g drops trailing zeros, so 2.5 reads "Treadmill 2.5" and 3 reads "Treadmill 3".
    std::snprintf(text, sizeof text, "Treadmill %g",
                  static_cast<double>(horsecontroller2::platformBackSpeed));
    speedtext->set_text(text);
}

void paddockmanager::clickonpause() {
    time().set_scale(0);
    if (pausepanel) pausepanel->set_active(true);
    if (gameplay) gameplay->set_active(false);
}

void paddockmanager::clickonresume() {
    time().set_scale(1);
    if (pausepanel) pausepanel->set_active(false);
    if (gameplay) gameplay->set_active(true);
}

void paddockmanager::MainMenu() {
    // A pause leaves the scale at 0, so it goes back to 1 before the menu is loaded.
    time().set_scale(1);
    scene().load_async("Menu");
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowInterstitialAd();
}

const platform::Bindings& paddockmanager::bindings() {
    static const platform::Bindings b = platform::BindingsOf<paddockmanager>()
                                            .field("pausepanel", &paddockmanager::pausepanel)
                                            .field("gameplay", &paddockmanager::gameplay)
                                            .field("speedtext", &paddockmanager::speedtext)
                                            .operation<&paddockmanager::clickonpause>()
                                            .operation<&paddockmanager::clickonresume>()
                                            .operation<&paddockmanager::MainMenu>();
    return b;
}

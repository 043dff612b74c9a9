#include "ads/shownativeadvance.h"

#include "ads/googleadmobcontroller.h"

// A screen opened in a scene without a controller (or after it went) has no panel to show.
void ShowNativeAdvance::on_enable() {
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowNativeAdvance();
}

void ShowNativeAdvance::on_disable() {
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->HideNativeAdvance();
}

const platform::Bindings& ShowNativeAdvance::bindings() {
    static const platform::Bindings b = platform::BindingsOf<ShowNativeAdvance>();
    return b;
}

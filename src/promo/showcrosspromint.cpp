/*
 * Keeps the first instance alive across scene loads, records the screen's size and shows the card
 * after a delay. The carousel reads _cScale through Instance when it first makes its cards, so
 * both are set before the delayed showing is scheduled.
 */
#include "promo/showcrosspromint.h"

void ShowCrossPromInt::on_create() {
    // A later load of the scene that carries it makes a duplicate: it goes at once.
    if (Instance) {
        scene().destroy(object());
        return;
    }
    Instance = this;
    scene().keep_across_loads(object());
    _cScale = {ui().screen_width(), ui().screen_height()};
    if (_canasScale) _canasScale->reference_resolution = _cScale;
    ShowCrossPromInterstitial();
}

void ShowCrossPromInt::on_destroy() {
    // A duplicate is destroyed as well, and its end must not clear the pointer to the instance
    // that stays.
    if (Instance == this) Instance = nullptr;
}

void ShowCrossPromInt::ShowCrossPromInterstitial() {
    invoke<&ShowCrossPromInt::showad>(2);
}

void ShowCrossPromInt::showad() {
    if (FullSizeAd) FullSizeAd->set_active(true);
}

const platform::Bindings& ShowCrossPromInt::bindings() {
    static const platform::Bindings b = platform::BindingsOf<ShowCrossPromInt>()
                                            .field("_canasScale", &ShowCrossPromInt::_canasScale)
                                            .field("FullSizeAd", &ShowCrossPromInt::FullSizeAd)
                                            .operation<&ShowCrossPromInt::ShowCrossPromInterstitial>()
                                            .operation<&ShowCrossPromInt::showad>();
    return b;
}

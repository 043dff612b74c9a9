#include "ads/googleadmobcontroller.h"

#include "platform/log.h"

void GoogleAdMobController::on_create() {
    if (Instance) {
        scene().destroy(object());
        return;
    }
    Instance = this;
    scene().keep_across_loads(object());
}

void GoogleAdMobController::on_destroy() {
    if (Instance == this) Instance = nullptr;
}

// No advert is ever loaded yet: showing one is a logged no-op.
void GoogleAdMobController::ShowInterstitialAd() {
    log().info("Interstitial ad is not ready yet.");
}

void GoogleAdMobController::ShowRewardedAd() {
    log().info("Rewarded ad is not ready yet.");
}

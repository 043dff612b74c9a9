#pragma once
// The advertising controller, one per process. Until the advert formats are built there is no
// controller in any scene, so Instance stays empty and callers do nothing further.

#include "platform/behaviour.h"

class GoogleAdMobController : public platform::Behaviour {
public:
    static inline GoogleAdMobController* Instance = nullptr;

    void ShowInterstitialAd();
    void ShowRewardedAd();

private:
    void on_create() override;
    void on_destroy() override;
};

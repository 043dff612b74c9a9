#pragma once
// The advertising controller's object, as every scene that carries it builds it: the controller
// with its settings, the consent flow and the app-services bootstrap, and the native advert's
// canvas (the panel and the house content), kept on the surviving object so it outlives loads.

#include <string>

#include "content/scenebuilder.h"
#include "platform/ads.h"

namespace platform {
class Runtime;
}

namespace scenes {

// The controller's settings, one table for every scene that holds it. The scenes ship in test
// mode: production unit ids belong to the publisher's account and are not kept here.
struct AdSettings {
    std::string BannerID_Menu;
    std::string BannerID_GamePlay;
    std::string IntID;
    std::string RewardedID;
    std::string OpenAppID;
    std::string NativeAdanceID;
    platform::AdPosition BannerPosition = platform::AdPosition::Bottom;
    platform::ScreenOrientation AppOpenOrientation = platform::ScreenOrientation::LandscapeLeft;
    bool test = true;
    std::string TestDeviceID = "6d1f3a8e-42c7-4b9e-a5d0-8f2e7c19b354";
};

// What content/advertising.scene names but does not hold: the settings, as $BannerID_Menu and so on.
content::RunSettings advertising_values(const AdSettings& settings);

// Builds the controller's object (content/advertising.scene); a later copy destroys itself on
// creation.
void build_advertising(platform::Runtime& runtime, const AdSettings& settings);

}  // namespace scenes

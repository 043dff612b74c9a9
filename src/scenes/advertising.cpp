/*
 * Turns the advert settings into a table of named text values and builds the "advertising" scene
 * from it. The keys are the names the scene file looks up, so renaming one means changing both
 * places.
 */
#include "scenes/advertising.h"

#include "content/scenebuilder.h"
#include "platform/fields.h"

namespace scenes {

content::RunSettings advertising_values(const AdSettings& settings) {
    using content::quoted;
    // The string settings go in quoted, while the position, the orientation and the test flag go
    // in as bare words.
    return {
        {"BannerID_Menu", quoted(settings.BannerID_Menu)},
        {"BannerID_GamePlay", quoted(settings.BannerID_GamePlay)},
        {"IntID", quoted(settings.IntID)},
        {"RewardedID", quoted(settings.RewardedID)},
        {"OpenAppID", quoted(settings.OpenAppID)},
        {"NativeAdanceID", quoted(settings.NativeAdanceID)},
        {"BannerPosition", std::string(platform::name_of(settings.BannerPosition))},
        {"AppOpenOrientation", std::string(platform::name_of(settings.AppOpenOrientation))},
        {"test", settings.test ? "true" : "false"},
        {"TestDeviceID", quoted(settings.TestDeviceID)},
    };
}

void build_advertising(platform::Runtime& rt, const AdSettings& settings) {
    content::build_scene_file(rt, "advertising", advertising_values(settings));
}

}  // namespace scenes

#include "scenes/advertising.h"

#include "ads/admobnative.h"
#include "ads/firebasesetup.h"
#include "ads/googleadmobcontroller.h"
#include "ads/ump.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "scenes/sceneparts.h"

namespace scenes {

using platform::Image;
using platform::Rect;
using platform::SceneObject;

void build_advertising(platform::Runtime& rt, const AdSettings& settings) {
    SceneObject& root = rt.scene().create("AdMob");

    // The native advert's place: a card at the right of the screen.
    SceneObject& canvas = child(root, "NativeAdCanvas");
    SceneObject& house = child(canvas, "HouseAd");
    picture(house, "houseadcard", {1460, 300, 420, 400}, "panel");
    picture(house, "houseadcoin", {1610, 340, 120, 120}, "coin");
    label(house, "houseadtitle", {1480, 480, 380, 60}, 40).text = "Come back tomorrow";
    label(house, "houseadtext", {1480, 550, 380, 50}, 30).text = "a daily reward waits in the menu";
    SceneObject& panel = child(canvas, "NativeAd");
    picture(panel, "nativeadcard", {1460, 300, 420, 400}, "panel");
    auto& native = panel.add<AdmobNative>();
    native.BodyImage = &picture(panel, "BodyImage", {1480, 390, 380, 180}, "");
    native.adIcon = &picture(panel, "adIcon", {1480, 320, 60, 60}, "");
    native.adChoices = &picture(panel, "adChoices", {1840, 304, 32, 32}, "");
    native.adHeadline = &label(panel, "adHeadline", {1550, 320, 310, 60}, 28);
    native.adAdvertiser = &label(panel, "adAdvertiser", {1480, 580, 380, 40}, 24);
    // The call to action sits on a button face of its own; the advert's text goes on it.
    picture(panel, "adCallToActionface", {1560, 626, 220, 60}, "").color = {0.98f, 0.7f, 0.16f};
    native.adCallToAction = &label(panel, "adCallToAction", {1560, 630, 220, 52}, 32);
    // Shown only once an advert has come.
    panel.set_active(false);

    auto& c = root.add<GoogleAdMobController>();
    c.BannerID_Menu = settings.BannerID_Menu;
    c.BannerID_GamePlay = settings.BannerID_GamePlay;
    c.IntID = settings.IntID;
    c.RewardedID = settings.RewardedID;
    c.OpenAppID = settings.OpenAppID;
    c.NativeAdanceID = settings.NativeAdanceID;
    c.BannerPosition = settings.BannerPosition;
    c._AppOpen_ScreenOrientation = settings.AppOpenOrientation;
    c.test = settings.test;
    c.TestDeviceID = settings.TestDeviceID;
    c.HouseAd = &house;
    c.NativeAd = &panel;
    c.NativeAdCanvas = &canvas;
    root.add<UMP>();
    root.add<FireBaseSetup>();
}

}  // namespace scenes

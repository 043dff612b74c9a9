// The advertising controller against the SDK stand-in: start-up, test mode, the full-screen
// formats' loads, shows and reloads, the reward path, banners, the app-open advert, the native
// panel and a duplicate controller.

#include <gtest/gtest.h>

#include "ads/adworld.h"
#include "ads/shownativeadvance.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "sdk/standinhooks.h"
#include "support/paramname.h"

namespace ads_test {
namespace {

using sdk::AdFormat;

constexpr int kReloadFrames = 18;  // 0.3 s at 60 frames a second

const std::vector<std::string> kTestLoads = {
    "banner ca-app-pub-3940256099942544/6300978111",   "banner ca-app-pub-3940256099942544/6300978111",
    "appopen ca-app-pub-3940256099942544/3419835294",  "interstitial ca-app-pub-3940256099942544/1033173712",
    "rewarded ca-app-pub-3940256099942544/5224354917", "native ca-app-pub-3940256099942544/2247696110",
};

TEST_F(AdWorld, StartsTheSdkOnceAndLoadsTheFirstAdvertsOnlyAfterItsInitialisation) {
    load("Town");
    frames(1);
    EXPECT_TRUE(ads().main_thread_events());
    EXPECT_TRUE(ads().ios_pause_on_background());
    EXPECT_EQ(ads().request_configuration().tag_for_child_directed_treatment, -1);
    EXPECT_EQ(ads().request_configuration().test_device_ids,
              (std::vector<std::string>{"SIMULATOR", scenes::AdSettings{}.TestDeviceID}));
    EXPECT_FALSE(object("NativeAdCanvas").active_self());
    frames(sdk::MobileAds::kInitFrames);
    EXPECT_TRUE(loads().empty()) << "the completion's action waits for the next frame update";
    frames(1);
    EXPECT_EQ(loads(), kTestLoads);
    EXPECT_EQ(ads().initialize_calls(), 1);
}

TEST_F(AdWorld, ASecondControllerDestroysItselfAndTheSdkIsInitialisedOnce) {
    load("Town");
    settle();
    GoogleAdMobController* first = &controller();
    world.register_scene("Town2", [](platform::Runtime& rt) { scenes::build_advertising(rt, {}); });
    world.load_async("Town2");
    settle();
    EXPECT_EQ(GoogleAdMobController::Instance, first);
    EXPECT_EQ(ads().initialize_calls(), 1);
    int controllers = 0;
    for (auto* o : world.objects()) controllers += o->get<GoogleAdMobController>() != nullptr;
    EXPECT_EQ(controllers, 1);
}

struct TestModeCase {
    bool test;
    std::vector<std::string> loads;
    std::string interstitial_line;
    std::string second_interstitial;  // the unit the second interstitial loads
};

class TestMode : public AdWorld, public testing::WithParamInterface<TestModeCase> {};

TEST_P(TestMode, DecidesWhichUnitIdsEveryLoadUses) {
    scenes::AdSettings s;
    s.test = GetParam().test;
    s.BannerID_Menu = "menu-banner";
    s.BannerID_GamePlay = "play-banner";
    s.IntID = "int";
    s.RewardedID = "rewarded";
    s.OpenAppID = "open";
    s.NativeAdanceID = "native";
    load("Town", s);
    settle();
    EXPECT_EQ(loads(), GetParam().loads);
    EXPECT_EQ(count(lines(), GetParam().interstitial_line), 1);
    // The ids that only test mode fills.
    controller().ShowInterstitialAd_P();
    controller().ShowBanner_Rect();
    controller().ShowRewardedInterstitialAd();
    frames(kReloadFrames + 1);
    const auto later = loads();
    EXPECT_NE(std::find(later.begin(), later.end(), "interstitial " + GetParam().second_interstitial),
              later.end());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TestMode,
    testing::Values(
        TestModeCase{true, kTestLoads, "Interstitial ad loaded.", "ca-app-pub-3940256099942544/1033173712"},
        TestModeCase{false,
                     {"banner play-banner", "banner menu-banner", "appopen open", "interstitial int",
                      "rewarded rewarded", "native native"},
                     "Interstitial ad failed to load with error: The ad unit id int is not a test "
                     "unit, and there is no network to ask.",
                     ""}),
    [](const testing::TestParamInfo<TestModeCase>& info) {
        return std::string(info.param.test ? "test_mode" : "live_mode");
    });

TEST_F(AdWorld, ShowingAnInterstitialBeforeAnyLoadIsSilentAndEveryCallSchedulesOneReload) {
    load("Town");
    frames(1);
    controller().ShowInterstitialAd();
    frames(kReloadFrames - 1);
    EXPECT_EQ(loads_of(AdFormat::Interstitial), 1) << "only the start-up load";
    frames(1);
    EXPECT_EQ(loads_of(AdFormat::Interstitial), 1) << "the show's reload";
    EXPECT_TRUE(lines().empty());

    for (int i = 0; i < 3; ++i) controller().ShowInterstitialAd();
    frames(kReloadFrames);
    EXPECT_EQ(loads_of(AdFormat::Interstitial), 3);
}

TEST_F(AdWorld, TheSecondInterstitialIsNotReadyTheFirstTimeAndShowsOnALaterCall) {
    load("Town");
    settle();
    lines();
    loads();
    controller().ShowInterstitialAd_P();
    EXPECT_EQ(lines(), std::vector<std::string>{"Interstitial ad is not ready yet."});
    frames(kReloadFrames);
    EXPECT_EQ(loads(), std::vector<std::string>{"interstitial ca-app-pub-3940256099942544/1033173712"});
    frames(sdk::MobileAds::kLoadFrames + 1);
    EXPECT_EQ(lines(), std::vector<std::string>{"Interstitial ad loaded."});
    controller().ShowInterstitialAd_P();
    frames(2);
    ASSERT_TRUE(ads().showing());
    EXPECT_EQ(ads().showing()->format, AdFormat::Interstitial);
    EXPECT_EQ(lines(), std::vector<std::string>{}) << "the app is suspended behind the advert";
    ads().click();
    ads().close();
    frames(1);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Interstitial ad opening.", "Interstitial ad recorded an impression.",
                                        "Interstitial ad received a paid event. (currency: USD, value: 1200",
                                        "Interstitial ad recorded a click.", "Interstitial ad closed."}));
    EXPECT_FALSE(ads().showing());
}

TEST_F(AdWorld, ARewardedAdvertIsShownWithoutAskingAndASpentOneFailsToShow) {
    load("Town");
    settle();
    lines();
    controller().ShowRewardedAd();
    frames(2);
    ads().watch();
    frames(1);
    auto seen = lines();
    EXPECT_EQ(count(seen, "Rewarded ad granted a reward: 10"), 1);
    EXPECT_EQ(count(seen, "Rewarded ad closed."), 1);
    // The reload has not answered yet: the spent advert is still held and handed to the SDK.
    controller().ShowRewardedAd();
    frames(2);
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "Rewarded ad failed to show with error: The ad has already been shown."});
}

TEST_F(AdWorld, ARewardInMenuPaysExactlyTwentyCoins) {
    prefs.set_int("totalcoins", 7);
    load("Menu");
    settle();
    controller().ShowRewardedAd();
    frames(2);
    ads().watch();
    frames(1);
    EXPECT_EQ(prefs.get_int("totalcoins"), 27);
    // Closed early: nothing.
    frames(kReloadFrames + sdk::MobileAds::kLoadFrames + 1);
    controller().ShowRewardedAd();
    frames(2);
    ads().close();
    frames(1);
    EXPECT_EQ(prefs.get_int("totalcoins"), 27);
    EXPECT_EQ(count(lines(), "Rewarded ad closed."), 2);
}

TEST_F(AdWorld, TheReloadAfterARewardedShowWaitsWhileGameTimeStandsStill) {
    load("Town");
    settle();
    loads();
    world.time().set_scale(0);
    controller().ShowRewardedAd();
    ads().close();
    frames(120);
    EXPECT_EQ(loads_of(AdFormat::Rewarded), 0);
    world.time().set_scale(1);
    frames(kReloadFrames);
    EXPECT_EQ(loads_of(AdFormat::Rewarded), 1);
}

TEST_F(AdWorld, TheRewardedInterstitialLogsItsOwnSpellings) {
    load("Town");
    settle();
    controller().ShowRewardedInterstitialAd();  // nothing held: silent, loads it
    frames(kReloadFrames + sdk::MobileAds::kLoadFrames + 1);
    controller().ShowRewardedInterstitialAd();
    frames(2);
    ads().watch();
    frames(1);
    auto seen = lines();
    for (const char* line : {"Rewarded interstitial ad loaded.", "Rewarded intersitial ad opening.",
                             "Rewarded intersitial ad recorded an impression.",
                             "Rewarded interstitial granded a reward: 10", "Rewarded intersitial ad closed."})
        EXPECT_EQ(count(seen, line), 1) << line;
}

TEST_F(AdWorld, LoadFailuresAreLoggedOnceAndNotRetried) {
    ads().set_fill(AdFormat::Interstitial, sdk::Fill::NoFill);
    ads().set_fill(AdFormat::Rewarded, sdk::Fill::Error);
    ads().set_fill(AdFormat::Banner, sdk::Fill::Error);
    load("Town");
    settle();
    frames(120);
    auto seen = lines();
    EXPECT_EQ(count(seen, "Interstitial ad failed to load."), 1);
    EXPECT_EQ(
        count(seen,
              "Rewarded ad failed to load with error: Network error: the ad server could not be reached."),
        1);
    EXPECT_EQ(
        count(seen,
              "Banner ad failed to load with error: Network error: the ad server could not be reached."),
        2);
    EXPECT_TRUE(loads().size() == kTestLoads.size());
}

TEST_F(AdWorld, TheGameplayBannerStaysHiddenWhileTheMenuBannerShows) {
    load("Town");
    frames(1);
    controller().Show_AdaptiveBanner_Menu();  // before LoadAds: the view it makes is kept
    controller().HideBanner_Rect();           // no view yet: nothing
    settle();
    auto banners = ads().banners();
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_TRUE(banners[0].size.adaptive);  // the menu banner came first
    EXPECT_FALSE(banners[0].hidden);
    EXPECT_TRUE(banners[0].loaded);
    EXPECT_EQ(banners[1].size.width, 320);
    EXPECT_TRUE(banners[1].hidden);

    controller().ShowBanner_Rect();
    ASSERT_EQ(ads().banners().size(), 3u);
    EXPECT_TRUE(ads().banners()[2].hidden) << "the first show only creates it";
    controller().ShowBanner_Rect();
    EXPECT_FALSE(ads().banners()[2].hidden);
    EXPECT_EQ(ads().banners()[2].size.height, 250);
}

class NativePanel : public AdWorld {
protected:
    // A screen carrying a marker, closed to begin with.
    platform::SceneObject& screen() {
        if (!screen_) {
            screen_ = &world.create("screen");
            screen_->set_active(false);
            screen_->add<ShowNativeAdvance>();
        }
        return *screen_;
    }
    bool active(const char* name) { return object(name).active_in_hierarchy(); }
    platform::SceneObject* screen_ = nullptr;
};

TEST_F(NativePanel, AnAdvertArrivingWhileTheScreenIsOpenReplacesTheHouseContent) {
    load("Town");
    frames(1);
    screen().set_active(true);
    EXPECT_TRUE(active("NativeAdCanvas"));
    EXPECT_TRUE(active("HouseAd"));
    EXPECT_FALSE(active("NativeAd"));
    EXPECT_EQ(loads_of(AdFormat::Native), 1) << "the marker asks for one";
    settle();
    EXPECT_FALSE(active("HouseAd"));
    ASSERT_TRUE(active("NativeAd"));
    EXPECT_EQ(object("adHeadline").get<platform::Text>()->text, "Test ad: saddles for every rider");
    EXPECT_EQ(object("adCallToAction").get<platform::Text>()->text, "Install");
    EXPECT_EQ(object("BodyImage").get<platform::Image>()->sprite, "testad_image");

    // Closed and opened again: the same advert, filled again, without a new request.
    screen().set_active(false);
    EXPECT_FALSE(active("NativeAdCanvas"));
    object("adHeadline").get<platform::Text>()->text.clear();
    loads();
    screen().set_active(true);
    EXPECT_EQ(object("adHeadline").get<platform::Text>()->text, "Test ad: saddles for every rider");
    frames(60);
    EXPECT_EQ(loads_of(AdFormat::Native), 0);
}

TEST_F(NativePanel, AFailedFirstLoadIsSilentAndNotRetriedUntilAScreenOpens) {
    ads().set_fill(AdFormat::Native, sdk::Fill::Error);
    load("Town");
    settle();
    frames(120);
    EXPECT_EQ(loads_of(AdFormat::Native), 1);
    for (auto& l : lines()) EXPECT_EQ(l.find("Native"), std::string::npos) << l;
    screen().set_active(true);
    EXPECT_TRUE(active("HouseAd"));
    EXPECT_EQ(loads_of(AdFormat::Native), 1);
}

TEST_F(NativePanel, AMarkerWithNoControllerDoesNothing) {
    platform::SceneObject& s = screen();
    s.set_active(true);
    s.set_active(false);
    EXPECT_EQ(GoogleAdMobController::Instance, nullptr);
}

class AppOpen : public AdWorld {};

TEST_F(AppOpen, ShowsOnReturnToTheForegroundAndClosingAsksForTheNextAtOnce) {
    load("Town");
    settle();
    lines();
    loads();
    ads().notify_app_state(platform::AppState::Background);
    frames(3);
    EXPECT_FALSE(ads().showing()) << "a background notification does nothing";
    ads().notify_app_state(platform::AppState::Foreground);
    ads().notify_app_state(platform::AppState::Foreground);
    frames(1);
    EXPECT_FALSE(ads().showing()) << "acted on in the next frame update";
    frames(2);
    ASSERT_TRUE(ads().showing());
    EXPECT_EQ(ads().showing()->format, AdFormat::AppOpen);
    ads().close();
    frames(1);
    auto seen = lines();
    EXPECT_EQ(count(seen, "App open ad opened."), 1) << "the second notification found it spent";
    EXPECT_EQ(count(seen, "App open ad closed."), 1);
    EXPECT_EQ(loads(), std::vector<std::string>{"appopen ca-app-pub-3940256099942544/3419835294"});
}

TEST_F(AppOpen, NothingHeldShowsNothing) {
    ads().set_fill(AdFormat::AppOpen, sdk::Fill::NoFill);
    load("Town");
    settle();
    EXPECT_EQ(count(lines(), "App open ad failed to load."), 1);
    ads().notify_app_state(platform::AppState::Foreground);
    frames(3);
    EXPECT_FALSE(ads().showing());
}

TEST_F(AdWorld, TheAdInspectorReportsHowItWent) {
    load("Town");
    frames(1);
    controller().OpenAdInspector();
    frames(2);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "Opening Ad inspector.",
                  "Ad inspector failed to open with error: The ad inspector needs the SDK to be initialised "
                  "first."}));
    settle();
    lines();
    controller().OpenAdInspector();
    frames(2);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Opening Ad inspector.", "Ad inspector opened successfully."}));
}

struct CloseCase {
    int frames_on_screen;
    int rewards;
};

class RewardedCloseButton : public AdWorld, public testing::WithParamInterface<CloseCase> {};

// The close button of the window: the reward is earned only by a video watched to its end, in
// unscaled time, so a rewarded advert shown over the paused death panel still counts down.
TEST_P(RewardedCloseButton, PaysOnlyOnceTheVideoHasRunItsLength) {
    prefs.set_int("totalcoins", 0);
    load("Menu");
    settle();
    world.time().set_scale(0);
    controller().ShowRewardedAd();
    frames(GetParam().frames_on_screen);
    ads().close_button();
    frames(1);
    EXPECT_EQ(prefs.get_int("totalcoins"), 20 * GetParam().rewards);
    EXPECT_FALSE(ads().showing());
}

INSTANTIATE_TEST_SUITE_P(Lengths, RewardedCloseButton,
                         testing::Values(CloseCase{60, 0}, CloseCase{299, 0}, CloseCase{301, 1}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return "closed_after_" + std::to_string(info.param.frames_on_screen) + "_frames";
                         });

// A native advert whose widget registrations always fail and which has no image.
class RefusingAd final : public platform::NativeAd {
public:
    std::string headline() const override { return "Spy"; }
    std::string call_to_action() const override { return "Go"; }
    std::string advertiser() const override { return "Spy & Co"; }
    std::string icon_texture() const override { return "spy_icon"; }
    std::string ad_choices_logo_texture() const override { return "spy_choices"; }
    std::vector<std::string> image_textures() const override { return {}; }
    bool register_icon_image_object(platform::SceneObject&) override { return refuse("icon"); }
    bool register_ad_choices_logo_object(platform::SceneObject&) override { return refuse("choices"); }
    bool register_headline_text_object(platform::SceneObject&) override { return refuse("headline"); }
    bool register_call_to_action_text_object(platform::SceneObject&) override { return refuse("cta"); }
    bool register_advertiser_text_object(platform::SceneObject&) override { return refuse("advertiser"); }
    int register_image_objects(const std::vector<platform::SceneObject*>&) override {
        calls.push_back("images");
        return 0;
    }
    std::vector<std::string> calls;

private:
    bool refuse(const char* what) {
        calls.push_back(what);
        return false;
    }
};

TEST_F(NativePanel, EachRefusedRegistrationIsMadeOnceMoreAndAnAdvertWithoutImagesLeavesTheBodyImage) {
    load("Town");
    settle();
    object("BodyImage").get<platform::Image>()->sprite = "before";
    auto spy = std::make_shared<RefusingAd>();
    controller().nativeAd = spy;
    object("NativeAd").set_active(false);
    screen().set_active(true);  // the canvas
    object("NativeAd").set_active(true);
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"icon", "icon", "choices", "choices", "headline",
                                                    "headline", "cta", "cta", "advertiser", "advertiser"}));
    EXPECT_EQ(object("BodyImage").get<platform::Image>()->sprite, "before");
    EXPECT_EQ(object("adIcon").get<platform::Image>()->sprite, "spy_icon");
    EXPECT_EQ(object("adAdvertiser").get<platform::Text>()->text, "Spy & Co");
}

// The wall clock is pinned to one moment for every frame, so the 4-hour edge is met exactly.
TEST(AppOpenExpiry, IsShownStrictlyBeforeItsFourHoursAreUp) {
    constexpr std::uint64_t kLoaded = 639'000'000'000'000'000ull;
    constexpr std::uint64_t kFourHours = 4ull * 3600 * 10'000'000;
    for (std::uint64_t back : {kLoaded + kFourHours - 1, kLoaded + kFourHours}) {
        GoogleAdMobController::Instance = nullptr;
        engine::MemoryPrefsStore prefs;
        engine::LogSink log{nullptr};
        engine::World w{engine::WorldConfig{}, prefs, log};
        w.register_scene("Town", [](platform::Runtime& rt) { scenes::build_advertising(rt, {}); });
        w.load_now("Town");
        auto pinned = [&](std::uint64_t wall, int n) {
            for (int i = 0; i < n; ++i) {
                w.app_state().set_wall_clock(wall);
                w.frame(1.0 / 60);
            }
        };
        pinned(kLoaded, 1 + sdk::MobileAds::kInitFrames + 1 + sdk::MobileAds::kLoadFrames + 1);
        sdk::stand_ins(w).ads.notify_app_state(platform::AppState::Foreground);
        pinned(back, 3);
        EXPECT_EQ(sdk::stand_ins(w).ads.showing().has_value(), back < kLoaded + kFourHours) << back - kLoaded;
    }
}

}  // namespace
}  // namespace ads_test

#pragma once
// The advertising controller, one per process: the only script that talks to the advertising SDK.
// It survives scene loads, initialises the SDK once, loads every advert format and gives the game
// its show operations. None of them tells the caller whether an advert was shown; a reward comes
// back only through RewardUser (20 coins in "Menu", otherwise the run's revive).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/behaviour.h"
#include "platform/fields.h"

class GoogleAdMobController : public platform::Behaviour {
public:
    static const platform::Bindings& bindings();
    static inline GoogleAdMobController* Instance = nullptr;

    // Set with the scene. Test mode overwrites every unit id with the network's published test
    // ids; bannerID_Rect, IntID_P and RewardedIntID are filled by test mode only.
    std::string BannerID_Menu;
    std::string BannerID_GamePlay;
    std::string IntID;
    std::string RewardedID;
    std::string OpenAppID;
    std::string NativeAdanceID;
    std::string bannerID_Rect;
    std::string IntID_P;
    std::string RewardedIntID;
    platform::AdPosition BannerPosition = platform::AdPosition::Top;
    platform::ScreenOrientation _AppOpen_ScreenOrientation = platform::ScreenOrientation::LandscapeLeft;
    bool test = true;
    std::string TestDeviceID;
    platform::SceneObject* HouseAd = nullptr;
    platform::SceneObject* NativeAd = nullptr;
    platform::SceneObject* NativeAdCanvas = nullptr;

    // Raised after the log line of the events that name them; no script of the game listens.
    platform::Event<> OnAdLoadedEvent;
    platform::Event<> OnAdFailedToLoadEvent;
    platform::Event<> OnAdOpeningEvent;
    platform::Event<> OnAdClosedEvent;

    // The native advert last delivered; read by the panel.
    std::shared_ptr<platform::NativeAd> nativeAd;

    // Full-screen formats. Every show schedules exactly one reload 0.3 s of game time later,
    // whether or not it showed anything.
    void ShowInterstitialAd();
    void RequestAndLoadInterstitialAd();
    void DestroyInterstitialAd();
    void ShowInterstitialAd_P();
    void RequestAndLoadInterstitialAd_P();
    void DestroyInterstitialAd_P();
    void ShowRewardedAd();
    void RequestAndLoadRewardedAd();
    void ShowRewardedInterstitialAd();
    void RequestAndLoadRewardedInterstitialAd();
    void RewardUser();

    // Banners: each placement has at most one view for the life of the process.
    void ShowBanner_GamePlay();
    void HideBanner_GamePlay();
    void Show_AdaptiveBanner_Menu();
    void Hide_AdaptiveBanner_Menu();
    void ShowBanner_Rect();
    void HideBanner_Rect();

    // The app-open advert, offered on every return to the foreground while it is available.
    void RequestAndLoadAppOpenAd();
    bool IsAppOpenAdAvailable() const;
    void ShowAppOpenAd();
    void OnAppStateChanged(platform::AppState state);
    void DestroyAppOpenAd();

    void OpenAdInspector();

    // The native panel, shown while a ShowNativeAdvance marker is enabled.
    void ShowNativeAdvance();
    void HideNativeAdvance();

private:
    void on_create() override;
    void on_first_frame() override;
    void on_destroy() override;

    void TestAds();
    platform::AdRequest CreateAdRequest() const;
    void LoadAds();
    void HandleInitCompleteAction(const platform::InitializationStatus& status);
    void PrintStatus(const std::string& message);

    void RequestBannerAd_GamePlay();
    void Request_AdaptiveBannerAd_Menu();
    void Request_RectBanner();
    void RequestNativeAdvanceAd();
    void HandleNativeAdLoaded(std::shared_ptr<platform::NativeAd> ad);
    void HandleAdFailedToLoad(const platform::AdError& error);

    // A full-screen format's log texts; its load callback stores the advert in `field` and
    // subscribes the six handlers.
    struct FullScreenTexts;
    static const FullScreenTexts kInterstitialTexts, kRewardedTexts, kRewardedInterstitialTexts,
        kAppOpenTexts;
    template <class Ad>
    platform::LoadCallback<Ad> on_loaded(std::shared_ptr<Ad>& field, const FullScreenTexts& texts);
    void subscribe(platform::FullScreenAd& ad, const FullScreenTexts& texts);
    std::function<void(const platform::Reward&)> reward_callback(const char* text);
    void subscribe(platform::BannerView& view);
    std::shared_ptr<platform::BannerView> request_banner(std::shared_ptr<platform::BannerView>& field,
                                                         const std::string& unit_id, platform::AdSize size,
                                                         bool hide);
    // The object behind a reference's id, or nullptr once a scene load has removed it.
    platform::SceneObject* live(std::uint32_t id) const;
    void set_active(std::uint32_t id, bool active) const;

    static constexpr std::uint64_t APPOPEN_TIMEOUT = 4ull * 3600 * 10'000'000;  // 4 hours of 100-ns ticks
    std::uint64_t appOpenExpireTime = 0;
    std::shared_ptr<platform::AppOpenAd> appOpenAd;
    std::shared_ptr<platform::BannerView> bannerView, Adaptive_BannerView, Rect_BannerView;
    std::shared_ptr<platform::InterstitialAd> interstitialAd;
    std::shared_ptr<platform::InterstitialAd> interstitialAd_P;
    std::shared_ptr<platform::RewardedAd> rewardedAd;
    std::shared_ptr<platform::RewardedInterstitialAd> rewardedInterstitialAd;
    bool nativeAdLoaded = false;

    // The ids of the three scene references, taken when the controller is created: a pointer to
    // an object a scene load removed cannot be asked whether it still exists.
    std::uint32_t canvas_id_ = 0, native_id_ = 0, house_id_ = 0;
};

/*
 * Requests, shows and logs adverts of several formats from one object that is kept across scene
 * loads. on_first_frame configures and initialises the SDK, whose completion callback queues
 * LoadAds for a frame update. The full-screen formats share on_loaded and subscribe, with a table
 * of texts for each format, while the banners share request_banner. Adverts arrive later through
 * callbacks that write into the controller's fields, so the show methods have to cope with an
 * empty field. Interstitial and rewarded show methods schedule the next load themselves; the
 * app-open advert is replaced when it closes.
 */
#include "ads/googleadmobcontroller.h"

#include <type_traits>

#include "actors/death.h"
#include "core/counters.h"
#include "core/prefskeys.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/prefs.h"
#include "platform/ui.h"

using platform::AdError;
using platform::AdValue;
using platform::SceneObject;

namespace {

// The ad network's published test units.
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestRewardedInterstitial = "ca-app-pub-3940256099942544/5354046379";
constexpr const char* kTestAppOpen = "ca-app-pub-3940256099942544/3419835294";
constexpr const char* kTestNative = "ca-app-pub-3940256099942544/2247696110";

// Passed to invoke by the four show methods that schedule a reload; the app-open advert does not
// use it.
constexpr float kReloadDelay = 0.3f;

// The paid line has no closing parenthesis: it ends right after the number.
std::string paid_line(const char* what, const AdValue& value) {
    return std::string(what) + " (currency: " + value.currency_code +
           ", value: " + std::to_string(value.value);
}

}  // namespace

// The tables below fill this by position and every member has the same type, so reordering members
// would still compile but log the wrong texts. load_error and show_error end in a colon and a
// space because the error's message is appended to them.
struct GoogleAdMobController::FullScreenTexts {
    const char* load_error;
    const char* no_advert;
    const char* loaded;
    const char* opened;
    const char* closed;
    const char* impression;
    const char* clicked;
    const char* show_error;
    const char* paid;
};

// The texts as the game has always logged them, their spellings included.
const GoogleAdMobController::FullScreenTexts GoogleAdMobController::kInterstitialTexts{
    "Interstitial ad failed to load with error: ",
    "Interstitial ad failed to load.",
    "Interstitial ad loaded.",
    "Interstitial ad opening.",
    "Interstitial ad closed.",
    "Interstitial ad recorded an impression.",
    "Interstitial ad recorded a click.",
    "Interstitial ad failed to show with error: ",
    "Interstitial ad received a paid event.",
};
const GoogleAdMobController::FullScreenTexts GoogleAdMobController::kRewardedTexts{
    "Rewarded ad failed to load with error: ",
    "Rewarded ad failed to load.",
    "Rewarded ad loaded.",
    "Rewarded ad opening.",
    "Rewarded ad closed.",
    "Rewarded ad recorded an impression.",
    "Rewarded ad recorded a click.",
    "Rewarded ad failed to show with error: ",
    "Rewarded ad received a paid event.",
};
const GoogleAdMobController::FullScreenTexts GoogleAdMobController::kRewardedInterstitialTexts{
    "Rewarded intersitial ad failed to load with error: ",
    "Rewarded intersitial ad failed to load.",
    "Rewarded interstitial ad loaded.",
    "Rewarded intersitial ad opening.",
    "Rewarded intersitial ad closed.",
    "Rewarded intersitial ad recorded an impression.",
    "Rewarded intersitial ad recorded a click.",
    "Rewarded intersitial ad failed to show with error: ",
    "Rewarded intersitial ad received a paid event.",
};
// This table also identifies its format: subscribe compares addresses with it, so no other format
// may share it.
const GoogleAdMobController::FullScreenTexts GoogleAdMobController::kAppOpenTexts{
    "App open ad failed to load with error: ",
    "App open ad failed to load.",
    "App Open ad loaded. Please background the app and return.",
    "App open ad opened.",
    "App open ad closed.",
    "App open ad recorded an impression.",
    "App open ad recorded a click.",
    "App open ad failed to show with error: ",
    "App open ad received a paid event.",
};

// ---- registration and start-up ----

void GoogleAdMobController::on_create() {
    // Instance is already set when a second controller is created while the kept one lives on, for
    // example by loading a scene that contains one again.
    if (Instance) {
        // Switched off first, so the duplicate's scripts never reach their first frame and the
        // SDK is set up once.
        object().set_active(false);
        scene().destroy(object());
        return;
    }
    Instance = this;
    scene().keep_across_loads(object());
    // Ids are stored because this object outlives the scene that set the pointers. Later code goes
    // through live(), which looks the object up again each time.
    if (NativeAdCanvas) canvas_id_ = NativeAdCanvas->id();
    if (NativeAd) native_id_ = NativeAd->id();
    if (HouseAd) house_id_ = HouseAd->id();
}

void GoogleAdMobController::on_destroy() {
    // A duplicate turned away by on_create also ends up here, and must not clear the pointer to
    // the controller that stays.
    if (Instance == this) Instance = nullptr;
}

void GoogleAdMobController::on_first_frame() {
    // The native advert's canvas stays hidden until ShowNativeAdvance. This relies on on_create
    // having stored the id.
    set_active(canvas_id_, false);
    ads().set_raise_ad_events_on_main_thread(true);
    // The requests read the unit ids at the moment they are made, so the test ids have to be in
    // place before initialisation leads to LoadAds.
    TestAds();
    ads().set_ios_app_pause_on_background(true);
    platform::RequestConfiguration config;
    config.tag_for_child_directed_treatment = -1;
    // Both device ids are passed on whatever the test flag says; the flag only swaps the unit ids.
    config.test_device_ids = {"SIMULATOR", TestDeviceID};
    ads().set_request_configuration(config);
    ads().initialize(
        [this](const platform::InitializationStatus& status) { HandleInitCompleteAction(status); });
}

void GoogleAdMobController::TestAds() {
    if (!test) return;
    // Overwrites the ids set by the scene, in memory only. With test off they stay as configured.
    BannerID_Menu = BannerID_GamePlay = bannerID_Rect = kTestBanner;
    IntID = IntID_P = kTestInterstitial;
    RewardedID = kTestRewarded;
    RewardedIntID = kTestRewardedInterstitial;
    OpenAppID = kTestAppOpen;
    NativeAdanceID = kTestNative;
}

platform::AdRequest GoogleAdMobController::CreateAdRequest() const {
    // Every load in this file takes its request from here, so an option set here would reach all
    // formats.
    return platform::AdRequest{};
}

void GoogleAdMobController::HandleInitCompleteAction(const platform::InitializationStatus&) {
    // The work is queued for a frame update and not done inside the SDK's callback. The app-state
    // handler is added after LoadAds, so no state change is acted on before the first app-open
    // request has been made.
    ads().execute_in_update([this] {
        LoadAds();
        ads().app_state_changed().add([this](platform::AppState state) { OnAppStateChanged(state); });
    });
}

// The second interstitial, the rewarded interstitial and the rectangle banner are left out; each
// is first loaded through its own request or show method.
void GoogleAdMobController::LoadAds() {
    RequestBannerAd_GamePlay();
    Request_AdaptiveBannerAd_Menu();
    RequestAndLoadAppOpenAd();
    RequestAndLoadInterstitialAd();
    RequestAndLoadRewardedAd();
    RequestNativeAdvanceAd();
}

void GoogleAdMobController::PrintStatus(const std::string& message) {
    log().info(message);
}

// ---- full-screen formats ----

template <class Ad>
platform::LoadCallback<Ad> GoogleAdMobController::on_loaded(std::shared_ptr<Ad>& field,
                                                            const FullScreenTexts& texts) {
    // The callback holds references to the field and the table, so the field must be a member of
    // this controller and the table one of the static ones. An error and a missing advert are
    // logged with different texts, and in both cases the field keeps what it held before.
    return [this, &field, &texts](std::shared_ptr<Ad> ad, std::optional<AdError> error) {
        if (error) return PrintStatus(texts.load_error + error->message);
        if (!ad) return PrintStatus(texts.no_advert);
        PrintStatus(texts.loaded);
        // Assigning gives up the controller's share in the previous advert.
        field = ad;
        if constexpr (std::is_same_v<Ad, platform::AppOpenAd>)
            appOpenExpireTime = app().local_ticks() + APPOPEN_TIMEOUT;
        subscribe(*ad, texts);
    };
}

void GoogleAdMobController::subscribe(platform::FullScreenAd& ad, const FullScreenTexts& texts) {
    // The address of the table tells the format, which saves passing a separate flag.
    const bool app_open = &texts == &kAppOpenTexts;
    ad.on_opened.add([this, &texts] {
        PrintStatus(texts.opened);
        // Banners raise the opening and closed events too, so a listener cannot tell from the
        // event which format caused it.
        OnAdOpeningEvent.raise();
    });
    ad.on_closed.add([this, &texts, app_open] {
        PrintStatus(texts.closed);
        OnAdClosedEvent.raise();
        // Only the app-open advert asks for its successor when it closes.
        if (app_open) RequestAndLoadAppOpenAd();
    });
    ad.on_impression.add([this, &texts] { PrintStatus(texts.impression); });
    ad.on_clicked.add([this, &texts] { PrintStatus(texts.clicked); });
    // A failed show is only logged; no controller event is raised for it.
    ad.on_failed_to_show.add([this, &texts](const AdError& e) { PrintStatus(texts.show_error + e.message); });
    ad.on_paid.add([this, &texts](const AdValue& v) { PrintStatus(paid_line(texts.paid, v)); });
}

std::function<void(const platform::Reward&)> GoogleAdMobController::reward_callback(const char* text) {
    // text is kept as a bare pointer until the reward comes, so callers must pass a string that
    // lives on, such as a literal. The amount reaches only the log; what the player gets is
    // decided in RewardUser.
    return [this, text](const platform::Reward& reward) {
        PrintStatus(text + platform::format_number(reward.amount));
        RewardUser();
    };
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    // The field goes on pointing at the destroyed advert until a new load succeeds. A set pointer
    // therefore does not mean there is something to show, and ShowInterstitialAd asks can_show as
    // well.
    if (interstitialAd) interstitialAd->destroy();
    ads().load_interstitial(IntID, CreateAdRequest(), on_loaded(interstitialAd, kInterstitialTexts));
}

void GoogleAdMobController::RequestAndLoadInterstitialAd_P() {
    if (interstitialAd_P) interstitialAd_P->destroy();
    // Both interstitial slots use the same texts, so their log lines look alike.
    ads().load_interstitial(IntID_P, CreateAdRequest(), on_loaded(interstitialAd_P, kInterstitialTexts));
}

void GoogleAdMobController::RequestAndLoadRewardedAd() {
    // Nothing is destroyed first: the advert held now stays in the field until on_loaded puts its
    // successor there.
    ads().load_rewarded(RewardedID, CreateAdRequest(), on_loaded(rewardedAd, kRewardedTexts));
}

void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
    ads().load_rewarded_interstitial(RewardedIntID, CreateAdRequest(),
                                     on_loaded(rewardedInterstitialAd, kRewardedInterstitialTexts));
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->destroy();
}

void GoogleAdMobController::DestroyInterstitialAd_P() {
    if (interstitialAd_P) interstitialAd_P->destroy();
}

void GoogleAdMobController::ShowInterstitialAd() {
    if (interstitialAd && interstitialAd->can_show()) interstitialAd->show();
    // Scheduled whether or not anything was shown, so a call that finds no advert ready still
    // leads to a new request.
    invoke<&GoogleAdMobController::RequestAndLoadInterstitialAd>(kReloadDelay);
}

void GoogleAdMobController::ShowInterstitialAd_P() {
    // Read once before show, because can_show may answer differently afterwards and the message
    // below must describe the moment of the call.
    const bool ready = interstitialAd_P && interstitialAd_P->can_show();
    if (ready) interstitialAd_P->show();
    invoke<&GoogleAdMobController::RequestAndLoadInterstitialAd_P>(kReloadDelay);
    if (!ready) PrintStatus("Interstitial ad is not ready yet.");
}

// The rewarded formats hand whatever advert is held to the SDK without asking whether it can be
// shown: a spent one fails to show, and the failure handler logs it.
void GoogleAdMobController::ShowRewardedAd() {
    if (rewardedAd) rewardedAd->show(reward_callback("Rewarded ad granted a reward: "));
    invoke<&GoogleAdMobController::RequestAndLoadRewardedAd>(kReloadDelay);
}

void GoogleAdMobController::ShowRewardedInterstitialAd() {
    if (rewardedInterstitialAd)
        rewardedInterstitialAd->show(reward_callback("Rewarded interstitial granded a reward: "));
    invoke<&GoogleAdMobController::RequestAndLoadRewardedInterstitialAd>(kReloadDelay);
}

// Chosen by the active scene, not by who asked for the advert.
void GoogleAdMobController::RewardUser() {
    // In the Menu scene 20 goes to the stored coin balance. In any other scene the reward is left
    // to the death object, and without one nothing is granted.
    if (scene().active_name() == "Menu") {
        add_to_key(prefs(), keys::totalcoins, 20);
        return;
    }
    if (death::instance) death::instance->rewardedvideo();
}

// ---- banners ----

std::shared_ptr<platform::BannerView> GoogleAdMobController::request_banner(
    std::shared_ptr<platform::BannerView>& field, const std::string& unit_id, platform::AdSize size,
    bool hide) {
    // Each field gets one view. A repeated request returns the existing view and ignores the unit
    // id, size and hide arguments.
    if (field) return field;
    field = ads().create_banner_view(unit_id, size, BannerPosition);
    // The handlers are attached before load, so that no answer can come before they are listening.
    subscribe(*field);
    field->load(CreateAdRequest());
    if (hide) field->hide();
    return field;
}

void GoogleAdMobController::subscribe(platform::BannerView& view) {
    // The loaded and failed-to-load events are raised for banners only; full-screen adverts just
    // log those outcomes.
    view.on_loaded.add([this] {
        PrintStatus("Banner ad loaded.");
        OnAdLoadedEvent.raise();
    });
    view.on_failed_to_load.add([this](const AdError& e) {
        PrintStatus("Banner ad failed to load with error: " + e.message);
        OnAdFailedToLoadEvent.raise();
    });
    view.on_opened.add([this] {
        PrintStatus("Banner ad opening.");
        OnAdOpeningEvent.raise();
    });
    view.on_closed.add([this] {
        PrintStatus("Banner ad closed.");
        OnAdClosedEvent.raise();
    });
    view.on_paid.add(
        [this](const AdValue& v) { PrintStatus(paid_line("Banner ad received a paid event.", v)); });
}

void GoogleAdMobController::RequestBannerAd_GamePlay() {
    request_banner(bannerView, BannerID_GamePlay, platform::AdSize::banner(), true);
}

// The menu banner is not hidden: it shows itself once loaded, in menus and runs alike. Its size
// is the adaptive one for the screen's orientation now.
void GoogleAdMobController::Request_AdaptiveBannerAd_Menu() {
    // Equal sides count as landscape. A screen of 1080 by 1920 gives portrait, and one of 1920 by
    // 1080 gives landscape.
    const auto orientation = ui().screen_width() >= ui().screen_height()
                                 ? platform::ScreenOrientation::LandscapeLeft
                                 : platform::ScreenOrientation::Portrait;
    request_banner(Adaptive_BannerView, BannerID_Menu,
                   platform::AdSize::anchored_adaptive(platform::AdSize::kFullWidth, orientation), false);
}

void GoogleAdMobController::Request_RectBanner() {
    request_banner(Rect_BannerView, bannerID_Rect, platform::AdSize::medium_rectangle(), true);
}

void GoogleAdMobController::ShowBanner_GamePlay() {
    if (bannerView)
        bannerView->show();
    else
        RequestBannerAd_GamePlay();
}
void GoogleAdMobController::HideBanner_GamePlay() {
    if (bannerView) bannerView->hide();
}
void GoogleAdMobController::Show_AdaptiveBanner_Menu() {
    // With no view yet, the request alone is enough, since this banner is created without being
    // hidden.
    if (Adaptive_BannerView)
        Adaptive_BannerView->show();
    else
        Request_AdaptiveBannerAd_Menu();
}
void GoogleAdMobController::Hide_AdaptiveBanner_Menu() {
    if (Adaptive_BannerView) Adaptive_BannerView->hide();
}
void GoogleAdMobController::ShowBanner_Rect() {
    if (Rect_BannerView)
        Rect_BannerView->show();
    else
        Request_RectBanner();
}
void GoogleAdMobController::HideBanner_Rect() {
    if (Rect_BannerView) Rect_BannerView->hide();
}

// ---- the app-open advert ----

void GoogleAdMobController::RequestAndLoadAppOpenAd() {
    // The field is emptied as well as the advert destroyed, so IsAppOpenAdAvailable answers false
    // from here until the new advert has loaded.
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
    }
    ads().load_app_open(OpenAppID, _AppOpen_ScreenOrientation, CreateAdRequest(),
                        on_loaded(appOpenAd, kAppOpenTexts));
}

bool GoogleAdMobController::IsAppOpenAdAvailable() const {
    // The null test must come first, as can_show is called through the pointer. The deadline
    // itself counts as expired: an advert loaded at tick 1000 with a timeout of 400 passes at 1399
    // and fails at 1400.
    return appOpenAd && appOpenAd->can_show() && app().local_ticks() < appOpenExpireTime;
}

void GoogleAdMobController::ShowAppOpenAd() {
    // No reload is scheduled here, because the close handler set up in subscribe requests the next
    // advert.
    if (IsAppOpenAdAvailable()) appOpenAd->show();
}

// Whatever thread the notification comes on, it is acted on in the next frame update.
void GoogleAdMobController::OnAppStateChanged(platform::AppState state) {
    // state is captured by value, since the queued function runs after this call has returned.
    // Moving to the background does nothing.
    ads().execute_in_update([this, state] {
        if (state == platform::AppState::Foreground) ShowAppOpenAd();
    });
}

void GoogleAdMobController::DestroyAppOpenAd() {
    // Resetting the field along with the destroy makes a second call do nothing.
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
    }
}

void GoogleAdMobController::OpenAdInspector() {
    PrintStatus("Opening Ad inspector.");
    // The inspector reports through an optional error: an empty one means that it opened.
    ads().open_ad_inspector([this](std::optional<AdError> error) {
        if (error)
            PrintStatus("Ad inspector failed to open with error: " + error->message);
        else
            PrintStatus("Ad inspector opened successfully.");
    });
}

// ---- the native advert ----

SceneObject* GoogleAdMobController::live(std::uint32_t id) const {
    // An id of 0 means no object and is answered without a search. Other ids are looked up afresh,
    // so an object destroyed with its scene gives null and not a dangling pointer.
    return id ? scene().find_by_id(id) : nullptr;
}

void GoogleAdMobController::set_active(std::uint32_t id, bool active) const {
    // An object that no longer exists is skipped silently, so the native advert methods can be
    // called from any scene.
    if (SceneObject* o = live(id)) o->set_active(active);
}

void GoogleAdMobController::RequestNativeAdvanceAd() {
    // The loader is not kept: the SDK holds it until it has answered.
    auto loader = ads().create_native_ad_loader(NativeAdanceID);
    // Both handlers are added before load, so that neither answer can be missed.
    loader->on_native_ad_loaded.add(
        [this](std::shared_ptr<platform::NativeAd> ad) { HandleNativeAdLoaded(std::move(ad)); });
    loader->on_failed_to_load.add([this](const AdError& e) { HandleAdFailedToLoad(e); });
    loader->load(CreateAdRequest());
}

void GoogleAdMobController::HandleNativeAdLoaded(std::shared_ptr<platform::NativeAd> ad) {
    PrintStatus("Native ad loaded.");
    // Nothing in this file clears the flag again, and it stops ShowNativeAdvance from making
    // further requests.
    nativeAdLoaded = true;
    // Stored before the object is switched on, because an AdmobNative enabled by that switch reads
    // nativeAd from the controller.
    nativeAd = std::move(ad);
    set_active(native_id_, true);
    set_active(house_id_, false);
}

// A failed native load is silent and not retried; whatever was shown stays.
void GoogleAdMobController::HandleAdFailedToLoad(const AdError&) {}

void GoogleAdMobController::ShowNativeAdvance() {
    set_active(canvas_id_, true);
    // Once one native advert has come, it is shown for the rest of the process.
    if (nativeAdLoaded) return;
    // Until an advert has arrived the house object takes its place, and HandleNativeAdLoaded swaps
    // the two back. Each call made while waiting sends another request.
    set_active(native_id_, false);
    set_active(house_id_, true);
    RequestNativeAdvanceAd();
}

void GoogleAdMobController::HideNativeAdvance() {
    set_active(canvas_id_, false);
}

const platform::Bindings& GoogleAdMobController::bindings() {
    // HouseAd, NativeAd and NativeAdCanvas are turned into ids in on_create, so a scene has to set
    // them before then for them to count.
    static const platform::Bindings b =
        platform::BindingsOf<GoogleAdMobController>()
            .field("BannerID_Menu", &GoogleAdMobController::BannerID_Menu)
            .field("BannerID_GamePlay", &GoogleAdMobController::BannerID_GamePlay)
            .field("IntID", &GoogleAdMobController::IntID)
            .field("RewardedID", &GoogleAdMobController::RewardedID)
            .field("OpenAppID", &GoogleAdMobController::OpenAppID)
            .field("NativeAdanceID", &GoogleAdMobController::NativeAdanceID)
            .field("BannerPosition", &GoogleAdMobController::BannerPosition)
            .field("_AppOpen_ScreenOrientation", &GoogleAdMobController::_AppOpen_ScreenOrientation)
            .field("test", &GoogleAdMobController::test)
            .field("TestDeviceID", &GoogleAdMobController::TestDeviceID)
            .field("HouseAd", &GoogleAdMobController::HouseAd)
            .field("NativeAd", &GoogleAdMobController::NativeAd)
            .field("NativeAdCanvas", &GoogleAdMobController::NativeAdCanvas);
    return b;
}

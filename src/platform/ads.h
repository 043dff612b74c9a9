#pragma once
// The advertising SDK: initialisation, request configuration, the full-screen formats, banner
// views, native adverts, app-state notifications, the main-thread executor and the ad inspector.
// Adverts, banner views and loaders belong to the SDK; the game holds shared references only, so
// a reference may point at an advert that has been shown or destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class SceneObject;

// Handlers added in order and raised in that order. Raising copies the list, so a handler may add
// another without upsetting the walk.
template <class... Args>
class Event {
public:
    void add(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    void raise(Args... args) const {
        auto handlers = handlers_;
        for (auto& h : handlers) h(args...);
    }
    bool empty() const { return handlers_.empty(); }

private:
    std::vector<std::function<void(Args...)>> handlers_;
};

struct AdError {
    std::string message;
};
struct AdValue {
    std::string currency_code;
    std::int64_t value = 0;  // micros of the currency
};
struct Reward {
    std::string type;
    double amount = 0;
};
// A plain request: no keywords, extras or other options.
struct AdRequest {};

struct RequestConfiguration {
    // -1 unspecified, 0 not child-directed, 1 child-directed.
    int tag_for_child_directed_treatment = -1;
    std::vector<std::string> test_device_ids;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class AppState { Foreground, Background };

struct AdSize {
    static constexpr int kFullWidth = -1;
    int width = 320, height = 50;
    bool adaptive = false;  // anchored adaptive: the SDK settles the height for the width
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;

    static constexpr AdSize banner() { return {320, 50, false, ScreenOrientation::LandscapeLeft}; }
    static constexpr AdSize medium_rectangle() { return {300, 250, false, ScreenOrientation::LandscapeLeft}; }
    static constexpr AdSize anchored_adaptive(int width, ScreenOrientation orientation) {
        return {width, 0, true, orientation};
    }
};

// What every full-screen advert reports once shown.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    Event<> on_opened;
    Event<> on_closed;
    Event<> on_impression;
    Event<> on_clicked;
    Event<const AdError&> on_failed_to_show;
    Event<const AdValue&> on_paid;

    // No for an advert already shown, destroyed or expired.
    virtual bool can_show() const = 0;
    virtual void destroy() = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};
class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};
// The reward callback runs only when the advert was watched to its end.
class RewardedAd : public FullScreenAd {
public:
    virtual void show(std::function<void(const Reward&)> on_reward) = 0;
};
class RewardedInterstitialAd : public FullScreenAd {
public:
    virtual void show(std::function<void(const Reward&)> on_reward) = 0;
};

// One banner placement's view: it becomes visible once loaded unless it has been hidden.
class BannerView {
public:
    virtual ~BannerView() = default;
    Event<> on_loaded;
    Event<const AdError&> on_failed_to_load;
    Event<> on_opened;
    Event<> on_closed;
    Event<const AdValue&> on_paid;

    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
};

// A delivered native advert. Textures are picture names the SDK draws; registering a widget's
// object tells the SDK where that part of the advert is shown, for its click and impression
// tracking, and answers whether it took.
class NativeAd {
public:
    virtual ~NativeAd() = default;
    virtual std::string headline() const = 0;
    virtual std::string call_to_action() const = 0;
    virtual std::string advertiser() const = 0;
    virtual std::string icon_texture() const = 0;
    virtual std::string ad_choices_logo_texture() const = 0;
    virtual std::vector<std::string> image_textures() const = 0;

    virtual bool register_icon_image_object(SceneObject& object) = 0;
    virtual bool register_ad_choices_logo_object(SceneObject& object) = 0;
    virtual bool register_headline_text_object(SceneObject& object) = 0;
    virtual bool register_call_to_action_text_object(SceneObject& object) = 0;
    virtual bool register_advertiser_text_object(SceneObject& object) = 0;
    // How many of the objects were registered.
    virtual int register_image_objects(const std::vector<SceneObject*>& objects) = 0;
};

// Loads native adverts for one unit id; kept alive by the SDK until it has answered.
class AdLoader {
public:
    virtual ~AdLoader() = default;
    Event<std::shared_ptr<NativeAd>> on_native_ad_loaded;
    Event<const AdError&> on_failed_to_load;
    virtual void load(const AdRequest& request) = 0;
};

// The SDK's initialisation report; the game does not look inside.
struct InitializationStatus {
    std::vector<std::string> adapters_ready;
};

template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

class Advertising {
public:
    virtual ~Advertising() = default;

    // Ad events on the main thread (true) or where the SDK's own threads raise them (false).
    virtual void set_raise_ad_events_on_main_thread(bool on) = 0;
    // iOS only: pause the app while it is in the background.
    virtual void set_ios_app_pause_on_background(bool on) = 0;
    virtual void set_request_configuration(const RequestConfiguration& config) = 0;
    virtual void initialize(std::function<void(const InitializationStatus&)> on_complete) = 0;
    // Runs `action` on the main thread during the next frame update, also at game-time scale 0.
    virtual void execute_in_update(std::function<void()> action) = 0;
    // Foreground and background, as the app's window gains and loses the player.
    virtual Event<AppState>& app_state_changed() = 0;

    virtual void load_interstitial(const std::string& unit_id, const AdRequest& request,
                                   LoadCallback<InterstitialAd> done) = 0;
    virtual void load_rewarded(const std::string& unit_id, const AdRequest& request,
                               LoadCallback<RewardedAd> done) = 0;
    virtual void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                            LoadCallback<RewardedInterstitialAd> done) = 0;
    virtual void load_app_open(const std::string& unit_id, ScreenOrientation orientation,
                               const AdRequest& request, LoadCallback<AppOpenAd> done) = 0;
    virtual std::shared_ptr<BannerView> create_banner_view(const std::string& unit_id, AdSize size,
                                                           AdPosition position) = 0;
    // A loader configured for native adverts.
    virtual std::shared_ptr<AdLoader> create_native_ad_loader(const std::string& unit_id) = 0;

    // The callback gets an error, or none once the inspector has opened and closed.
    virtual void open_ad_inspector(std::function<void(std::optional<AdError>)> done) = 0;
};

}  // namespace platform

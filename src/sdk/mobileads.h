#pragma once
// The stand-in for the advertising SDK. It never touches a network: the ad network's published
// test unit ids fill with test creatives made here, any other unit id fails to load with an
// error, as a network that does not know it would. Loads answer after kLoadFrames frames; an
// advert on screen stays there until the player (or a scenario) watches, closes or clicks it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "sdk/dispatch.h"

namespace sdk {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen, Native };
// "rewardedinterstitial", as scenarios and dumps spell it.
const char* format_name(AdFormat format);
std::optional<AdFormat> format_from_name(std::string_view name);

// How the network answers the next loads of a format.
enum class Fill { Fill, NoFill, Error };

class MobileAds final : public platform::Advertising {
public:
    static constexpr int kInitFrames = 6;
    static constexpr int kLoadFrames = 30;
    static constexpr int kEventFrames = 1;
    static constexpr double kRewardedSeconds = 5;  // the test video's length, in the window

    explicit MobileAds(Dispatch& dispatch);
    ~MobileAds() override;

    // platform::Advertising
    void set_raise_ad_events_on_main_thread(bool on) override;
    void set_ios_app_pause_on_background(bool on) override;
    void set_request_configuration(const platform::RequestConfiguration& config) override;
    void initialize(std::function<void(const platform::InitializationStatus&)> on_complete) override;
    void execute_in_update(std::function<void()> action) override;
    platform::Event<platform::AppState>& app_state_changed() override { return app_state_; }
    void load_interstitial(const std::string& unit_id, const platform::AdRequest& request,
                           platform::LoadCallback<platform::InterstitialAd> done) override;
    void load_rewarded(const std::string& unit_id, const platform::AdRequest& request,
                       platform::LoadCallback<platform::RewardedAd> done) override;
    void load_rewarded_interstitial(const std::string& unit_id, const platform::AdRequest& request,
                                    platform::LoadCallback<platform::RewardedInterstitialAd> done) override;
    void load_app_open(const std::string& unit_id, platform::ScreenOrientation orientation,
                       const platform::AdRequest& request,
                       platform::LoadCallback<platform::AppOpenAd> done) override;
    std::shared_ptr<platform::BannerView> create_banner_view(const std::string& unit_id,
                                                             platform::AdSize size,
                                                             platform::AdPosition position) override;
    std::shared_ptr<platform::AdLoader> create_native_ad_loader(const std::string& unit_id) override;
    void open_ad_inspector(std::function<void(std::optional<platform::AdError>)> done) override;

    // Start of a frame, before the dispatch's own work: the executor's queued actions run.
    void run_executor();

    // What the player (or a scenario) does.
    void set_fill(AdFormat format, Fill fill);
    // The advert on screen plays to its end: the reward (rewarded formats), then closed.
    void watch();
    // The advert on screen is closed before its end: no reward.
    void close();
    // The player presses the advert's close button: a rewarded advert pays only once it has been
    // on screen for kRewardedSeconds.
    void close_button();
    // Start of a frame: the advert on screen has been watched for this much more unscaled time.
    void advance(double unscaled_seconds);
    void click();
    // The app's window went to the background or came back.
    void notify_app_state(platform::AppState state);

    // What a dump or the window shows.
    struct Load {
        AdFormat format;
        std::string unit_id;
    };
    std::vector<Load> take_loads();
    struct Showing {
        AdFormat format;
        bool rewarded;
        double seconds;  // on screen so far, unscaled
    };
    std::optional<Showing> showing() const;
    struct Banner {
        std::string unit_id;
        platform::AdSize size;
        platform::AdPosition position;
        bool loaded, hidden;
    };
    std::vector<Banner> banners() const;
    int initialize_calls() const { return initialize_calls_; }
    bool initialized() const { return initialized_; }
    bool main_thread_events() const { return main_thread_events_; }
    bool ios_pause_on_background() const { return ios_pause_; }
    const platform::RequestConfiguration& request_configuration() const { return request_config_; }

    // The stand-ins' own parts, shared by their adverts.
    class FullScreen;
    class BannerImpl;
    class LoaderImpl;
    struct Answer {
        bool fills;
        std::optional<platform::AdError> error;  // none with fills false: the network sent nothing
    };
    Answer answer(AdFormat format, const std::string& unit_id);
    // Ad events go where the main-thread switch says, after kEventFrames.
    void raise(std::function<void()> event, int frames = kEventFrames);
    void record_load(AdFormat format, const std::string& unit_id);
    bool claim_screen(const std::shared_ptr<FullScreen>& ad);
    void release_screen(const FullScreen* ad);

private:
    std::shared_ptr<FullScreen> on_screen() const;
    template <class Ad, class Impl>
    void load_full_screen(AdFormat format, const std::string& unit_id, platform::LoadCallback<Ad> done);

    Dispatch& dispatch_;
    mutable std::mutex mutex_;  // what a worker may touch: the executor, the loads, the screen
    std::vector<std::function<void()>> executor_;
    std::vector<Load> loads_;
    std::shared_ptr<FullScreen> on_screen_;
    std::vector<std::weak_ptr<BannerImpl>> banners_;
    std::map<AdFormat, Fill> fill_;
    platform::Event<platform::AppState> app_state_;
    platform::RequestConfiguration request_config_;
    bool main_thread_events_ = false;
    bool ios_pause_ = false;
    bool initialized_ = false;
    int initialize_calls_ = 0;
};

}  // namespace sdk

/*
 * Answers advertising calls from a fixed table of test units and hands the results back later
 * through the dispatch. A load is recorded and its outcome decided at the call; raise() then
 * queues the delivery for the main or a worker thread. A full-screen advert is built only at
 * delivery, and showing it claims a single screen slot shared by all formats, which watch(),
 * close() or close_button() give up through finish(). One non-recursive mutex guards the executor
 * queue, the loads, the banner list, the fill settings and that slot, and game callbacks run
 * outside it. Adverts and queued closures refer to MobileAds by plain reference or pointer, so it
 * has to outlive them.
 */
#include "sdk/mobileads.h"

#include <atomic>

#include "platform/scene.h"

namespace sdk {

using platform::AdError;

namespace {

struct FormatEntry {
    AdFormat format;
    const char* name;
    const char* test_unit_id;  // the ad network's published test unit for the format
};
// Each AdFormat needs a row here: entry(), both name conversions and the unit check in answer()
// all read this table.
constexpr FormatEntry kFormats[] = {
    {AdFormat::Banner, "banner", "ca-app-pub-3940256099942544/6300978111"},
    {AdFormat::Interstitial, "interstitial", "ca-app-pub-3940256099942544/1033173712"},
    {AdFormat::Rewarded, "rewarded", "ca-app-pub-3940256099942544/5224354917"},
    {AdFormat::RewardedInterstitial, "rewardedinterstitial", "ca-app-pub-3940256099942544/5354046379"},
    {AdFormat::AppOpen, "appopen", "ca-app-pub-3940256099942544/3419835294"},
    {AdFormat::Native, "native", "ca-app-pub-3940256099942544/2247696110"},
};

const FormatEntry& entry(AdFormat format) {
    for (const auto& e : kFormats)
        if (e.format == format) return e;
    // All six enumerators have a row, so this is reached only by a value outside them, which is
    // then treated as a banner.
    return kFormats[0];
}

// What a test creative pays per impression, in micros.
const platform::AdValue kTestPaid{"USD", 1200};
// Handed unchanged to the game's reward callback of both rewarded formats.
const platform::Reward kTestReward{"Reward", 10};

// The advert's texts and textures are constants. The register calls keep no reference to the
// object; they only answer whether it is active in the hierarchy at that moment.
class TestNativeAd final : public platform::NativeAd {
public:
    std::string headline() const override { return "Test ad: saddles for every rider"; }
    std::string call_to_action() const override { return "Install"; }
    std::string advertiser() const override { return "Test advertiser"; }
    std::string icon_texture() const override { return "testad_icon"; }
    std::string ad_choices_logo_texture() const override { return "adchoices"; }
    std::vector<std::string> image_textures() const override { return {"testad_image"}; }

    // A part of the advert can only be tracked where the player can see it.
    bool register_icon_image_object(platform::SceneObject& o) override { return o.active_in_hierarchy(); }
    bool register_ad_choices_logo_object(platform::SceneObject& o) override {
        return o.active_in_hierarchy();
    }
    bool register_headline_text_object(platform::SceneObject& o) override { return o.active_in_hierarchy(); }
    bool register_call_to_action_text_object(platform::SceneObject& o) override {
        return o.active_in_hierarchy();
    }
    bool register_advertiser_text_object(platform::SceneObject& o) override {
        return o.active_in_hierarchy();
    }
    // Counts the objects that are visible now and skips null entries: one visible, one null and
    // one inactive object give 1.
    int register_image_objects(const std::vector<platform::SceneObject*>& objects) override {
        int n = 0;
        for (auto* o : objects) n += o && o->active_in_hierarchy();
        return n;
    }
};

}  // namespace

const char* format_name(AdFormat format) {
    return entry(format).name;
}

// The match is exact and case-sensitive, so "Banner" gives nullopt while "banner" is found.
std::optional<AdFormat> format_from_name(std::string_view name) {
    for (const auto& e : kFormats)
        if (name == e.name) return e.format;
    return std::nullopt;
}

// ---- full-screen adverts ----

class MobileAds::FullScreen {
public:
    // `events` is the advert object itself, seen as the base that carries its events; the adverts
    // below pass *this.
    FullScreen(MobileAds& sdk, AdFormat format, platform::FullScreenAd& events)
        : sdk_(sdk), format_(format), events_(events) {}
    virtual ~FullScreen() = default;

    AdFormat format() const { return format_; }
    bool rewarded() const {
        return format_ == AdFormat::Rewarded || format_ == AdFormat::RewardedInterstitial;
    }
    // Looks at this advert alone. It can be true while another advert holds the screen, in which
    // case present() still fails.
    bool showable() const { return !shown_ && !destroyed_; }
    // Written and read on the main thread only, while the advert is on screen.
    double seconds_on_screen = 0;
    // Only sets the flag that blocks a later show; an advert already on screen keeps the slot
    // until finish().
    void mark_destroyed() { destroyed_ = true; }
    std::weak_ptr<FullScreen> self;

    // Refusals are reported through on_failed_to_show rather than to the caller. `self` must be
    // set before this runs, because the queued events hold the advert through it and so keep it
    // alive even if the game has dropped it.
    void present(std::function<void(const platform::Reward&)> on_reward) {
        auto me = self.lock();
        const char* why = destroyed_ ? "The ad has been destroyed."
                          : shown_   ? "The ad has already been shown."
                                     : nullptr;
        // The claim comes last because it takes the slot when it succeeds; a destroyed or already
        // shown advert must not occupy the screen.
        if (!why && !sdk_.claim_screen(me)) why = "Another full-screen ad is already showing.";
        if (why) {
            sdk_.raise([me, why] { me->events_.on_failed_to_show.raise(AdError{why}); });
            return;
        }
        // Set before the opened event is delivered, so a second show() in the meantime is already
        // refused. It is never cleared: an advert shows once.
        shown_ = true;
        on_reward_ = std::move(on_reward);
        sdk_.raise([me] {
            me->events_.on_opened.raise();
            me->events_.on_impression.raise();
            me->events_.on_paid.raise(kTestPaid);
        });
    }
    // Leaves the screen: watched to the end, the rewarded formats pay first.
    void finish(bool watched) {
        // The closure below needs its own strong reference, since releasing the slot drops the one
        // that kept the shown advert alive.
        auto me = self.lock();
        // The slot is freed at once, before the closed event runs, so a handler of on_closed can
        // show the next advert.
        sdk_.release_screen(this);
        sdk_.raise(
            [me, watched] {
                // Plain adverts pass an empty callback to present(), and a game may too, hence the
                // check before the call.
                if (watched && me->rewarded() && me->on_reward_) me->on_reward_(kTestReward);
                me->events_.on_closed.raise();
            },
            0);
    }
    void clicked() {
        auto me = self.lock();
        sdk_.raise([me] { me->events_.on_clicked.raise(); }, 0);
    }

private:
    MobileAds& sdk_;
    AdFormat format_;
    platform::FullScreenAd& events_;
    std::atomic<bool> shown_{false}, destroyed_{false};
    std::function<void(const platform::Reward&)> on_reward_;
};

namespace {

// For formats without a reward. Base comes first in the base list, so the event part is already
// constructed when FullScreen binds a reference to it.
template <class Base>
class PlainAd final : public Base, public MobileAds::FullScreen {
public:
    PlainAd(MobileAds& sdk, AdFormat format) : FullScreen(sdk, format, *this) {}
    bool can_show() const override { return showable(); }
    void destroy() override { mark_destroyed(); }
    void show() override { present({}); }
};

// Same arrangement as PlainAd, but show() takes the reward callback, which is kept until finish()
// decides whether to call it.
template <class Base>
class RewardingAd final : public Base, public MobileAds::FullScreen {
public:
    RewardingAd(MobileAds& sdk, AdFormat format) : FullScreen(sdk, format, *this) {}
    bool can_show() const override { return showable(); }
    void destroy() override { mark_destroyed(); }
    void show(std::function<void(const platform::Reward&)> on_reward) override {
        present(std::move(on_reward));
    }
};

}  // namespace

// ---- banners and native loaders ----

class MobileAds::BannerImpl final : public platform::BannerView,
                                    public std::enable_shared_from_this<BannerImpl> {
public:
    BannerImpl(MobileAds& sdk, std::string unit_id, platform::AdSize size, platform::AdPosition position)
        : sdk_(sdk), unit_id_(std::move(unit_id)), size_(size), position_(position) {}

    void load(const platform::AdRequest&) override {
        sdk_.record_load(AdFormat::Banner, unit_id_);
        // The outcome is fixed now, not at delivery: a set_fill() during the kLoadFrames wait
        // affects only later loads.
        auto answer = sdk_.answer(AdFormat::Banner, unit_id_);
        // Keeps the view alive until the answer arrives, even if the game has released it.
        auto me = shared_from_this();
        sdk_.raise(
            [me, answer] {
                if (answer.fills) {
                    me->loaded_ = true;
                    me->on_loaded.raise();
                } else {
                    // A no-fill answer carries no error, but this event needs one, so a text is
                    // supplied.
                    me->on_failed_to_load.raise(answer.error.value_or(AdError{"No fill."}));
                }
            },
            kLoadFrames);
    }
    void show() override { hidden_ = false; }
    void hide() override { hidden_ = true; }
    // Cannot be undone: even if a pending load later sets loaded_, state() keeps reporting the
    // banner as not loaded.
    void destroy() override {
        destroyed_ = true;
        hidden_ = true;
    }
    Banner state() const { return {unit_id_, size_, position_, loaded_ && !destroyed_, hidden_}; }

private:
    MobileAds& sdk_;
    std::string unit_id_;
    platform::AdSize size_;
    platform::AdPosition position_;
    std::atomic<bool> loaded_{false}, hidden_{false}, destroyed_{false};
};

class MobileAds::LoaderImpl final : public platform::AdLoader,
                                    public std::enable_shared_from_this<LoaderImpl> {
public:
    LoaderImpl(MobileAds& sdk, std::string unit_id) : sdk_(sdk), unit_id_(std::move(unit_id)) {}
    void load(const platform::AdRequest&) override {
        sdk_.record_load(AdFormat::Native, unit_id_);
        auto answer = sdk_.answer(AdFormat::Native, unit_id_);
        // The loader lives on in this answer although the game let go of it.
        auto me = shared_from_this();
        sdk_.raise(
            [me, answer] {
                if (answer.fills)
                    me->on_native_ad_loaded.raise(std::make_shared<TestNativeAd>());
                else
                    me->on_failed_to_load.raise(answer.error.value_or(AdError{"No fill."}));
            },
            kLoadFrames);
    }

private:
    MobileAds& sdk_;
    std::string unit_id_;
};

// ---- the SDK ----

MobileAds::MobileAds(Dispatch& dispatch) : dispatch_(dispatch) {}
MobileAds::~MobileAds() = default;

void MobileAds::set_raise_ad_events_on_main_thread(bool on) {
    main_thread_events_ = on;
}
void MobileAds::set_ios_app_pause_on_background(bool on) {
    ios_pause_ = on;
}
// Kept for request_configuration(); the answers to loads do not depend on it.
void MobileAds::set_request_configuration(const platform::RequestConfiguration& config) {
    request_config_ = config;
}

// The call is counted immediately, while initialized() turns true only when the delayed closure
// runs.
void MobileAds::initialize(std::function<void(const platform::InitializationStatus&)> on_complete) {
    ++initialize_calls_;
    raise(
        [this, on_complete = std::move(on_complete)] {
            // Set before the callback, so code inside it already sees initialized() as true.
            initialized_ = true;
            on_complete(platform::InitializationStatus{{"stand-in"}});
        },
        kInitFrames);
}

void MobileAds::execute_in_update(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    executor_.push_back(std::move(action));
}

// The queue is swapped out under the lock and run without it. An action may therefore call
// execute_in_update() without deadlocking, and what it adds waits for the next call.
void MobileAds::run_executor() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(mutex_);
        actions.swap(executor_);
    }
    for (auto& a : actions) a();
}

void MobileAds::raise(std::function<void()> event, int frames) {
    // The thread is chosen when the event is queued, so flipping the main-thread switch does not
    // move events already waiting.
    dispatch_.after(frames, main_thread_events_ ? Thread::Main : Thread::Worker, std::move(event));
}

void MobileAds::record_load(AdFormat format, const std::string& unit_id) {
    std::lock_guard lock(mutex_);
    loads_.push_back({format, unit_id});
}

// Hands over the list and leaves it empty, so each load is reported once.
std::vector<MobileAds::Load> MobileAds::take_loads() {
    std::lock_guard lock(mutex_);
    return std::exchange(loads_, {});
}

// Checks the unit id before the fill setting, so a wrong id fails even when the format is set to
// fill. For example, a rewarded load with the banner's test id gets the "another ad format" error.
// The result of NoFill has neither an advert nor an error.
MobileAds::Answer MobileAds::answer(AdFormat format, const std::string& unit_id) {
    if (unit_id.empty()) return {false, AdError{"The ad unit id is empty."}};
    if (unit_id != entry(format).test_unit_id) {
        for (const auto& e : kFormats)
            if (unit_id == e.test_unit_id)
                return {false, AdError{"The ad unit id " + unit_id + " is for another ad format."}};
        return {false, AdError{"The ad unit id " + unit_id +
                               " is not a test unit, and there is no network to ask."}};
    }
    std::lock_guard lock(mutex_);
    // A format never passed to set_fill() is inserted here with the enum's zero value, Fill::Fill,
    // so by default test units fill. The insertion also means this lookup needs the lock.
    switch (fill_[format]) {
        case Fill::Fill:
            return {true, std::nullopt};
        case Fill::NoFill:
            return {false, std::nullopt};
        case Fill::Error:
            // Leaves the switch for the network error below.
            break;
    }
    return {false, AdError{"Network error: the ad server could not be reached."}};
}

// Shared path of the four full-screen formats. Impl must derive from both Ad and FullScreen and be
// constructible from the SDK and the format.
template <class Ad, class Impl>
void MobileAds::load_full_screen(AdFormat format, const std::string& unit_id,
                                 platform::LoadCallback<Ad> done) {
    record_load(format, unit_id);
    auto a = answer(format, unit_id);
    raise(
        [this, format, a, done = std::move(done)] {
            // On failure the game gets a null advert; the error is empty too when the format is
            // set to NoFill, so callers must test the pointer.
            if (!a.fills) return done(nullptr, a.error);
            auto ad = std::make_shared<Impl>(*this, format);
            // Must precede done(): the game may show the advert from inside that callback, and
            // present() locks this pointer.
            ad->self = ad;
            done(ad, std::nullopt);
        },
        kLoadFrames);
}

// The request is ignored here and in the other load calls; only the unit id and the fill setting
// decide the answer.
void MobileAds::load_interstitial(const std::string& unit_id, const platform::AdRequest&,
                                  platform::LoadCallback<platform::InterstitialAd> done) {
    load_full_screen<platform::InterstitialAd, PlainAd<platform::InterstitialAd>>(AdFormat::Interstitial,
                                                                                  unit_id, std::move(done));
}
void MobileAds::load_rewarded(const std::string& unit_id, const platform::AdRequest&,
                              platform::LoadCallback<platform::RewardedAd> done) {
    load_full_screen<platform::RewardedAd, RewardingAd<platform::RewardedAd>>(AdFormat::Rewarded, unit_id,
                                                                              std::move(done));
}
void MobileAds::load_rewarded_interstitial(const std::string& unit_id, const platform::AdRequest&,
                                           platform::LoadCallback<platform::RewardedInterstitialAd> done) {
    load_full_screen<platform::RewardedInterstitialAd, RewardingAd<platform::RewardedInterstitialAd>>(
        AdFormat::RewardedInterstitial, unit_id, std::move(done));
}
void MobileAds::load_app_open(const std::string& unit_id, platform::ScreenOrientation,
                              const platform::AdRequest&, platform::LoadCallback<platform::AppOpenAd> done) {
    load_full_screen<platform::AppOpenAd, PlainAd<platform::AppOpenAd>>(AdFormat::AppOpen, unit_id,
                                                                        std::move(done));
}

std::shared_ptr<platform::BannerView> MobileAds::create_banner_view(const std::string& unit_id,
                                                                    platform::AdSize size,
                                                                    platform::AdPosition position) {
    auto view = std::make_shared<BannerImpl>(*this, unit_id, size, position);
    std::lock_guard lock(mutex_);
    // Stored as a weak pointer, so the list does not keep a view alive after the game drops it.
    banners_.push_back(view);
    return view;
}

std::vector<MobileAds::Banner> MobileAds::banners() const {
    std::lock_guard lock(mutex_);
    std::vector<Banner> out;
    // Views that no longer exist are skipped; destroyed ones still held by the game are listed as
    // hidden and not loaded.
    for (const auto& w : banners_)
        if (auto b = w.lock()) out.push_back(b->state());
    return out;
}

std::shared_ptr<platform::AdLoader> MobileAds::create_native_ad_loader(const std::string& unit_id) {
    return std::make_shared<LoaderImpl>(*this, unit_id);
}

void MobileAds::open_ad_inspector(std::function<void(std::optional<AdError>)> done) {
    raise([this, done = std::move(done)] {
        // Checked when the event runs, not when the inspector is asked for, so a request made
        // shortly before initialisation completes can still succeed.
        if (!initialized_)
            done(AdError{"The ad inspector needs the SDK to be initialised first."});
        else
            done(std::nullopt);
    });
}

// Holds a strong reference, so the advert lives while it is on screen even if the game lets go of
// it.
bool MobileAds::claim_screen(const std::shared_ptr<FullScreen>& ad) {
    std::lock_guard lock(mutex_);
    if (on_screen_) return false;
    on_screen_ = ad;
    return true;
}

void MobileAds::release_screen(const FullScreen* ad) {
    std::lock_guard lock(mutex_);
    // Clears the slot only if this advert holds it, so a late release cannot remove another one.
    if (on_screen_.get() == ad) on_screen_.reset();
}

std::optional<MobileAds::Showing> MobileAds::showing() const {
    auto ad = on_screen();
    if (!ad) return std::nullopt;
    return Showing{ad->format(), ad->rewarded(), ad->seconds_on_screen};
}

void MobileAds::set_fill(AdFormat format, Fill fill) {
    std::lock_guard lock(mutex_);
    fill_[format] = fill;
}

// Returns a copy so that callers act on the advert with the mutex unlocked; finish() locks it
// again in release_screen() and would otherwise deadlock.
std::shared_ptr<MobileAds::FullScreen> MobileAds::on_screen() const {
    std::lock_guard lock(mutex_);
    return on_screen_;
}

// Does nothing with an empty screen, so a second call after the advert has ended raises no second
// reward or close.
void MobileAds::watch() {
    if (auto ad = on_screen()) ad->finish(true);
}

void MobileAds::close() {
    if (auto ad = on_screen()) ad->finish(false);
}

void MobileAds::close_button() {
    // With kRewardedSeconds at 5, closing at 4.9 seconds pays nothing and closing at 5.0 pays.
    // Other formats go through the same test, but finish() ignores the result for them.
    if (auto ad = on_screen()) ad->finish(ad->seconds_on_screen >= kRewardedSeconds);
}

void MobileAds::advance(double unscaled_seconds) {
    // Starts from zero for each advert and needs no reset, because an advert is shown at most
    // once.
    if (auto ad = on_screen()) ad->seconds_on_screen += unscaled_seconds;
}

// The advert stays on screen afterwards, so it can be clicked again and still has to be closed.
void MobileAds::click() {
    if (auto ad = on_screen()) ad->clicked();
}

void MobileAds::notify_app_state(platform::AppState state) {
    // Uses a delay of zero frames but still passes through the dispatch, so handlers run on the
    // thread the main-thread switch selects and not inside this call.
    raise([this, state] { app_state_.raise(state); }, 0);
}

}  // namespace sdk

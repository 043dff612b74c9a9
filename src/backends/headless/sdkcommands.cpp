#include "backends/headless/sdkcommands.h"

#include <cmath>
#include <map>

#include "engine/json.h"
#include "platform/numbers.h"
#include "sdk/overlay.h"
#include "sdk/standins.h"

namespace headless {

namespace {

using Args = std::vector<std::string>;
using platform::ConsentStatus;
using platform::DependencyStatus;

template <class T>
using Names = std::map<std::string, T, std::less<>>;

const Names<sdk::Fill> kFills = {
    {"fill", sdk::Fill::Fill}, {"nofill", sdk::Fill::NoFill}, {"error", sdk::Fill::Error}};
// All three methods take nothing and return nothing, so one table of member pointers serves them
// and read_ad needs no branch for each word.
const Names<void (sdk::MobileAds::*)()> kScreenActions = {
    {"watch", &sdk::MobileAds::watch}, {"close", &sdk::MobileAds::close}, {"click", &sdk::MobileAds::click}};
const Names<platform::AppState> kAppStates = {{"background", platform::AppState::Background},
                                              {"foreground", platform::AppState::Foreground}};
// Used in both directions: read_consent goes from word to status, and status_name from status back
// to word for the dump. Each status therefore needs exactly one word.
const Names<ConsentStatus> kConsentStatuses = {{"required", ConsentStatus::Required},
                                               {"notrequired", ConsentStatus::NotRequired},
                                               {"obtained", ConsentStatus::Obtained},
                                               {"unknown", ConsentStatus::Unknown}};
const Names<sdk::ConsentSdk::Step> kConsentSteps = {{"update", sdk::ConsentSdk::Step::Update},
                                                    {"load", sdk::ConsentSdk::Step::Load},
                                                    {"show", sdk::ConsentSdk::Step::Show}};
const Names<DependencyStatus> kDependencyStatuses = {
    {"available", DependencyStatus::Available},
    {"disabled", DependencyStatus::UnavailableDisabled},
    {"invalid", DependencyStatus::UnavailableInvalid},
    {"missing", DependencyStatus::UnavailableMissing},
    {"permission", DependencyStatus::UnavailablePermission},
    {"updaterequired", DependencyStatus::UnavailableUpdateRequired},
    {"updating", DependencyStatus::UnavailableUpdating},
    {"other", DependencyStatus::UnavailableOther},
};

// Returns a pointer into the table, or nullptr for an unknown word. The readers copy the value out
// of it into their action.
template <class T>
const T* find(const Names<T>& names, const std::string& word) {
    auto it = names.find(word);
    return it == names.end() ? nullptr : &it->second;
}

// Searches by value, since the map is sorted by word. A status without a row is written as
// "unknown".
const char* status_name(ConsentStatus s) {
    for (const auto& [name, value] : kConsentStatuses)
        if (value == s) return name.c_str();
    return "unknown";
}

// The enum's value is the index, so the names must follow the order of AdPosition and cover all
// its values. Value 2, for instance, gives "top-left".
const char* position_name(platform::AdPosition p) {
    constexpr const char* kNames[] = {"top",         "bottom",       "top-left", "top-right",
                                      "bottom-left", "bottom-right", "center"};
    return kNames[static_cast<int>(p)];
}

}  // namespace

// The number of words picks the form: two set how a format's loads turn out, one acts on the
// advert on screen. Any other number ends in the usage text.
std::string read_ad(const Args& a, SdkAction& action) {
    constexpr const char* kUsage =
        "ad takes fill|nofill|error FORMAT (banner, interstitial, rewarded, rewardedinterstitial, appopen, "
        "native) "
        "or watch|close|click";
    if (a.size() == 2) {
        const sdk::Fill* fill = find(kFills, a[0]);
        auto format = sdk::format_from_name(a[1]);
        if (!fill || !format) return kUsage;
        // The arguments swap places on the way: "ad nofill banner" ends as set_fill with the
        // banner format first and NoFill second.
        action = [fill = *fill, format = *format](sdk::StandIns& s) { s.ads.set_fill(format, fill); };
        return {};
    }
    // The size is tested first, so `a[0]` is not touched when there are no words. A wrong count
    // and an unknown word both give nullptr and share one message.
    auto* act = a.size() == 1 ? find(kScreenActions, a[0]) : nullptr;
    if (!act) return kUsage;
    action = [act = *act](sdk::StandIns& s) { (s.ads.*act)(); };
    return {};
}

std::string read_app(const Args& a, SdkAction& action) {
    auto* state = a.size() == 1 ? find(kAppStates, a[0]) : nullptr;
    if (!state) return "app takes background|foreground";
    action = [state = *state](sdk::StandIns& s) { s.ads.notify_app_state(state); };
    return {};
}

std::string read_overlay(const Args& a, SdkAction& action) {
    double x = 0, y = 0;
    // parse_number alone is not enough here: infinities and NaN are refused separately, as neither
    // names a place on the canvas.
    if (a.size() != 2 || !platform::parse_number(a[0], x) || !platform::parse_number(a[1], y) ||
        !std::isfinite(x) || !std::isfinite(y))
        return "overlay takes X Y in canvas units";
    // The overlay is asked for when the action runs, not when the line is read, so the press meets
    // the overlay of that moment.
    action = [x = static_cast<float>(x), y = static_cast<float>(y)](sdk::StandIns& s) {
        sdk::overlay(s).press(x, y);
    };
    return {};
}

std::string read_consent(const Args& a, SdkAction& action) {
    constexpr const char* kUsage =
        "consent takes status required|notrequired|obtained|unknown, answer, dismiss or error "
        "update|load|show";
    if (a.size() == 1 && (a[0] == "answer" || a[0] == "dismiss")) {
        // The choice is kept as a bool because the action outlives the argument list it was read
        // from.
        const bool answer = a[0] == "answer";
        action = [answer](sdk::StandIns& s) { answer ? s.consent.answer() : s.consent.dismiss(); };
        return {};
    }
    if (a.size() != 2) return kUsage;
    if (a[0] == "status") {
        auto* status = find(kConsentStatuses, a[1]);
        if (!status) return kUsage;
        action = [status = *status](sdk::StandIns& s) { s.consent.override_status(status); };
        return {};
    }
    // A first word other than "error" gives nullptr just as an unknown step does, so both end in
    // the usage text.
    auto* step = a[0] == "error" ? find(kConsentSteps, a[1]) : nullptr;
    if (!step) return kUsage;
    action = [step = *step](sdk::StandIns& s) { s.consent.fail_next(step); };
    return {};
}

std::string read_deps(const Args& a, SdkAction& action) {
    auto* status = a.size() == 1 ? find(kDependencyStatuses, a[0]) : nullptr;
    if (!status)
        return "deps takes available|disabled|invalid|missing|permission|updaterequired|updating|other";
    action = [status = *status](sdk::StandIns& s) { s.services.set_status(status); };
    return {};
}

// Writes three keyed objects, so the caller must already have an object open in `j` and must close
// it afterwards.
void write_sdk_section(engine::JsonWriter& j, sdk::StandIns& sdks) {
    const auto& ads = sdks.ads;
    j.key("ads").begin_object();
    j.field("initialize_calls", static_cast<std::int64_t>(ads.initialize_calls()));
    j.field("initialized", ads.initialized()).field("main_thread_events", ads.main_thread_events());
    j.field("child_directed",
            static_cast<std::int64_t>(ads.request_configuration().tag_for_child_directed_treatment));
    j.key("test_devices").begin_array();
    for (const auto& id : ads.request_configuration().test_device_ids) j.value(id);
    j.end_array();
    // With no advert on screen the field is still written, as an empty string, so a dump has the
    // same keys either way.
    auto showing = ads.showing();
    j.field("showing", showing ? sdk::format_name(showing->format) : "");
    j.key("loads").begin_array();
    // Goes through `sdks.ads` rather than the const reference above, because the list is taken and
    // not just looked at: a load appears in one dump and is gone from the next.
    for (const auto& l : sdks.ads.take_loads())
        j.begin_object().field("format", sdk::format_name(l.format)).field("unit", l.unit_id).end_object();
    j.end_array();
    j.key("banners").begin_array();
    for (const auto& b : ads.banners()) {
        j.begin_object().field("unit", b.unit_id).field("position", position_name(b.position));
        j.field("width", static_cast<std::int64_t>(b.size.width))
            .field("height", static_cast<std::int64_t>(b.size.height));
        // `visible` is worked out here: a banner that is not hidden but has not loaded yet is
        // written as false.
        j.field("adaptive", b.size.adaptive)
            .field("loaded", b.loaded)
            .field("visible", b.loaded && !b.hidden);
        j.end_object();
    }
    j.end_array();
    j.end_object();

    j.key("consent").begin_object();
    j.field("status", status_name(sdks.consent.consent_status()));
    j.field("form_showing", sdks.consent.form_showing());
    j.field("forms_shown", static_cast<std::int64_t>(sdks.consent.forms_shown()));
    j.end_object();

    j.key("appservices")
        .begin_object()
        .field("checks", static_cast<std::int64_t>(sdks.services.checks()))
        .end_object();
}

}  // namespace headless

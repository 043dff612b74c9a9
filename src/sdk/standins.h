#pragma once
// The three SDK stand-ins a world runs with, and their shared clockwork. The world calls
// begin_frame before its scripts run and end_frame after the frame's last phase.

#include <filesystem>

#include "platform/log.h"
#include "sdk/appservicessdk.h"
#include "sdk/consentsdk.h"
#include "sdk/dispatch.h"
#include "sdk/mobileads.h"

namespace sdk {

struct StandInSettings {
    std::filesystem::path consent_file;  // empty: the consent answer lives in memory only
    bool region_requires_consent = false;
    platform::Log* log = nullptr;  // where the stand-ins say what went wrong with their files
};

class StandIns {
public:
    explicit StandIns(const StandInSettings& settings)
        : consent(dispatch, settings.consent_file, settings.region_requires_consent, settings.log) {}

    // The workers of the last frame are joined; the actions queued on the advertising executor
    // before this frame run, then the answers that are due (an action they queue waits a frame).
    void begin_frame(double unscaled_dt) {
        dispatch.join_worker();
        ads.advance(unscaled_dt);
        ads.run_executor();
        dispatch.begin_frame();
    }
    void end_frame() { dispatch.end_frame(); }
    // Nothing more is answered: for a world going away while its scripts still wait.
    void shutdown() { dispatch.shutdown(); }

    Dispatch dispatch;
    MobileAds ads{dispatch};
    ConsentSdk consent;
    AppServicesSdk services{dispatch};
};

}  // namespace sdk

#pragma once
// The three SDK stand-ins a world runs with, and their shared clockwork. The world calls
// begin_frame before its scripts run and end_frame after the frame's last phase.
// A full-screen advert is another activity, as on a phone: while one is on screen the app is
// suspended behind it and the world runs suspended frames (begin_suspended_frame, end_frame). The
// stand-ins' own clock runs on meanwhile: the advert plays, answers fall due after their frames,
// worker threads work; what is due on the main thread (ad events, the executor's actions) waits
// and comes, in order, on the first frame the app runs again.

#include <filesystem>

#include "engine/framehooks.h"
#include "platform/log.h"
#include "sdk/appservicessdk.h"
#include "sdk/consentsdk.h"
#include "sdk/dispatch.h"
#include "sdk/mobileads.h"

namespace sdk {

using StandInSettings = engine::StandInSettings;

class StandIns {
public:
    explicit StandIns(const StandInSettings& settings)
        : consent(dispatch, settings.consent_file, settings.region_requires_consent, settings.log) {}

    // The workers of the last frame are joined; the actions queued on the advertising executor
    // before this frame run, then the answers that are due (an action they queue waits a frame).
    void begin_frame() {
        dispatch.join_worker();
        ads.run_executor();
        dispatch.begin_frame();
    }
    // The advert on screen has been watched for unscaled_dt more seconds.
    void begin_suspended_frame(double unscaled_dt) {
        dispatch.join_worker();
        ads.advance(unscaled_dt);
        dispatch.begin_suspended_frame();
    }
    void end_frame() { dispatch.end_frame(); }

    // A full-screen advert is on screen: the app is suspended behind it.
    bool suspend_app() const { return ads.showing().has_value(); }
    // A full-screen advert or the consent form is in front of the game: the game gets no input,
    // and the player has left the ride as when the window loses focus. The consent form is a
    // dialog over the running app, not another activity: the app runs on behind it.
    bool cover_app() const { return suspend_app() || consent.form_showing(); }
    // Nothing more is answered: for a world going away while its scripts still wait.
    void shutdown() { dispatch.shutdown(); }

    Dispatch dispatch;
    MobileAds ads{dispatch};
    ConsentSdk consent;
    AppServicesSdk services{dispatch};
};

}  // namespace sdk

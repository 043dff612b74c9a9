#pragma once
// What runs beside the game and keeps step with the world's frames: the outside SDKs, as our
// stand-ins for them. The world calls them at fixed places in its frame (docs/frame.md) and asks
// them whether the game is suspended or covered; it knows them only through this promise.

#include <filesystem>
#include <memory>

#include "platform/ads.h"
#include "platform/appservices.h"
#include "platform/consent.h"
#include "platform/gameservices.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace engine {

class FrameHooks {
public:
    virtual ~FrameHooks() = default;

    // First in every frame, suspended or not: whatever the last frame's outside work did counts,
    // so the answer below is the same on every run.
    virtual void settle() = 0;
    // A full-screen advert is on screen: the app is suspended behind it and the frame is a
    // suspended one.
    virtual bool suspend_app() const = 0;
    // A full-screen advert or a dialog is in front of the game: the game gets no input, and the
    // player has left the ride as when the window loses focus.
    virtual bool cover_app() const = 0;
    // After the clock step, before any script runs.
    virtual void begin_frame() = 0;
    // First in the input phase: answers to requests of earlier frames.
    virtual void deliver_answers() = 0;
    // In place of the whole frame while suspended: unscaled_dt more seconds behind the advert.
    virtual void begin_suspended_frame(double unscaled_dt) = 0;
    // The frame's last phase, suspended or not.
    virtual void end_frame() = 0;
    // Nothing more is answered: for a world going away while its scripts still wait.
    virtual void shutdown() = 0;

    // The outside services the scripts reach through platform::Runtime.
    virtual platform::Advertising& ads() = 0;
    virtual platform::Consent& consent() = 0;
    virtual platform::AppServices& app_services() = 0;
    virtual platform::GameServices& game_services() = 0;
};

struct StandInSettings {
    std::filesystem::path consent_file;  // empty: the consent answer lives in memory only
    bool region_requires_consent = false;
    platform::Log* log = nullptr;  // where the stand-ins say what went wrong with their files
};

// The hooks every world runs with: the SDK stand-ins, with their screens built in `scene`. Made in
// sdk/, the one place the engine's build meets them.
std::unique_ptr<FrameHooks> make_stand_in_hooks(platform::Scene& scene, platform::Log& log,
                                                const StandInSettings& settings);

}  // namespace engine

#pragma once
// The SDK stand-ins as the hooks of a world's frame: the game-services client and the three
// stand-ins with their shared clockwork, stepped where the frame's phases place them.

#include "engine/framehooks.h"
#include "sdk/gameservicesclient.h"
#include "sdk/standins.h"

namespace engine {
class World;
}

namespace sdk {

class StandInHooks final : public engine::FrameHooks {
public:
    StandInHooks(platform::Scene& scene, platform::Log& log, const StandInSettings& settings)
        : client(scene, log), stand_ins(settings) {}

    void settle() override { stand_ins.dispatch.join_worker(); }
    bool suspend_app() const override { return stand_ins.suspend_app(); }
    bool cover_app() const override { return stand_ins.cover_app(); }
    void begin_frame() override { stand_ins.begin_frame(); }
    void deliver_answers() override { client.deliver(); }
    void begin_suspended_frame(double unscaled_dt) override { stand_ins.begin_suspended_frame(unscaled_dt); }
    void end_frame() override { stand_ins.end_frame(); }
    void shutdown() override { stand_ins.shutdown(); }

    platform::Advertising& ads() override { return stand_ins.ads; }
    platform::Consent& consent() override { return stand_ins.consent; }
    platform::AppServices& app_services() override { return stand_ins.services; }
    platform::GameServices& game_services() override { return client; }

    GameServicesClient client;
    StandIns stand_ins;
};

// The stand-ins a world runs with, for those who drive them from outside the game (backends,
// tests, the launcher).
StandIns& stand_ins(engine::World& world);
GameServicesClient& game_services_client(engine::World& world);

}  // namespace sdk

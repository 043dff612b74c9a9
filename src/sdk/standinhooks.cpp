#include "sdk/standinhooks.h"

#include "engine/world.h"

namespace engine {

std::unique_ptr<FrameHooks> make_stand_in_hooks(platform::Scene& scene, platform::Log& log,
                                                const StandInSettings& settings) {
    return std::make_unique<sdk::StandInHooks>(scene, log, settings);
}

}  // namespace engine

namespace sdk {

// Casting to a reference throws std::bad_cast when the world runs with other hooks.
StandIns& stand_ins(engine::World& world) {
    return dynamic_cast<StandInHooks&>(world.frame_hooks()).stand_ins;
}

GameServicesClient& game_services_client(engine::World& world) {
    return dynamic_cast<StandInHooks&>(world.frame_hooks()).client;
}

}  // namespace sdk

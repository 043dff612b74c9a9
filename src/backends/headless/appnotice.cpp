#include "backends/headless/appnotice.h"

#include "engine/world.h"
#include "sdk/standinhooks.h"

namespace headless {

void tell_app_state(engine::World& world, platform::AppState state) {
    if (auto* journal = world.journal())
        journal->command(state == platform::AppState::Background ? "app background" : "app foreground");
    sdk::stand_ins(world).ads.notify_app_state(state);
}

}  // namespace headless

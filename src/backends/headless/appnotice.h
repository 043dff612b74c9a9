#pragma once
// The player left the game or came back (the window lost or regained its focus, the page was
// hidden or shown): the advertising SDK hears it, and a recording hears it in a scenario's words
// ("app background", "app foreground"), so that a replay tells the SDK the same.

#include "platform/ads.h"

namespace engine {
class World;
}

namespace headless {

void tell_app_state(engine::World& world, platform::AppState state);

}  // namespace headless

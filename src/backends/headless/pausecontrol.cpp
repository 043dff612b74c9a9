/*
 * Walks the world's objects in their own order and clicks the first match, so at most one button
 * is pressed per call.
 */
#include "backends/headless/pausecontrol.h"

#include "engine/world.h"
#include "platform/ui.h"

namespace headless {

bool press_pause(engine::World& world) {
    for (auto* o : world.objects()) {
        if (!o->active_in_hierarchy()) continue;
        auto* b = o->get<platform::Button>();
        if (b && b->interactable && b->bound_to("clickonpause")) {
            b->click();
            return true;
        }
    }
    return false;
}

}  // namespace headless

// Cameras: the one drawn through is the active one enabled last.

#include "platform/render.h"

#include "engine/world.h"

namespace platform {

void Camera::on_hierarchy_active(bool active) {
    if (active) activation_ = object().world().render_state().next_activation();
}

}  // namespace platform

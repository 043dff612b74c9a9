/*
 * Turns a fixed local step by the local rotation, then adds it.
 */
#include "actors/envirnoment.h"

void envirnoment::on_frame() {
    platform::SceneObject& o = object();
    o.set_local_position(o.local_position() + o.local_rotation() * platform::Vec3{0, 0, -5});
}

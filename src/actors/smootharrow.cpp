#include "actors/smootharrow.h"

#include "platform/time.h"

using platform::Quat;

void smootharrow::on_first_frame() {
    targetindex = 0;
    if (!mytargets) mytargets = scene().find_with_tag("targets");
    children.clear();
    if (mytargets)
        for (const platform::SceneObject* c : mytargets->children()) children.push_back(c->id());
}

void smootharrow::on_after_frame() {
    const int last = static_cast<int>(children.size()) - 1;
    if (targetindex >= last) return;
    // One step a frame past a target that has gone; stepping onto the last one ends the turning
    // there and then, so it is never aimed at.
    if (!scene().find_by_id(children[targetindex]) && ++targetindex >= last) return;
    focus = scene().find_by_id(children[targetindex]);
    if (!focus) return;
    platform::SceneObject& o = object();
    const Quat facing = Quat::look_rotation(focus->position() - o.position(), {0, 1, 0});
    o.set_rotation(smooth ? Quat::slerp(o.rotation(), facing, time().delta() * damping) : facing);
}

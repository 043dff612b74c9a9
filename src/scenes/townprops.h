#pragma once
// What stands on the street of "Town": its props, each as its content file describes it.

#include "platform/scene.h"
#include "scenes/streetlayout.h"

namespace scenes {

// A pickup or obstacle of the street, a child of its segment at `at` (segment coordinates), as
// its content file describes it; coin places and enemy markers are the segment's lists, not props.
void build_prop(platform::SceneObject& segment, StreetItem::Kind kind, platform::Vec3 at);

}  // namespace scenes

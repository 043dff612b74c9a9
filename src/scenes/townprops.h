#pragma once
// What stands on the street of "Town" and the templates that are cloned onto it and from the bow.

#include <string_view>

#include "platform/scene.h"
#include "scenes/streetlayout.h"

namespace scenes {

// The enemy, cloned onto the segments' enemy markers; the coin, the arrow and the effects are
// template files.
const platform::Template& enemy_template();

// A pickup or obstacle of the street, a child of its segment at `at` (segment coordinates), as
// its content file describes it; coin places and enemy markers are the segment's lists, not props.
void build_prop(platform::SceneObject& segment, StreetItem::Kind kind, platform::Vec3 at);
// The templates made in code by name, for the scene file: "enemy"; nullptr for another name.
const platform::Template* town_template(std::string_view name);

}  // namespace scenes

#pragma once
// What stands on the street of "Town" and the templates that are cloned onto it and from the bow.

#include <string_view>

#include "platform/scene.h"
#include "scenes/streetlayout.h"

namespace scenes {

const platform::Template& coin_template();
const platform::Template& enemy_template();

// A pickup or obstacle of the street, a child of its segment at `at` (segment coordinates).
void build_prop(platform::SceneObject& segment, StreetItem::Kind kind, platform::Vec3 at);
// The templates by name, for the scene file: "coin", "enemy", "arrow" and "coinpickparticle";
// nullptr for another name.
const platform::Template* town_template(std::string_view name);

}  // namespace scenes

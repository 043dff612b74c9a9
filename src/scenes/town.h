#pragma once
// The gameplay scene "Town": the rider on an endless street of four track segments, as
// content/town.scene describes it, with the street its layout puts on them.

#include <optional>

#include "content/scenebuilder.h"
#include "scenes/advertising.h"
#include "scenes/streetlayout.h"

namespace platform {
class Runtime;
}

namespace scenes {

// Scene settings a test may change before the scene is built; a speed left empty is the file's.
struct TownSettings {
    StreetLayout street = town_street();
    std::optional<float> horsespeed, minSpeed, maxSpeed;
    AdSettings ads;
};

void build_town(platform::Runtime& runtime, const TownSettings& settings);
// The pieces content/town.scene leaves to code, laid out as `settings` say; they refer to
// `settings`, which outlives the build.
content::Pieces town_pieces(platform::Runtime& runtime, const TownSettings& settings);

}  // namespace scenes

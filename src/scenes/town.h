#pragma once
// The gameplay scene "Town": the rider on an endless street of four track segments.

#include "scenes/advertising.h"
#include "scenes/streetlayout.h"

namespace platform {
class Runtime;
}

namespace scenes {

// Scene settings a test may change before the scene is built.
struct TownSettings {
    StreetLayout street = town_street();
    float horsespeed = 5;
    float minSpeed = 0;
    float maxSpeed = 8;
    AdSettings ads;
};

void build_town(platform::Runtime& runtime, const TownSettings& settings);

}  // namespace scenes

#pragma once
// What lies ahead of the rider on the street of "Town": the obstacles, enemies and pickups in
// the next stretch, each with its lane and its distance, nearest first. The dumps' `ahead`
// section prints it; the player models of bench/ ride by it.

#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace app {

struct AheadItem {
    int lane;        // -1, 0, +1
    float distance;  // along the street from the rider, in units
    // "block", "lowblock", "enemy", "coin", "gem", "magnet", "boost" or "quad", the words of
    // content/town.street
    std::string_view kind;
};

// Everything within `range` units ahead (and a few units behind, still able to hit) of the rider
// of the scene now; empty when there is no rider.
std::vector<AheadItem> street_ahead(engine::World& world, float range = 200);

}  // namespace app

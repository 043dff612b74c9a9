#pragma once
// The street of "Town" as data (content/town.street): what stands on each of the four track
// segments, lane by lane. Distances are along the segment from its start (z); lanes are -1, 0, +1
// (x = -6, 0, +6).

#include <array>
#include <vector>

namespace scenes {

struct StreetItem {
    enum class Kind {
        Coins,  // a line of `count` coins, `spacing` apart
        Gem,
        Magnet,
        Boost,     // tagged "current"
        Quad,      // switched off for 2 s when met
        Block,     // a tall obstacle: change lane
        LowBlock,  // a low obstacle: change lane or jump it
        Enemy,     // an enemy marker
    };
    Kind kind;
    int lane;
    float z;
    int count = 1;
    float spacing = 6;
};

struct StreetLayout {
    float segment_length = 400;
    std::array<std::vector<StreetItem>, 4> segments;  // track segments 1 to 4
};

// The street the game ships with.
StreetLayout town_street();
// The same street with its coins only: nothing on it can stop the rider.
StreetLayout coins_only_street();

}  // namespace scenes

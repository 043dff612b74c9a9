#include "scenes/streetlayout.h"

namespace scenes {

namespace {

using K = StreetItem::Kind;

// Rows of obstacles stand at 90, 210, 290 and 370 units of every segment: at least 80 units
// apart, one second at the top speed of 80 units/s, also across the join to the next segment.
// No row closes all three lanes, so there is always a lane to steer into in time. The middle
// lane, where a run starts 6 units in, stays clear of obstacles and enemies up to the row at 210
// (more than 3 s of riding at the start speed), and that row stands in plain view from the
// start. Coin lines lead into the lane the next row leaves open; pickups sit where the rider
// would go anyway.
const std::array<std::vector<StreetItem>, 4> kTownSegments = {{
    {
        {K::Coins, 0, 30, 8},
        {K::Block, -1, 90},
        {K::Block, 1, 90},
        {K::Coins, 0, 100, 6},
        {K::Coins, -1, 150, 6},
        {K::Gem, 1, 190},
        {K::LowBlock, 0, 210},
        {K::Block, 1, 210},
        {K::Coins, 1, 240, 6},
        {K::Enemy, -1, 290},
        {K::Block, 0, 290},
        {K::Magnet, 1, 320},
        {K::Coins, 0, 320, 6},
        {K::Block, 1, 370},
        {K::LowBlock, -1, 370},
    },
    {
        {K::Coins, 0, 30, 10},
        {K::Block, -1, 90},
        {K::LowBlock, 1, 90},
        {K::Quad, 0, 130},
        {K::Coins, -1, 130, 10},
        {K::Block, 0, 210},
        {K::Block, 1, 210},
        {K::Coins, 1, 230, 8},
        {K::Enemy, 0, 290},
        {K::LowBlock, -1, 290},
        {K::Boost, 1, 320},
        {K::Coins, 0, 320, 8},
        {K::Block, 1, 370},
        {K::Block, -1, 370},
        {K::Gem, 0, 390},
    },
    {
        {K::Coins, 0, 30, 8},
        {K::Block, -1, 90},
        {K::LowBlock, 1, 90},
        {K::Coins, 0, 110, 6},
        {K::Coins, -1, 160, 8},
        {K::Enemy, 1, 210},
        {K::Block, 0, 210},
        {K::Magnet, -1, 240},
        {K::Coins, 0, 240, 8},
        {K::Block, -1, 290},
        {K::Block, 1, 290},
        {K::Coins, 0, 320, 6},
        {K::Quad, 1, 330},
        {K::Enemy, -1, 370},
        {K::LowBlock, 1, 370},
    },
    {
        {K::Coins, 0, 30, 12},
        {K::LowBlock, 1, 90},
        {K::Gem, -1, 150},
        {K::Coins, 1, 150, 8},
        {K::Enemy, 0, 210},
        {K::Block, -1, 210},
        {K::Coins, -1, 240, 8},
        {K::Boost, 0, 250},
        {K::Block, 1, 290},
        {K::Block, 0, 290},
        {K::Coins, 0, 320, 8},
        {K::Enemy, 1, 370},
        {K::Block, -1, 370},
    },
}};

}  // namespace

StreetLayout town_street() {
    StreetLayout s;
    s.segments = kTownSegments;
    return s;
}

StreetLayout coins_only_street() {
    StreetLayout s = town_street();
    for (auto& seg : s.segments) std::erase_if(seg, [](const StreetItem& i) { return i.kind != K::Coins; });
    return s;
}

}  // namespace scenes

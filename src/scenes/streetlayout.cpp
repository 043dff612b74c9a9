#include "scenes/streetlayout.h"

namespace scenes {

namespace {

using K = StreetItem::Kind;

// Rows of obstacles stand at least 80 units apart and never close all three lanes, so there is
// always a lane to steer into in time at the top speed (80 units/s). Coins run in the lanes that
// stay open; pickups sit where the rider would go anyway.
const std::array<std::vector<StreetItem>, 4> kTownSegments = {{
    {
        {K::Coins, 0, 30, 8},
        {K::Block, -1, 90},
        {K::Block, 1, 90},
        {K::Coins, 0, 100, 6},
        {K::LowBlock, 0, 170},
        {K::Coins, 1, 150, 6},
        {K::Gem, 1, 190},
        {K::Enemy, -1, 250},
        {K::Block, 0, 250},
        {K::Coins, 1, 240, 8},
        {K::Magnet, 1, 300},
        {K::Block, 1, 340},
        {K::LowBlock, -1, 340},
        {K::Coins, 0, 330, 8},
    },
    {
        {K::Coins, -1, 30, 10},
        {K::Block, 0, 80},
        {K::Block, 1, 80},
        {K::Quad, 0, 120},
        {K::Enemy, 0, 170},
        {K::Coins, 1, 150, 8},
        {K::LowBlock, -1, 230},
        {K::LowBlock, 0, 230},
        {K::Coins, 1, 220, 6},
        {K::Boost, 1, 260},
        {K::Block, 1, 320},
        {K::Block, -1, 320},
        {K::Coins, 0, 300, 10},
        {K::Gem, 0, 370},
    },
    {
        {K::Coins, 1, 30, 8},
        {K::Block, -1, 90},
        {K::LowBlock, 0, 90},
        {K::Coins, 1, 100, 6},
        {K::Enemy, 1, 180},
        {K::Block, 0, 180},
        {K::Coins, -1, 160, 8},
        {K::Magnet, -1, 220},
        {K::Block, -1, 270},
        {K::Block, 1, 270},
        {K::Coins, 0, 240, 10},
        {K::Quad, 1, 320},
        {K::Enemy, -1, 350},
        {K::LowBlock, 1, 350},
        {K::Coins, 0, 340, 6},
    },
    {
        {K::Coins, 0, 30, 12},
        {K::Block, 0, 110},
        {K::LowBlock, 1, 110},
        {K::Coins, -1, 100, 8},
        {K::Gem, -1, 150},
        {K::Enemy, 0, 190},
        {K::Block, -1, 190},
        {K::Coins, 1, 170, 8},
        {K::Boost, 0, 240},
        {K::Block, 1, 280},
        {K::Block, 0, 280},
        {K::Coins, -1, 260, 8},
        {K::Enemy, 1, 350},
        {K::Block, -1, 350},
        {K::Coins, 0, 340, 8},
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

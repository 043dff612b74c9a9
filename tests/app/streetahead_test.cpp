// The dumps' `ahead` section: what the street holds in front of the rider, as the player
// models read it.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "support/gamerun.h"

namespace {

using K = scenes::StreetItem::Kind;
using testing_support::run_game;
using testing_support::TempDir;

scenes::TownSettings street_of(const std::vector<scenes::StreetItem>& items) {
    scenes::TownSettings t;
    for (auto& seg : t.street.segments) seg = items;
    return t;
}

using Seen = std::tuple<int, double, std::string>;  // lane, distance, kind

std::vector<Seen> seen(const nlohmann::json& ahead) {
    std::vector<Seen> out;
    for (const auto& a : ahead)
        out.emplace_back(a["lane"].get<int>(), std::round(a["distance"].get<double>() * 10) / 10,
                         a["kind"].get<std::string>());
    return out;
}

TEST(StreetAhead, ListsWhatStandsAheadNearestFirstWithItsLaneAndKindOnlyWhenAsked) {
    TempDir dir;
    // Far items lie past the 200 units the section looks at; the rider starts 6 units into its
    // segment, so every distance is the item's place less 6.
    auto town = street_of({{K::Enemy, 1, 100},
                           {K::Block, 0, 60},
                           {K::LowBlock, -1, 60},
                           {K::Coins, 1, 30, 2},
                           {K::Gem, 0, 120},
                           {K::Magnet, -1, 150},
                           {K::Boost, 1, 150},
                           {K::Quad, 0, 180},
                           {K::Block, 0, 300}});
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "3", "--dump-at", "3", "--dump-ahead"}, {},
                      town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<Seen> expected = {
        {1, 24, "coin"}, {1, 30, "coin"},     {0, 54, "block"},  {-1, 54, "lowblock"}, {1, 94, "enemy"},
        {0, 114, "gem"}, {-1, 144, "magnet"}, {1, 144, "boost"}, {0, 174, "quad"},
    };
    EXPECT_EQ(seen(r.at(3)["ahead"]), expected);

    auto plain = run_game(dir.path() / "prefs2.sqlite3", {"--seconds", "3", "--dump-at", "3"}, {}, town);
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_FALSE(plain.at(3).contains("ahead"));
}

TEST(StreetAhead, ADeadEnemyAndATakenPickupAreNoLongerAhead) {
    TempDir dir;
    // The rider rides the middle lane into the gem; the enemy there is shot down from afar.
    auto town = street_of({{K::Gem, 0, 40}, {K::Enemy, 0, 150}});
    auto r = run_game(dir.path() / "prefs.sqlite3",
                      {"--seconds", "5", "--dump-at", "3", "--dump-at", "5", "--dump-ahead"},
                      "3.3 swipe down\n", town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(3)["ahead"].size(), 2u);
    EXPECT_TRUE(r.at(5)["ahead"].empty()) << r.at(5)["ahead"];
}

}  // namespace

// What "Town" shows and plays beside its rules: the two horse looks and the horse's sounds, which
// come from its animation events.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/horselooks.h"
#include "engine/facilities.h"
#include "engine/sqliteprefsstore.h"
#include "support/gamerun.h"

namespace {

using testing_support::run_game;
using testing_support::TempDir;

// The clips the horse's own source played, in order, between two clock times.
std::vector<std::string> horse_sounds(const testing_support::GameRun& r, double from, double to) {
    std::vector<std::string> clips;
    for (const auto& d : r.dumps)
        if (d["t"].get<double>() > from && d["t"].get<double>() <= to)
            for (const auto& s : d["sounds"])
                if (s["source"] == "horse") clips.push_back(s["clip"]);
    return clips;
}

TEST(TownLooks, TheRagdollWearsTheShopsHorseAndTheHorseInPlayTheArcherEntry) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    {
        engine::LogSink log(nullptr);
        engine::SqlitePrefsStore store(prefs, &log);
        store.set_int("horseselected", 2);
        store.set_int("ARCHER", 0);
    }
    auto r = run_game(prefs, {"--seconds", "0.2", "--dump-at", "0.1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0.1)["looks"]["ragdoll"], kShopHorseLooks[2].name);
    EXPECT_EQ(r.at(0.1)["looks"]["horse"], kArcherLooks[0].main_texture->name);
}

TEST(TownSounds, TheGallopBeatsFourHoovesAStrideAtItsPaceAndTheJumpAndTheFallAreHeard) {
    TempDir dir;
    // A barrier in the middle lane at the far end of every segment: a gallop and a jump first.
    scenes::TownSettings town = testing_support::quiet_town();
    for (auto& seg : town.street.segments) seg.push_back({scenes::StreetItem::Kind::Block, 0, 390});
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "14"},
                      testing_support::dumps_every(1.0 / 60, 0, 14) + "5 swipe up\n", town);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    // Before "GO!" the horse stands: no hoof beats.
    EXPECT_TRUE(horse_sounds(r, 0, 2.9).empty());
    // A stride of the gallop clip is 0.6 s, played at twice the "horse" float: four beats a
    // stride, in order.
    const double pace = 2 * r.at(4)["animators"]["horse"]["horse"].get<double>();
    const auto gallop = horse_sounds(r, 3.2, 4.9);
    EXPECT_NEAR(static_cast<double>(gallop.size()), 1.7 / 0.6 * 4 * pace, 1.0);
    for (std::size_t i = 1; i < gallop.size(); ++i) {
        const int before = gallop[i - 1].back() - '1', now = gallop[i].back() - '1';
        EXPECT_EQ(now, (before + 1) % 4) << i;
    }
    const auto jump = horse_sounds(r, 4.9, 5.1);
    EXPECT_EQ(std::count(jump.begin(), jump.end(), "horsejump"), 1);
    const auto all = horse_sounds(r, 0, 14);
    EXPECT_EQ(std::count(all.begin(), all.end(), "horsewinning"), 1);  // the whinny as it goes down
    EXPECT_EQ(std::count(all.begin(), all.end(), "horseturn"), 0);     // turns are the rider's to play
}

}  // namespace

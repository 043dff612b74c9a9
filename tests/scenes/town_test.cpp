// Whole runs of "Town" through the headless runner: death and the final panel, revive, the coin
// meter's payout, the autopilot's ten minutes, and a street that can always be ridden through.

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "scenes/streetlayout.h"
#include "support/gamerun.h"
#include "support/paramname.h"

namespace {

using testing_support::dumps_every;
using K = scenes::StreetItem::Kind;
using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;

bool is_active(const nlohmann::json& dump, const std::string& name) {
    for (const auto& n : dump["active"])
        if (n == name) return true;
    return false;
}

// Every segment carries the same items.
scenes::TownSettings street_of(const std::vector<scenes::StreetItem>& items) {
    scenes::TownSettings t;
    for (auto& seg : t.street.segments) seg = items;
    return t;
}

// The first dump at or after `from` in which `name` is active, or nullptr.
const nlohmann::json* first_active(const GameRun& r, const std::string& name, double from = 0) {
    for (const auto& d : r.dumps)
        if (d["t"].get<double>() >= from && is_active(d, name)) return &d;
    return nullptr;
}

TEST(Town, GivingUpRunsTheDeathSequenceOnceAndShowsTheFinalPanelFiveSecondsLater) {
    TempDir dir;
    // A barrier across the middle lane: the rider, riding straight, meets it.
    auto town = street_of({{K::Block, 0, 60}});
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "20"}, dumps_every(1.0 / 60, 3, 14), town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto* dead = first_active(r, "deathpanel");
    ASSERT_NE(dead, nullptr);
    EXPECT_TRUE((*dead)["run"]["boostt"].get<bool>());
    EXPECT_EQ((*dead)["animators"]["man"]["death"], 1);
    EXPECT_FALSE(is_active(*dead, "gameplay"));

    // Give up once the panel has slid in and paused the game under it.
    const double shown = (*dead)["t"].get<double>() + 1;
    std::ostringstream script;
    script << std::setprecision(12) << shown << " click giveup\n"
           << dumps_every(1.0 / 60, shown - 1, shown + 6);
    auto end =
        run_game(dir.path() / "prefs2.sqlite3", {"--seconds", std::to_string(shown + 7)}, script.str(), town);
    ASSERT_EQ(end.exit_code, 0) << end.err;
    EXPECT_EQ(end.at(shown - 0.5)["timescale"], 0);  // showbanner paused the game
    const auto& after = end.at(shown + 0.05);
    EXPECT_EQ(after["timescale"], 1);
    EXPECT_TRUE(after["run"]["scorepause"].get<bool>());
    EXPECT_FALSE(after["run"]["bound"].get<bool>());  // the rider took it and ran the sequence
    EXPECT_TRUE(is_active(after, "deathcam"));
    EXPECT_FALSE(is_active(after, "gameplaycamera"));
    EXPECT_FALSE(is_active(after, "deathpanel"));
    EXPECT_EQ(after["run"]["speed"], 0);

    const auto* final_panel = first_active(end, "finaldeath");
    ASSERT_NE(final_panel, nullptr);
    EXPECT_NEAR((*final_panel)["t"].get<double>() - shown, 5, 0.05);
    const auto& f = *final_panel;
    const int score = f["run"]["score"];
    EXPECT_EQ(f["labels"]["distance"], std::to_string(score));
    EXPECT_EQ(f["labels"]["coins"], std::to_string(f["prefs"].value("totalcoins", 0)));
    EXPECT_EQ(f["prefs"]["heighestscore"], score);
    EXPECT_EQ(f["labels"]["highestdistance"], std::to_string(score));
    int here_we_go = 0;
    for (const auto& line : end.log_lines()) here_we_go += line == "here we go";
    EXPECT_EQ(here_we_go, 1);
}

TEST(Town, GemReviveRunsOnAtThreeAndAHalfUnderTheShield) {
    TempDir dir;
    auto town = street_of({{K::Block, 0, 60}});
    town.minSpeed = 0;
    // Crash at about 4 s; revive with a gem as soon as the panel shows.
    std::string script = "4.5 click gemrevive\n" + dumps_every(1.0 / 60, 4.4, 8.5);
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "9"}, script, town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& revived = r.at(4.5);
    EXPECT_EQ(revived["prefs"]["totalgems"], 2);
    EXPECT_EQ(revived["run"]["speed"], 3.5);
    EXPECT_TRUE(revived["run"]["boostt"].get<bool>());
    EXPECT_TRUE(is_active(revived, "sheildparticle"));
    EXPECT_TRUE(is_active(revived, "gameplay"));
    // "sheildtime" is 0: protected for 3 s, then the shield goes.
    EXPECT_TRUE(r.at(7.45)["run"]["boostt"].get<bool>());
    EXPECT_FALSE(r.at(7.55)["run"]["boostt"].get<bool>());
    EXPECT_FALSE(is_active(r.at(7.55), "sheildparticle"));
}

// The rider meets a boost and a barrier together: the boost starts under the death panel, and
// its end, after the revive, must not leave the rider standing in the street with no panel.
TEST(Town, ABoostMetAsTheRiderCrashesEndsAfterTheReviveWithTheRiderStillRiding) {
    TempDir dir;
    auto town = street_of({{K::Boost, 0, 60}, {K::Block, 0, 60}});
    town.minSpeed = 0;
    std::string script = "5.5 click gemrevive\n" + dumps_every(0.5, 3, 14);
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "14.5"}, script, town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& dead = r.at(5);
    ASSERT_TRUE(is_active(dead, "deathpanel"));
    ASSERT_TRUE(is_active(dead, "boostparticel")) << "the boost has started under the panel";
    EXPECT_EQ(r.at(5.5)["run"]["speed"], 3.5);
    const auto& later = r.at(13.5);
    EXPECT_FALSE(is_active(later, "boostparticel"));
    EXPECT_FALSE(is_active(later, "deathpanel"));
    EXPECT_EQ(later["run"]["speed"], 3.5);
    EXPECT_GT(r.at(14)["player"]["z"].get<double>(), later["player"]["z"].get<double>() + 10);
}

TEST(Town, ABoostAtTopSpeedStaysAtTheMaximumOnTheGround) {
    TempDir dir;
    auto town = street_of({{K::Boost, 0, 60}});
    town.horsespeed = 8;
    // The rider reaches the boost at about 3.9 s; it starts 0.5 s later and lasts 3 s.
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "8"}, dumps_every(1.0 / 60, 3.5, 8), town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The +5 shows for the rest of the frame the boost starts in; the next grounded frame clamps it.
    bool boosted = false, above = false;
    for (const auto& d : r.dumps) {
        const bool over = d["run"]["speed"].get<double>() > 8;
        EXPECT_FALSE(over && above) << "above the maximum for two frames at t = " << d["t"];
        above = over;
        boosted = boosted || (d["run"]["boostt"].get<bool>() && is_active(d, "boostparticel"));
    }
    EXPECT_TRUE(boosted);
}

TEST(Town, TheFiftySecondCoinStartsAPayoutThatGoesOnWhilePaused) {
    TempDir dir;
    // 52 coins in the middle lane, then nothing: fill 1.0199996 after 51, the 52nd starts the payout.
    auto town = street_of({{K::Coins, 0, 30, 52, 1.5f}});
    std::string script = dumps_every(1.0 / 60, 3, 6) + "6 click pausebutton\n" + dumps_every(0.5, 6.5, 16);
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "16"}, script, town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const nlohmann::json* started = nullptr;
    for (const auto& d : r.dumps)
        if (d["run"]["coinboost"].get<bool>()) {
            started = &d;
            break;
        }
    ASSERT_NE(started, nullptr);
    EXPECT_EQ((*started)["prefs"]["totalcoins"], 52);
    EXPECT_FLOAT_EQ((*started)["run"]["fillamount"].get<float>(), 1.0199996f);
    EXPECT_TRUE(is_active(r.at(6.5), "pausepanel"));
    // Paid by rendered frames, paused or not: 52 more coins, one every 8th frame, then it stops.
    const auto& done = r.at(16);
    EXPECT_EQ(done["prefs"]["totalcoins"], 104);
    EXPECT_FALSE(done["run"]["coinboost"].get<bool>());
    EXPECT_FALSE(is_active(done, "coinboost"));
    EXPECT_LE(done["run"]["fillamount"].get<double>(), 0);
}

TEST(Town, TheAutopilotRidesTenMinutesAndEndsInTheFinalPanel) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "600", "--autopilot", "--give-up-at", "560",
                                                     "--dump-at", "300", "--dump-at", "600"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& mid = r.at(300);
    EXPECT_GT(mid["run"]["score"].get<int>(), 1000);
    const auto& end = r.at(600);
    ASSERT_TRUE(is_active(end, "finaldeath")) << end["labels"];
    const int score = end["run"]["score"];
    EXPECT_EQ(end["labels"]["distance"], std::to_string(score));
    // The coins label is the balance when the run ended; a coin-meter payout may still add to it.
    const int shown = std::stoi(end["labels"]["coins"].get<std::string>());
    const int saved = end["prefs"]["totalcoins"];
    EXPECT_LE(shown, saved);
    EXPECT_LE(saved - shown, 52);
    EXPECT_EQ(end["labels"]["highestdistance"], std::to_string(end["prefs"]["heighestscore"].get<int>()));
    EXPECT_EQ(end["prefs"]["heighestscore"], score);
    EXPECT_GT(end["counts"].value("blood", 0), 0);  // it shot enemies on the way
}

// Each segment of the shipped street, alone, at the slowest speed (after a revive) and the
// fastest: the autopilot gets through twice without a crash.
class PassableSegment : public testing::TestWithParam<std::tuple<int, float>> {};

TEST_P(PassableSegment, TheAutopilotRidesThroughWithoutACrash) {
    const auto [segment, speed] = GetParam();
    auto town = street_of(scenes::town_street().segments[segment]);
    town.horsespeed = town.minSpeed = town.maxSpeed = speed;
    const double seconds = 3.5 + 2.5 * town.street.segment_length / (10 * speed);
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3",
                      {"--seconds", std::to_string(seconds), "--autopilot", "--give-up-at", "100000"},
                      dumps_every(0.25, 0, seconds), town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const auto& d : r.dumps) ASSERT_FALSE(is_active(d, "deathpanel")) << "crashed at t = " << d["t"];
    EXPECT_GT(r.dumps.back()["player"]["z"].get<double>(), 2 * town.street.segment_length);
}

INSTANTIATE_TEST_SUITE_P(EverySegmentAtBothEnds, PassableSegment,
                         testing::Combine(testing::Values(0, 1, 2, 3), testing::Values(3.5f, 8.0f)),
                         [](const testing::TestParamInfo<std::tuple<int, float>>& info) {
                             return "segment_" + std::to_string(std::get<0>(info.param) + 1) + "_speed_" +
                                    testing_support::name_part(std::get<1>(info.param));
                         });

TEST(Town, AMagnetRunningWhenTheRunIsRestartedEndsWithIt) {
    TempDir dir;
    // The magnet is taken at about 4.2 s and would run 6 s; the run restarts at 5.5 s.
    auto town = street_of({{K::Magnet, 0, 60}, {K::Coins, 4, 50, 3, 20}});
    auto r = run_game(
        dir.path() / "prefs.sqlite3", {"--seconds", "12"},
        "5 dump\n5 click pausebutton\n5.5 click restartbutton\n5.6 ad close\n" + dumps_every(0.5, 6, 12),
        town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(r.at(5)["run"]["magnet"].get<bool>());
    const auto* next_run = first_active(r, "CountDownText", 6);
    ASSERT_NE(next_run, nullptr);
    // Through the next run's countdown, before its rider can reach a magnet of its own.
    const double from = (*next_run)["t"], to = from + 3;
    for (const auto& d : r.dumps)
        EXPECT_FALSE(d["t"] >= from && d["t"] <= to && d["run"]["magnet"].get<bool>()) << "t = " << d["t"];
}

// A first-time player who touches nothing, from each start segment: the rider rides more than 3 s
// before it meets anything, and what stops it is the first obstacle or enemy of the middle lane,
// in view (its segment laid out, within the run camera's 400 units) for 1.5 s or more before.
struct FairStartCase {
    int seed;
    int segment;  // 0 to 3
};

class FairStart : public testing::TestWithParam<FairStartCase> {};

TEST_P(FairStart, ARiderLeftAloneRidesThreeSecondsAndSeesWhatStopsIt) {
    const auto [seed, segment] = GetParam();
    const auto street = scenes::town_street();
    const float start_z = static_cast<float>(segment) * street.segment_length;
    float hazard_z = 1e9f;
    for (const auto& item : street.segments[segment])
        if (item.lane == 0 && (item.kind == K::Block || item.kind == K::LowBlock || item.kind == K::Enemy))
            hazard_z = std::min(hazard_z, start_z + item.z);

    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seed", std::to_string(seed), "--seconds", "12"},
                      dumps_every(1.0 / 60, 3, 12));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(static_cast<int>(r.dumps.front()["player"]["z"].get<double>() / street.segment_length),
              segment);
    const double spawn_z = r.dumps.front()["player"]["z"];
    const nlohmann::json *riding = nullptr, *crash = nullptr;
    for (const auto& d : r.dumps) {
        if (!riding && d["player"]["z"].get<double>() > spawn_z) riding = &d;
        if (riding && d["run"]["speed"] == 0) {
            crash = &d;
            break;
        }
    }
    ASSERT_NE(riding, nullptr);
    ASSERT_NE(crash, nullptr) << "the rider left alone never met anything";
    const double rode = (*crash)["t"].get<double>() - (*riding)["t"].get<double>();
    EXPECT_GE(rode, 3.0);
    const double crash_z = (*crash)["player"]["z"];
    EXPECT_NEAR(crash_z, hazard_z, 4.0) << "stopped by something before the middle lane's first hazard";

    const auto& before = r.at((*crash)["t"].get<double>() - 1.5);
    const char* names[] = {"trackone", "tracktwo", "trackthree", "track4"};
    ASSERT_TRUE(before["rider"]["segments"].contains(names[segment])) << "its segment was not laid out";
    const double camera_z = before["player"]["z"].get<double>() - 15;
    EXPECT_LT(hazard_z - camera_z, 400.0);
}

INSTANTIATE_TEST_SUITE_P(EachStartSegment, FairStart,
                         testing::Values(FairStartCase{3, 0}, FairStartCase{1, 1}, FairStartCase{7, 2},
                                         FairStartCase{2, 3}),
                         [](const testing::TestParamInfo<FairStartCase>& info) {
                             return "segment_" + std::to_string(info.param.segment + 1);
                         });

}  // namespace

// The rider as a player sees it: lanes and their refusals, jumps, shots, the speed model and the
// endless street.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>

#include "scenes/streetlayout.h"
#include "support/gamerun.h"

namespace {

using testing_support::dump_every_frame;
using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;

GameRun ride(const std::string& scenario, double seconds,
             const scenes::TownSettings& town = testing_support::quiet_town(), int seed = 1) {
    TempDir dir;
    return run_game(dir.path() / "prefs.sqlite3",
                    {"--seed", std::to_string(seed), "--seconds", std::to_string(seconds)}, scenario, town);
}

int turn_sounds(const nlohmann::json& dump) {
    int n = 0;
    for (const auto& s : dump["sounds"]) n += s["clip"] == "horseturn" && s["source"] == "horsesound";
    return n;
}

TEST(Rider, ThreeLeftSwipesFromTheMiddleMoveOnceAndAreRefusedTwice) {
    auto r = ride(
        "3.9 dump\n4 swipe left\n4.8 dump\n" + dump_every_frame(4.9, 5.6) + "5 swipe left\n5.4 swipe left\n",
        6);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& moved = r.at(4.8);
    EXPECT_EQ(moved["rider"]["lane"], -1);
    EXPECT_EQ(moved["rider"]["xaxis"], -6);
    EXPECT_NEAR(moved["player"]["x"].get<double>(), -6, 0.05);
    EXPECT_EQ(turn_sounds(moved), 1);
    int shaking_frames = 0, sounds = 0;
    for (const auto& d : r.dumps) {
        if (d["t"].get<double>() < 4.85) continue;
        EXPECT_EQ(d["rider"]["lane"], -1);
        EXPECT_EQ(d["rider"]["xaxis"], -6);
        EXPECT_NEAR(d["player"]["x"].get<double>(), -6, 0.05);
        shaking_frames += d["rider"]["shake"].get<bool>();
        sounds += turn_sounds(d);
    }
    // Each refusal plays the turn sound and shakes the camera for 0.2 s (12 frames).
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(shaking_frames, 24);
}

TEST(Rider, RawTouchesAreRecognisedAsSwipes) {
    // 200 px to the left is a swipe; 40 px is a tap and changes nothing.
    auto r = ride(
        "4 touch begin 960 540\n4.1 touch move 860 540\n4.2 touch end 760 540\n4.5 dump\n"
        "5 touch begin 960 540\n5.1 touch end 920 540\n5.5 dump\n",
        6);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(4.5)["rider"]["lane"], -1);
    EXPECT_EQ(r.at(5.5)["rider"]["lane"], -1);
}

TEST(Rider, SwipesWaitWhileThePausePanelShows) {
    auto r = ride(
        "5 click pausebutton\n5.5 swipe left\n5.6 dump\n6 click resumebutton\n6.5 swipe left\n6.6 dump\n", 7);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.at(5.6)["run"]["paused"].get<bool>());
    EXPECT_EQ(r.at(5.6)["rider"]["lane"], 0);
    EXPECT_FALSE(r.at(6.6)["run"]["paused"].get<bool>());
    EXPECT_EQ(r.at(6.6)["rider"]["lane"], -1);
}

TEST(Rider, RightFromTheLeftLaneLeavesTheArchersRightFlagClear) {
    auto r = ride("4 swipe left\n5 swipe right\n5.1 dump\n6 swipe right\n6.1 dump\n6.4 dump\n", 7);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(5.1)["rider"]["lane"], 0);
    EXPECT_EQ(r.at(5.1)["animators"]["man"]["right"], 0);
    EXPECT_EQ(r.at(6.1)["rider"]["lane"], 1);
    EXPECT_EQ(r.at(6.1)["animators"]["man"]["right"], 1);
    EXPECT_EQ(r.at(6.4)["animators"]["man"]["right"], 0);  // turned back after 0.25 s
}

// Scene values the speed model cannot use: one set-up error each, then a run that goes on without
// a division by zero or an inverted clamp.
TEST(Rider, ImpossibleSpeedSettingsAreReportedOnceAndRideSafely) {
    struct Case {
        float horsespeed, minSpeed, maxSpeed;
        const char* error;
        double gallop;  // the horse's "horse" float on the ground
        double speed;
    };
    const Case cases[] = {
        {0, 0, 8, "horsecontroller: horsespeed is 0; it must be above 0", 0, 0},
        // Raised to minSpeed on the ground, then 0.5 more for the start segment's trigger.
        {-2, 1, 8, "horsecontroller: horsespeed is -2; it must be above 0", 0, 1.5},
        {5, 9, 8, "horsecontroller: minSpeed 9 is above maxSpeed 8", 0.8, 8},
    };
    for (const auto& c : cases) {
        auto town = testing_support::quiet_town();
        town.horsespeed = c.horsespeed;
        town.minSpeed = c.minSpeed;
        town.maxSpeed = c.maxSpeed;
        auto r = ride("4 dump\n5 dump\n", 5, town);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        int errors = 0;
        for (const auto& d : r.dumps)
            for (const auto& l : d["log"]) errors += l["level"] == "error" && l["text"] == c.error;
        EXPECT_EQ(errors, 1) << c.error << "\n" << r.err;
        EXPECT_DOUBLE_EQ(r.at(5)["animators"]["horse"]["horse"].get<double>(), c.gallop) << c.error;
        EXPECT_DOUBLE_EQ(r.at(5)["run"]["speed"].get<double>(), c.speed) << c.error;
    }
}

// Seconds from `from` until the rider is grounded again after leaving the ground.
double airtime(const GameRun& r, double from) {
    double left = -1;
    for (const auto& d : r.dumps) {
        double t = d["t"];
        if (t < from) continue;
        bool grounded = d["rider"]["grounded"];
        if (!grounded && left < 0) left = t;
        if (grounded && left >= 0) return t - left;
    }
    return -1;
}

TEST(Rider, SwipeUpLiftsOffOnceAndTheUpKeyOnlyAnimates) {
    auto r = ride(
        "5 swipe up\n5.2 swipe up\n7 key up\n" + dump_every_frame(4.9, 6) + dump_every_frame(6.9, 7.8), 8);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    double air = airtime(r, 4.9);
    EXPECT_NEAR(air, 0.5, 0.05);  // the second swipe, in the air, did not lift off again
    double top = 0;
    for (const auto& d : r.dumps) top = std::max(top, d["player"]["y"].get<double>());
    EXPECT_NEAR(top, 0.625, 0.05);  // 5 units/s up against 20 units/s²
    EXPECT_EQ(r.at(5.25)["animators"]["man"]["jump"], 1);
    for (const auto& d : r.dumps)
        if (d["t"].get<double>() > 6.9) {
            EXPECT_TRUE(d["rider"]["grounded"].get<bool>()) << d["t"];
        }
    EXPECT_EQ(r.at(7.1)["animators"]["man"]["jump"], 1);
    EXPECT_EQ(r.at(7.1)["animators"]["horse"]["jump"], 1);
}

TEST(Rider, ShotDuringTheShootingClipIsIgnored) {
    auto r = ride("5 swipe down\n5.05 dump\n5.6 swipe down\n5.65 dump\n6.5 dump\n", 7);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(5.05)["animators"]["man"]["shoot"], 1);
    EXPECT_EQ(r.at(5.65)["animators"]["man"]["state"], "idleHorseBowShoot");
    EXPECT_EQ(r.at(5.65)["animators"]["man"]["shoot"], 0);  // the second shot did not start
    EXPECT_EQ(r.at(6.5)["animators"]["man"]["state"], "idleHorseBow");
}

TEST(Rider, RecyclesRaiseSpeedByHalfUpToTheMaximum) {
    std::ostringstream s;
    s << "3.2 dump\n";  // the rider has started at horsespeed and not yet met its first trigger
    // Six segments' length at 55 to 75 units/s: about a minute and a half.
    for (int i = 0; i <= 240; ++i) s << i * 0.5 << " dump\n";
    auto r = ride(s.str(), 120);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<double> seen;
    for (const auto& d : r.dumps) {
        double v = d["run"]["speed"];
        EXPECT_LE(v, 8);
        if (d["t"].get<double>() >= 3.2 && (seen.empty() || seen.back() != v)) seen.push_back(v);
    }
    // horsespeed 5, maxSpeed 8: six recycles reach 8, later ones add nothing on the ground.
    EXPECT_EQ(seen, (std::vector<double>{5, 5.5, 6, 6.5, 7, 7.5, 8}));
}

// Ten minutes on each start segment with random lane changes and jumps: {seed, start segment}.
class EndlessStreet : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EndlessStreet, TenMinutesStayOnTheGroundAndRecycleInOrder) {
    const auto [seed, start] = GetParam();
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::ostringstream s;
    s << std::setprecision(12);
    const char* moves[] = {"left", "right", "up", "left", "right"};
    for (double t = 4; t < 600; t += 0.35 + (rng() % 100) / 100.0)
        s << t << " swipe " << moves[rng() % 5] << "\n";
    for (int i = 0; i <= 600 * 4; ++i) s << i * 0.25 << " dump\n";
    auto r = ride(s.str(), 600, testing_support::quiet_town(), seed);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const double length = scenes::town_street().segment_length;
    ASSERT_EQ(static_cast<int>(r.dumps.front()["player"]["z"].get<double>() / length) + 1, start);

    const char* names[] = {"trackone", "tracktwo", "trackthree", "track4"};
    std::map<std::string, double> last_z;
    std::vector<int> moved;
    int last_coins = -1;
    double last_rider_z = -1;
    for (const auto& d : r.dumps) {
        const double y = d["player"]["y"];
        ASSERT_GE(y, -0.01) << "fell through at t = " << d["t"];
        ASSERT_LE(y, 0.7) << "t = " << d["t"];
        const double x = d["rider"]["xaxis"];
        ASSERT_TRUE(x == -6 || x == 0 || x == 6) << x;
        ASSERT_GE(d["player"]["z"].get<double>(), last_rider_z);
        last_rider_z = d["player"]["z"];
        // The rider always has an active segment under it.
        bool under = false;
        for (auto& [name, z] : d["rider"]["segments"].items())
            under =
                under || (last_rider_z >= z.get<double>() - 1e-3 && last_rider_z < z.get<double>() + length);
        ASSERT_TRUE(under) << "no ground at t = " << d["t"];
        for (int i = 0; i < 4; ++i) {
            const auto& segs = d["rider"]["segments"];
            if (!segs.contains(names[i])) continue;
            double z = segs[names[i]];
            if (last_z.count(names[i]) && z != last_z[names[i]]) moved.push_back(i + 1);
            last_z[names[i]] = z;
        }
        // Every recycle populates one segment: three coins more, never more at once.
        int coins = d["counts"].value("coin", 0);
        if (last_coins >= 0) {
            ASSERT_TRUE(coins == last_coins || coins == last_coins + 3) << coins << " " << last_coins;
        }
        last_coins = coins;
    }
    // At least 40 % of what ten minutes at the top speed would recycle.
    ASSERT_GT(moved.size(), static_cast<std::size_t>(0.4 * 600 * 80 / length));
    for (std::size_t i = 1; i < moved.size(); ++i)
        EXPECT_EQ(moved[i], moved[i - 1] % 4 + 1) << "recycle " << i;
}

INSTANTIATE_TEST_SUITE_P(EachStartSegment, EndlessStreet,
                         testing::Values(std::pair{3, 1}, std::pair{1, 2}, std::pair{7, 3}, std::pair{2, 4}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return "from_segment_" + std::to_string(info.param.second);
                         });

}  // namespace

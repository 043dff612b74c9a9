// The run flow as a player sees it: countdown, score, pause, first-run defaults, the start
// segment, restart and the sound buttons.

#include <gtest/gtest.h>

#include <iomanip>
#include <map>
#include <sstream>

#include "engine/facilities.h"
#include "engine/sqliteprefsstore.h"
#include "scenes/streetlayout.h"
#include "support/gamerun.h"

namespace {

using testing_support::dump_every_frame;
using testing_support::TempDir;

// The run flow on a street that cannot end the run.
testing_support::GameRun run_game(const std::filesystem::path& prefs, std::vector<std::string> args,
                                  const std::string& scenario = {}) {
    return testing_support::run_game(prefs, std::move(args), scenario, testing_support::quiet_town());
}

bool shows(const nlohmann::json& dump, const std::string& label) {
    return dump["labels"].contains(label);
}

bool is_active(const nlohmann::json& dump, const std::string& name) {
    for (const auto& n : dump["active"])
        if (n == name) return true;
    return false;
}

// "<t> dump" for every frame from `from` to `to` seconds at 60 frames per second.
TEST(RunFlow, CountdownShowsThreeTwoOneGoThenHides) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3",
                      {"--seconds", "4.5", "--dump-at", "0", "--dump-at", "0.98", "--dump-at", "1",
                       "--dump-at", "2", "--dump-at", "3", "--dump-at", "3.98", "--dump-at", "4"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0)["labels"]["CountDownText"], "3");
    EXPECT_EQ(r.at(0.98)["labels"]["CountDownText"], "3");
    EXPECT_EQ(r.at(1)["labels"]["CountDownText"], "2");
    EXPECT_EQ(r.at(2)["labels"]["CountDownText"], "1");
    EXPECT_EQ(r.at(3)["labels"]["CountDownText"], "GO!");
    EXPECT_EQ(r.at(3.98)["labels"]["CountDownText"], "GO!");
    EXPECT_FALSE(shows(r.at(4), "CountDownText"));
    // The run starts at "GO!": the run camera and controls come on, the first tick counts 1.
    EXPECT_FALSE(is_active(r.at(2), "gameplay"));
    EXPECT_TRUE(is_active(r.at(3), "gameplay"));
    EXPECT_TRUE(is_active(r.at(3), "gameplaycamera"));
    EXPECT_FALSE(is_active(r.at(3), "mainmenucamera"));
    EXPECT_EQ(r.at(3)["run"]["score"], 1);
}

TEST(RunFlow, ScoreClimbsTenPerSecondAndFreezesWhilePaused) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3",
                      {"--seconds", "12", "--dump-at", "4", "--dump-at", "5", "--dump-at", "6", "--dump-at",
                       "8", "--dump-at", "9.5", "--dump-at", "10.5"},
                      "6 click pausebutton\n9 click resumebutton\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto score = [&](double t) { return r.at(t)["run"]["score"].get<int>(); };
    EXPECT_EQ(score(5) - score(4), 10);
    EXPECT_EQ(r.at(5)["labels"]["scoretext"], std::to_string(score(5) - 1));  // the label lags a tick
    // Paused from 6 to 9: the score stands, the panel shows, the controls hide.
    EXPECT_EQ(score(8), score(6));
    EXPECT_EQ(r.at(8)["timescale"], 0);
    EXPECT_TRUE(is_active(r.at(8), "pausepanel"));
    EXPECT_FALSE(is_active(r.at(8), "gameplay"));
    EXPECT_EQ(r.at(9.5)["timescale"], 1);
    EXPECT_EQ(score(10.5) - score(9.5), 10);
}

TEST(RunFlow, PauseDuringTheCountdownFreezesIt) {
    TempDir dir;
    auto r = run_game(
        dir.path() / "prefs.sqlite3",
        {"--seconds", "7", "--dump-at", "4", "--dump-at", "5.4", "--dump-at", "5.6", "--dump-at", "6.6"},
        "1.5 click countdownpause\n5 click resumebutton\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(4)["labels"]["CountDownText"], "2");
    EXPECT_TRUE(is_active(r.at(4), "pausepanel"));
    // 1.5 s of countdown had passed; it goes on from there.
    EXPECT_EQ(r.at(5.4)["labels"]["CountDownText"], "2");
    EXPECT_EQ(r.at(5.6)["labels"]["CountDownText"], "1");
    EXPECT_EQ(r.at(6.6)["labels"]["CountDownText"], "GO!");
}

TEST(RunFlow, FirstRunDefaultsAreWrittenOnceOnly) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    auto first = run_game(prefs, {"--seconds", "3.5", "--dump-at", "0.1", "--dump-at", "3.5"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const nlohmann::json expected = {{"magnetduration", 0}, {"boosttime", 0},   {"sheildtime", 0},
                                     {"isttime", 2},        {"totalgems", 3},   {"arrowbought", 0},
                                     {"bowbought", 0},      {"horsebought", 0}, {"arrowselected", 0},
                                     {"bowselected", 0},    {"showcap", 0}};
    EXPECT_EQ(first.at(0.1)["prefs"], expected);
    EXPECT_EQ(first.at(3.5)["labels"]["totalgems"], "3");

    // The next launch finds "isttime" and writes nothing: a balance changed in between stays.
    {
        engine::LogSink log(nullptr);
        engine::SqlitePrefsStore store(prefs, &log);
        store.set_int("totalgems", 1);
        store.set_int("magnetduration", 2);
    }
    auto second = run_game(prefs, {"--seconds", "0.1", "--dump-at", "0.1"});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.at(0.1)["prefs"]["totalgems"], 1);
    EXPECT_EQ(second.at(0.1)["prefs"]["magnetduration"], 2);
}

TEST(RunFlow, EachStartSegmentIsEquallyLikelyAndOnlyItIsPopulated) {
    TempDir dir;
    const auto street = scenes::town_street();
    std::map<int, int> chosen;
    for (int seed = 1; seed <= 400; ++seed) {
        // The shipped street: its segments carry different numbers of coins and enemies.
        auto r =
            testing_support::run_game(dir.path() / "prefs.sqlite3",
                                      {"--seed", std::to_string(seed), "--seconds", "0", "--dump-at", "0"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const auto& d = r.at(0);
        int segment = static_cast<int>(d["player"]["z"].get<double>() / street.segment_length);
        ASSERT_GE(segment, 0);
        ASSERT_LT(segment, 4);
        ++chosen[segment];
        int coins = 0, enemies = 0;
        for (const auto& item : street.segments[segment]) {
            if (item.kind == scenes::StreetItem::Kind::Coins) coins += item.count;
            if (item.kind == scenes::StreetItem::Kind::Enemy) ++enemies;
        }
        EXPECT_EQ(d["counts"].value("coin", 0), coins) << "seed " << seed;
        EXPECT_EQ(d["counts"].value("enemy", 0), enemies) << "seed " << seed;
    }
    for (int s = 0; s < 4; ++s) {
        EXPECT_GT(chosen[s], 70) << "segment " << s + 1;
        EXPECT_LT(chosen[s], 130) << "segment " << s + 1;
    }
}

// The first dump of a scenario whose countdown label reads "GO!".
const nlohmann::json* first_go(const testing_support::GameRun& r, double after) {
    for (const auto& d : r.dumps)
        if (d["t"].get<double>() > after && d["labels"].value("CountDownText", "") == "GO!") return &d;
    return nullptr;
}

TEST(RunFlow, RestartAfterLeavingFromThePausePanelStartsTheNextRunAtZero) {
    TempDir dir;
    // The first run after launch counts its first tick; the run restarted from the pause panel
    // starts with scorepause still set, so its first tick adds nothing.
    auto r =
        run_game(dir.path() / "prefs.sqlite3", {"--seconds", "10"},
                 dump_every_frame(2.9, 3.1) + "5 click pausebutton\n5.5 click restartbutton\n5.6 ad close\n" +
                     dump_every_frame(8.4, 9.0));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto* go1 = first_go(r, 0);
    ASSERT_NE(go1, nullptr);
    EXPECT_EQ((*go1)["run"]["score"], 1);
    const auto* go2 = first_go(r, 6);
    ASSERT_NE(go2, nullptr);
    EXPECT_EQ((*go2)["scene"], "Town");
    EXPECT_EQ((*go2)["run"]["score"], 0);
    EXPECT_EQ((*go2)["timescale"], 1);
}

TEST(RunFlow, ASecondLaunchInTheSameProcessStartsAfreshAsANewProcessWould) {
    TempDir dir;
    // A run left on the pause panel keeps scorepause set for the next scene load, not for the
    // next launch: the second launch's first tick counts again.
    auto left = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "6"}, "5 click pausebutton\n");
    ASSERT_EQ(left.exit_code, 0) << left.err;
    auto again = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "3.5"}, dump_every_frame(2.9, 3.1));
    ASSERT_EQ(again.exit_code, 0) << again.err;
    const auto* go = first_go(again, 0);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ((*go)["run"]["score"], 1);
    EXPECT_EQ((*go)["run"]["scorepause"], false);
    EXPECT_EQ((*go)["run"]["speed"], 1);
}

TEST(RunFlow, SoundButtonsSwitchTheVolumeWithoutSavingIt) {
    TempDir dir;
    auto r =
        run_game(dir.path() / "prefs.sqlite3", {"--seconds", "6", "--dump-at", "4.5", "--dump-at", "5.5"},
                 "4 click soundonbutton\n5 click soundoffbutton\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& off = r.at(4.5);
    EXPECT_EQ(off["volume"], 0);
    EXPECT_TRUE(is_active(off, "soundoffbutton"));
    EXPECT_FALSE(is_active(off, "soundonbutton"));
    const auto& on = r.at(5.5);
    EXPECT_EQ(on["volume"], 1);
    EXPECT_TRUE(is_active(on, "soundonbutton"));
    EXPECT_FALSE(on["prefs"].contains("sound"));
}

TEST(RunFlow, RateOpensTheStorePageAndQuitYesQuits) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "30", "--dump-at", "20"},
                      "5 click pausebutton\n5.5 click ratebutton\n5.5 dump\n6 click quitbutton\n6 dump\n"
                      "6.5 click quitno\n6.5 dump\n7 click quitbutton\n7.5 click quityes\n");
    // "Yes" quits the app: the run ends at 7.5 s, so the dump asked for at 20 s never comes, and
    // the run says so.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("the run ended at 7.50 s, before the dump asked for at 20.00 s"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.at(5.5)["opened"],
              nlohmann::json::array({"https://play.google.com/store/apps/details?id=com.hoofshot.game"}));
    bool asked = false;
    for (const auto& n : r.at(6)["active"]) asked = asked || n == "quitpanel";
    EXPECT_TRUE(asked);
    for (const auto& n : r.at(6.5)["active"]) EXPECT_NE(n, "quitpanel");
    EXPECT_EQ(r.dumps.back()["t"], 6.5);
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
}

TEST(RunFlow, MenuButtonShowsLoadingAndLeavesForTheMenuWhereTimeRunsAgain) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "8", "--dump-at", "6", "--dump-at", "6.5"},
                      "5 click pausebutton\n6 click menubutton\n6.1 ad close\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(is_active(r.at(6), "LoadingPanel"));
    EXPECT_EQ(r.at(6)["timescale"], 0);  // the pause panel's scale, until the menu starts
    EXPECT_EQ(r.at(6.5)["scene"], "Menu");
    EXPECT_EQ(r.at(6.5)["timescale"], 1);
}

}  // namespace

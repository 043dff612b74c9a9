// The game-services facade in whole runs of "Town": one facade across restarts, the end-of-run
// post of the stored best, and a refused sign-in that the game never notices.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/sqliteprefsstore.h"
#include "scenes/streetlayout.h"
#include "support/gamerun.h"

namespace {

using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;
using K = scenes::StreetItem::Kind;

constexpr const char* kBoard = "CgkIhoofshot000001";

int count_active(const nlohmann::json& dump, const std::string& name) {
    int n = 0;
    for (const auto& a : dump["active"]) n += a == name;
    return n;
}

// A barrier across the middle lane ends every run at about 4 s; the rider gives up at 5.5 s.
scenes::TownSettings barrier_town() {
    scenes::TownSettings t;
    for (auto& seg : t.street.segments) seg = {{K::Block, 0, 60}};
    return t;
}

GameRun ride_and_give_up(const TempDir& dir, const std::string& scenario) {
    return run_game(dir.path() / "prefs.sqlite3", {"--seconds", "13"},
                    scenario + "5.5 click giveup\n6 dump\n12 dump\n", barrier_town());
}

std::vector<std::string> errors(const GameRun& r) {
    std::vector<std::string> out;
    for (const auto& d : r.dumps)
        for (const auto& l : d["log"])
            if (l["level"] == "error") out.push_back(l["text"]);
    return out;
}

TEST(GameServices, ARestartLeavesOneSignedInFacade) {
    TempDir dir;
    auto r =
        run_game(dir.path() / "prefs.sqlite3", {"--seconds", "8"},
                 "0.1 dump\n5 click pausebutton\n5.2 click restartbutton\n5.3 ad close\n5.5 dump\n7 dump\n",
                 testing_support::quiet_town());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.at(0.1)["services"]["signedin"].get<bool>());
    EXPECT_EQ(count_active(r.at(0.1), "PlayGamesServices"), 1);
    // The reloaded scene's own facade destroyed itself; the first one lives on, still signed in.
    for (double t : {5.5, 7.0}) {
        EXPECT_EQ(r.at(t)["scene"], "Town");
        EXPECT_EQ(count_active(r.at(t), "PlayGamesServices"), 1) << "at " << t;
        EXPECT_TRUE(r.at(t)["services"]["signedin"].get<bool>());
    }
}

TEST(GameServices, TheEndOfARunPostsTheStoredBestNotTheRunsScore) {
    TempDir dir;
    engine::SqlitePrefsStore(dir.path() / "prefs.sqlite3").set_int("heighestscore", 5000);
    auto r = ride_and_give_up(dir, "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& end = r.at(6);
    EXPECT_LT(end["run"]["score"].get<int>(), 100);
    ASSERT_EQ(end["services"]["posted"].size(), 1u) << end["services"];
    EXPECT_EQ(end["services"]["posted"][0]["leaderboard"], kBoard);
    EXPECT_EQ(end["services"]["posted"][0]["score"], 5000);
    EXPECT_TRUE(end["services"]["posted"][0]["accepted"].get<bool>());
    EXPECT_EQ(r.at(12)["services"]["posted"].size(), 1u);  // posted once
}

TEST(GameServices, WithSignInRefusedPostingAndTheLeaderboardStillWorkWithoutAnError) {
    TempDir dir;
    auto r = ride_and_give_up(dir, "0 services signin fail\n0.5 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(r.at(0.5)["services"]["signedin"].get<bool>());
    const auto& posted = r.at(6)["services"]["posted"];
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0]["accepted"].get<bool>());

    auto board =
        run_game(dir.path() / "prefs2.sqlite3", {"--seconds", "7"},
                 "0 services signin fail\n5 click pausebutton\n5.5 click leaderboardbutton\n5.6 dump\n"
                 "6 click gameservicesclose\n6.1 dump\n",
                 testing_support::quiet_town());
    ASSERT_EQ(board.exit_code, 0) << board.err;
    const auto& shown = board.at(5.6);
    EXPECT_EQ(shown["services"]["screen"], "leaderboard");
    EXPECT_EQ(shown["labels"]["lbmessage"], "Sign in to see the leaderboard.");
    EXPECT_EQ(board.at(6.1)["services"]["screen"], "");
    EXPECT_TRUE(errors(r).empty()) << errors(r)[0];
    EXPECT_TRUE(errors(board).empty()) << errors(board)[0];
}

TEST(GameServices, TheLeaderboardMarksThePlayersBestKeptFromAnEarlierLaunch) {
    TempDir dir;
    engine::SqlitePrefsStore(dir.path() / "prefs.sqlite3").set_int("heighestscore", 900);
    ASSERT_EQ(ride_and_give_up(dir, "").exit_code, 0);
    // A new launch reads the best back from the client's own file.
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "6"},
                      "5 click pausebutton\n5.5 click leaderboardbutton\n5.6 dump\n",
                      testing_support::quiet_town());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& labels = r.at(5.6)["labels"];
    // Rivals hold 2400, 1650, 1200: the player's 900 is fourth.
    EXPECT_EQ(labels["lbrank4"], "4.");
    EXPECT_EQ(labels["lbname4"], "You (best)");
    EXPECT_EQ(labels["lbscore4"], "900");
    EXPECT_EQ(labels["lbscore1"], "2400");
    EXPECT_EQ(count_active(r.at(5.6), "lbyou"), 1);
}

TEST(GameServices, AFileThatIsNotTheClientsDatabaseIsLeftAsItWas) {
    TempDir dir;
    const auto file = dir.path() / "gameservices.sqlite3";
    std::ofstream(file) << "someone else's notes\n";
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "1"}, "0.5 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::stringstream kept;
    kept << std::ifstream(file).rdbuf();
    EXPECT_EQ(kept.str(), "someone else's notes\n");
    ASSERT_EQ(errors(r).size(), 1u);
    EXPECT_NE(errors(r)[0].find("game services: cannot keep scores"), std::string::npos);
    EXPECT_TRUE(r.at(0.5)["services"]["signedin"].get<bool>());
}

}  // namespace

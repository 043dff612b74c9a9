// The game-services facade in whole runs of "Town": one facade across restarts, the end-of-run
// post of the stored best, a refused sign-in that the game never notices, and the client's file
// left alone when it is not the client's.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sqliteprefsstore.h"
#include "scenes/streetlayout.h"
#include "support/gamerun.h"

namespace {

using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;
using K = scenes::StreetItem::Kind;

// Plays whole runs of the game from timed scenario lines and checks the state dumps taken along
// the way, looked up by their time. Each test has its own temporary folder, so what one launch
// stores there can be seen by a later launch of the same test and by no other test. Runs that must
// end use a street with a barrier and give up at 5.5 s, while those about restarting or the
// leaderboard use a quiet street. The last test puts foreign things at the client's file name and
// compares them before and after a run.
constexpr const char* kBoard = "CgkIhoofshot000001";

int count_active(const nlohmann::json& dump, const std::string& name) {
    // Counts repeated names too, so a result of 1 rules out a second object as well as a missing
    // one.
    int n = 0;
    for (const auto& a : dump["active"]) n += a == name;
    return n;
}

// A barrier across the middle lane ends every run at about 4 s; the rider gives up at 5.5 s.
scenes::TownSettings barrier_town() {
    scenes::TownSettings t;
    // Each segment is replaced, so the barrier comes up whichever segment the street uses.
    for (auto& seg : t.street.segments) seg = {{K::Block, 0, 60}};
    return t;
}

GameRun ride_and_give_up(const TempDir& dir, const std::string& scenario) {
    // The caller's lines go in front, so they must end in a newline and should carry times before
    // 5.5. The dump at 6 s shows the state just after giving up, and the one at 12 s shows whether
    // anything followed.
    return run_game(dir.path() / "prefs.sqlite3", {"--seconds", "13"},
                    scenario + "5.5 click giveup\n6 dump\n12 dump\n", barrier_town());
}

std::vector<std::string> errors(const GameRun& r) {
    // Gathers the errors of all dumps in one list. A line that appeared in two dumps would be
    // listed twice, so a check for one error also means that it was reported in a single dump.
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
    // The temporary store is destroyed at the end of the statement, so the prefs file is closed
    // before the game opens it.
    engine::SqlitePrefsStore(dir.path() / "prefs.sqlite3").set_int("heighestscore", 5000);
    auto r = ride_and_give_up(dir, "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& end = r.at(6);
    // A run this short scores below 100, so a posted 5000 can only be the stored best.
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
    // Without a sign-in the post is still attempted and recorded, but marked as not accepted.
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
    // The text after << is evaluated only when the check fails, which is when the list has a first
    // element to show.
    EXPECT_TRUE(errors(r).empty()) << errors(r)[0];
    EXPECT_TRUE(errors(board).empty()) << errors(board)[0];
}

TEST(GameServices, TheLeaderboardMarksThePlayersBestKeptFromAnEarlierLaunch) {
    TempDir dir;
    engine::SqlitePrefsStore(dir.path() / "prefs.sqlite3").set_int("heighestscore", 900);
    // This first launch posts the stored 900 and so leaves it behind for the next one.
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
    // Exactly one row may carry the player's mark, or two rows would claim to be the player's.
    EXPECT_EQ(count_active(r.at(5.6), "lbyou"), 1);
}

void sql(const std::filesystem::path& file, const char* statements) {
    sqlite3* db = nullptr;
    // A gtest ASSERT returns from the enclosing function, which is why this helper is void. It
    // ends only the helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The bytes of a regular file at that very name; nothing for anything else (reading a FIFO waits).
std::string bytes(const std::filesystem::path& file) {
    // symlink_status looks at the name itself without following it, so links, folders and FIFOs
    // all give an empty string. Following the link to /dev/zero would mean a read without end.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) return {};
    std::stringstream s;
    s << std::ifstream(file, std::ios::binary).rdbuf();
    return s.str();
}

// What stands at the client's file name and is not its database stays exactly as it was, is
// never waited on or followed, and the scores last the session: the post is still accepted.
TEST(GameServices, AFileThatIsNotTheClientsDatabaseIsLeftAsItWas) {
    namespace fs = std::filesystem;
    // The same tables as the client's own, so that the cases built on them differ from a real
    // client file in just one respect each.
    constexpr const char* kOurTables =
        "CREATE TABLE best (leaderboard TEXT PRIMARY KEY, score INTEGER NOT NULL);"
        "CREATE TABLE achievements (id TEXT PRIMARY KEY, percent REAL NOT NULL, steps INTEGER NOT NULL);";
    // Each case has a label for failure messages, a function that prepares the folder, and a
    // phrase that the logged error must contain.
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& other)> make;
        const char* why;
    };
    const Case cases[] = {
        {"notes", [](auto& f, auto&) { std::ofstream(f) << "someone else's notes\n"; },
         "not the game services'"},
        {"another program's database",
         [](auto& f, auto&) { sql(f, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine')"); },
         "not the game services'"},
        {"a database with a best table of its own",
         [](auto& f, auto&) {
             // One fitting table is not enough to claim the file: the achievements table is
             // missing here.
             sql(f, "CREATE TABLE best (leaderboard TEXT PRIMARY KEY, score INTEGER NOT NULL)");
         },
         "not the game services'"},
        {"our tables and one more",
         [&](auto& f, auto&) {
             sql(f, kOurTables);
             sql(f, "CREATE TABLE extra (x)");
         },
         "not the game services'"},
        {"our tables under another program's id",
         [&](auto& f, auto&) {
             sql(f, kOurTables);
             sql(f, "PRAGMA application_id = 1234");
         },
         "not the game services'"},
        {"our tables in a write-ahead log",
         [&](auto& f, auto&) {
             // The journal mode is stored in the database file, so it is still write-ahead logging
             // when the game meets the file. Opening such a database normally creates companion
             // files beside it, which the check of the folder's names would catch.
             sql(f, "PRAGMA journal_mode = WAL");
             sql(f, kOurTables);
         },
         "not the game services'"},
        {"a FIFO", [](auto& f, auto&) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "it is not a regular file"},
        {"a folder", [](auto& f, auto&) { fs::create_directory(f); }, "it is a folder"},
        {"a link to /dev/zero", [](auto& f, auto&) { fs::create_symlink("/dev/zero", f); },
         "it is a symbolic link"},
        {"a link to a database",
         [](auto& f, auto& o) {
             // The link's target is a real database, so following the link would show up as a
             // change in the other file.
             sql(o, "CREATE TABLE notes (body TEXT)");
             fs::create_symlink(o, f);
         },
         "it is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto file = dir.path() / "gameservices.sqlite3";
        const auto other = dir.path() / "other.sqlite3";
        c.make(file, other);
        // For a FIFO, a folder or a link the bytes are empty both before and after, so the type is
        // what shows that the thing was not replaced.
        const auto type = fs::symlink_status(file).type();
        const std::string before = bytes(file), other_before = bytes(other);
        auto r = ride_and_give_up(dir, "0.5 dump\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(bytes(file), before);
        EXPECT_EQ(bytes(other), other_before);
        // SQLite names its journal, write-ahead log and shared-memory files by adding a suffix
        // with a dash to the database's name. None may be left behind, even when the database
        // itself is unchanged.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with("gameservices.sqlite3-")) << e.path();
        const auto lines = errors(r);
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests that the line begins
        // with the text, including the file's full path.
        EXPECT_EQ(lines[0].rfind("game services: cannot keep scores in \"" + file.string() + "\"", 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        // Losing the file costs only the keeping of scores: sign-in and posting must work as they
        // do with a good one.
        EXPECT_TRUE(r.at(0.5)["services"]["signedin"].get<bool>());
        EXPECT_TRUE(r.at(6)["services"]["posted"][0]["accepted"].get<bool>()) << "kept for the session";
    }
}

}  // namespace

// The game-services stand-in on its own: answers come on a later frame, nothing is stored for a
// player who is not signed in or for an identifier the console does not know, 64-bit scores keep
// their best, incremental achievements stop at their total, its file is marked as its own, and a
// write that fails is answered as a failure.

#include "sdk/gameservicesclient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "sdk/standinhooks.h"
#include "support/gamerun.h"
#include "support/inchild.h"

namespace {

// The three identifiers are ones the client knows. The adoption test below writes the
// leaderboard's identifier out again inside its SQL, so the two spellings must change together.
constexpr const char* kBoard = "CgkIhoofshot000001";
constexpr const char* kCoins = "CgkIhoofshot000011";  // 1000 steps
constexpr const char* kFirst = "CgkIhoofshot000010";  // unlocked by progress

class Client : public testing::Test {
protected:
    // Declaration order matters here: the world is built on the prefs and the log, and the client
    // is taken from the world, so each member must stand after the ones it uses.
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};
    sdk::GameServicesClient& gs = sdk::game_services_client(world);

    // The wanted outcome is set first, then the client is activated, since a sign-in before
    // activation is answered false. The frame at the end delivers the answer, so the signed-in
    // state is settled when this returns.
    void sign_in(bool ok = true) {
        gs.set_signin_succeeds(ok);
        gs.activate();
        gs.authenticate({});
        world.frame(1.0 / 60);
    }
    // The answer of one request, after the frame that delivers it.
    template <class Ask>
    std::optional<bool> answer(Ask ask) {
        // An optional keeps three outcomes apart: no answer, false and true. The callback writes
        // to this local, so the answer has to arrive before the helper returns.
        std::optional<bool> got;
        ask([&](bool ok) { got = ok; });
        // This tests whether the optional is empty, not what it holds, so an early answer of false
        // fails here as well.
        EXPECT_FALSE(got) << "answered before the next frame";
        world.frame(1.0 / 60);
        // If the frame brought no answer this is empty, which equals neither true nor false, so
        // the caller's comparison fails either way.
        return got;
    }
};

TEST_F(Client, SignInAnswersOnTheNextFrameAndNeedsTheClientActivated) {
    std::optional<bool> got;
    gs.authenticate([&](bool ok) { got = ok; });
    world.frame(1.0 / 60);
    EXPECT_EQ(got, false);  // not the social provider yet
    gs.activate();
    got = answer([&](auto done) { gs.authenticate(done); });
    EXPECT_EQ(got, true);
    EXPECT_TRUE(gs.authenticated());
}

TEST_F(Client, ARefusedSignInStoresNothingButRecordsThePost) {
    sign_in(false);
    EXPECT_FALSE(gs.authenticated());
    EXPECT_EQ(answer([&](auto done) { gs.report_score(700, kBoard, done); }), false);
    EXPECT_EQ(answer([&](auto done) { gs.increment_achievement(kCoins, 5, done); }), false);
    EXPECT_EQ(gs.best(kBoard), 0);
    EXPECT_TRUE(gs.achievements().empty());
    // Two requests were refused but one post is recorded: scores are listed as posts, achievement
    // steps are not.
    ASSERT_EQ(gs.posted().size(), 1u);
    EXPECT_FALSE(gs.posted()[0].accepted);
}

TEST_F(Client, ScoresKeepTheirBestInSixtyFourBits) {
    sign_in();
    // The limit is widened before 10 is added, so the sum 2147483657 is computed in 64 bits. Cut
    // down to 32 bits it would turn negative, and the later score of 3 would win as the best.
    const std::int64_t big = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 10;
    EXPECT_EQ(answer([&](auto done) { gs.report_score(big, kBoard, done); }), true);
    // A score below the best is still answered true: the answer tells whether the report was
    // taken, not whether it became the new best.
    EXPECT_EQ(answer([&](auto done) { gs.report_score(3, kBoard, done); }), true);
    EXPECT_EQ(gs.best(kBoard), big);
    EXPECT_EQ(answer([&](auto done) { gs.report_score(5, "nosuchboard", done); }), false);
    EXPECT_EQ(gs.best("nosuchboard"), 0);
    // The list of posts holds all three reports in the order they were made, including the one
    // that did not beat the best and the one for an unknown leaderboard.
    ASSERT_EQ(gs.posted().size(), 3u);
    EXPECT_EQ(gs.posted()[1].score, 3);
    EXPECT_EQ(gs.posted()[2].leaderboard, "nosuchboard");
}

TEST_F(Client, AchievementProgressNeverGoesBackAndStepsStopAtTheTotal) {
    sign_in();
    // The rows run in order on one client, so each starts from what the earlier ones left. 250 of
    // 1000 steps make 25 percent, zero steps are refused and change nothing, and 5000 more stop at
    // the total, which is 100 percent.
    struct Case {
        const char* what;
        std::function<void(sdk::GameServicesClient::Done)> ask;
        bool ok;
        // The percentage of the coins achievement after the row, also for rows that ask about
        // another one, which shows that they leave it alone.
        double coins_percent;
    };
    const Case cases[] = {
        {"250 steps", [&](auto d) { gs.increment_achievement(kCoins, 250, d); }, true, 25},
        {"no steps", [&](auto d) { gs.increment_achievement(kCoins, 0, d); }, false, 25},
        {"past the total", [&](auto d) { gs.increment_achievement(kCoins, 5000, d); }, true, 100},
        {"steps on a plain one", [&](auto d) { gs.increment_achievement(kFirst, 1, d); }, false, 100},
        {"unknown", [&](auto d) { gs.report_progress("nosuch", 100, d); }, false, 100},
        {"NaN", [&](auto d) { gs.report_progress(kFirst, std::nan(""), d); }, false, 100},
        {"unlock", [&](auto d) { gs.report_progress(kFirst, 100, d); }, true, 100},
        {"back down", [&](auto d) { gs.report_progress(kFirst, 40, d); }, true, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(c.ask), c.ok) << c.what;
        // The percentage is compared only when the list holds the coins entry; the size and step
        // checks after the loop make sure that it does.
        for (const auto& a : gs.achievements())
            if (a.id == kCoins) {
                EXPECT_DOUBLE_EQ(a.percent, c.coins_percent) << c.what;
            }
    }
    // Eight requests leave two entries, so the unknown identifier added none. The plain
    // achievement comes first although the coins made progress earlier, its 100 percent survived
    // the later report of 40, and the steps stand at 1000 rather than 5250.
    auto all = gs.achievements();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, kFirst);
    EXPECT_DOUBLE_EQ(all[0].percent, 100);
    EXPECT_EQ(all[1].steps, 1000);
}

TEST_F(Client, TheAchievementsScreenShowsProgressAndClosesWithItsButton) {
    sign_in();
    // 300 of 1000 steps should show both as the text "300 / 1000" and as a bar filled to 0.3. The
    // other achievement has had no progress and is still listed, at 0%.
    answer([&](auto done) { gs.increment_achievement(kCoins, 300, done); });
    gs.show_achievements_ui();
    world.frame(1.0 / 60);
    EXPECT_EQ(gs.screen(), sdk::GameServicesClient::Screen::Achievements);
    auto label = [&](const char* name) {
        auto* o = world.find(name);
        return o ? o->get<platform::Text>()->text : std::string("<none>");
    };
    EXPECT_EQ(label("achprogress1"), "0%");
    EXPECT_EQ(label("achprogress2"), "300 / 1000");
    EXPECT_FLOAT_EQ(world.find("achbar2")->get<platform::Image>()->fill_amount, 0.3f);
    // The button is clicked as a player would do it, and the frame after it is what takes the
    // screen's objects out of the world.
    world.find("gameservicesclose")->get<platform::Button>()->click();
    world.frame(1.0 / 60);
    EXPECT_EQ(gs.screen(), sdk::GameServicesClient::Screen::None);
    EXPECT_EQ(world.find("gameservicesscreen"), nullptr);
}

// ---- the client's file ----

namespace fs = std::filesystem;

// The tables as the client made them before its files were marked.
constexpr const char* kUnmarkedSchema =
    "CREATE TABLE IF NOT EXISTS best (leaderboard TEXT PRIMARY KEY, score INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, percent REAL NOT NULL,"
    " steps INTEGER NOT NULL);";

// Reads the first column of the first row through a connection of its own, so the tests see what
// has reached the file and not what the client holds in memory. Opening read-only also means that
// a missing file is not created by the look.
std::int64_t query(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Stays -1 when the file cannot be opened, the SQL does not fit or there is no row; none of
    // the callers expects that value.
    std::int64_t v = -1;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    // The statement has to be finalized before the close, because SQLite refuses to close a
    // connection that still has one. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// Runs SQL on a file behind the client's back. A plain open creates the file when there is none,
// which is how the adoption test gets its old file.
void change(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string bytes(const fs::path& file) {
    std::stringstream s;
    s << std::ifstream(file, std::ios::binary).rdbuf();
    return s.str();
}

class ClientFile : public Client {
protected:
    // The folder must be declared before the path, which is built from it.
    testing_support::TempDir dir;
    fs::path file = dir.path() / "gameservices.sqlite3";

    // Picks out the error lines only. The fault test also calls it for its effect alone, so that
    // lines logged while a file was being made do not count against the case.
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const auto& l : log.take_recent())
            if (l.error) out.push_back(l.text);
        return out;
    }
    // A file of the client's own holding a best of 500 for the leaderboard.
    void keep_a_best() {
        // A second world with its own client writes the file, so the fixture's client has not
        // touched it and opens it fresh afterwards.
        engine::World other{{}, prefs, log};
        auto& first = sdk::game_services_client(other);
        first.open(file);
        first.activate();
        first.authenticate({});
        // The sign-in needs this frame before the report, since a score from a player who is not
        // signed in is not stored.
        other.frame(1.0 / 60);
        first.report_score(500, kBoard, {});
        other.frame(1.0 / 60);
        ASSERT_EQ(query(file, "SELECT score FROM best"), 500);
    }
};

TEST_F(ClientFile, ANewFileIsMarkedAsTheClientsOwnAndAnUnmarkedOneWithItsTablesIsAdopted) {
    gs.open(file);
    EXPECT_EQ(query(file, "PRAGMA application_id"), 0x48664753);
    sign_in();
    EXPECT_EQ(answer([&](auto done) { gs.report_score(700, kBoard, done); }), true);
    EXPECT_EQ(query(file, "SELECT score FROM best"), 700);

    // The old file is made with plain SQL: the right tables, one best of 1234 and no mark. SQLite
    // reads an unset application_id as 0, which the assertion confirms before the client sees the
    // file.
    const auto old = dir.path() / "old.sqlite3";
    change(old, kUnmarkedSchema);
    change(old, "INSERT INTO best VALUES ('CgkIhoofshot000001', 1234)");
    ASSERT_EQ(query(old, "PRAGMA application_id"), 0);
    // Opening a second file moves the same client over to it: the best is now 1234 from this file,
    // not the 700 just stored in the first. No new sign-in is made, and the next report is still
    // accepted.
    gs.open(old);
    EXPECT_EQ(query(old, "PRAGMA application_id"), 0x48664753);
    EXPECT_EQ(gs.best(kBoard), 1234);
    EXPECT_EQ(answer([&](auto done) { gs.report_score(2000, kBoard, done); }), true);
    EXPECT_EQ(query(old, "SELECT score FROM best"), 2000);
    EXPECT_TRUE(errors().empty());
}

// Each fault is made for real on a file of the client's own, then a score and an achievement are
// reported: the score answers false, says so in the log, and is posted as not accepted; the
// achievement fails as well where the whole file is out of reach.
TEST_F(ClientFile, AWriteThatFailsIsAnsweredAsAFailureAndLogged) {
    struct Case {
        const char* what;
        // May be empty, as in the full disk row, so the loop checks it before calling. The child's
        // step is called unchecked, so each row must supply one, even if it does nothing.
        std::function<void(const fs::path&)> spoil;  // in the parent, on the file
        std::function<void()> in_child;              // in the child, before the file is opened
        bool whole_file;                             // every write fails, and the file keeps its bytes
    };
    const Case cases[] = {
        {"full disk",
         {},
         [] {
             // SIGXFSZ is ignored by the game from its start; here the child stands in for it.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             // With a soft limit of one byte, a write that would extend a file past it fails with
             // an error, provided the signal is ignored; its default action would end the process.
             // The limit stays with the process, so it is set in the child, where it cannot stop
             // the parent's own writes.
             limit.rlim_cur = 1;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
         },
         true},
        {"read-only",
         [](const fs::path& f) {
             // The folder is closed as well as the file, because SQLite normally creates its
             // journal beside the database.
             fs::permissions(f, fs::perms(0444));
             fs::permissions(f.parent_path(), fs::perms(0555));
         },
         [] {
             // Permission bits do not stop root: the child gives up its rights.
             if (geteuid() == 0) {
                 // The group has to go first: once the process has given up root as its user, it
                 // may no longer change its group.
                 ASSERT_TRUE(setgid(testsupport::kPlayer) == 0 && setuid(testsupport::kPlayer) == 0);
             }
         },
         true},
        {"damaged page",
         [](const fs::path& f) {
             // Opening for both reading and writing keeps the existing contents; for writing alone
             // the file would be cut to nothing.
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             // With SQLite's usual 4096-byte pages this is the start of the second page. The
             // first, with the header and the schema, stays whole, so the file still opens as the
             // client's own and the fault shows only when the score is written.
             io.seekp(4096);
             const std::string garbage(4096, '\xa5');
             io.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
         },
         [] {}, false},
        {"a foreign best table",
         [](const fs::path& f) {
             // The header keeps the client's mark, so the file opens without complaint, but the
             // new table lacks the columns a score needs. The achievements table is untouched, so
             // its write still succeeds.
             change(f, "DROP TABLE best; CREATE TABLE best (player TEXT, laps INTEGER)");
         },
         [] {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh file, so damage from the case before cannot carry over.
        fs::remove(file);
        keep_a_best();
        errors();
        if (c.spoil) c.spoil(file);
        // Taken after the fault is made, so the later comparison shows what the failed writes did,
        // not what the fault did.
        const std::string before = bytes(file);
        testsupport::in_child(false, [&] {
            c.in_child();
            gs.open(file);
            EXPECT_THAT(errors(), testing::IsEmpty()) << "the file is the client's own";
            sign_in();
            EXPECT_EQ(answer([&](auto done) { gs.report_score(900, kBoard, done); }), false);
            EXPECT_EQ(answer([&](auto done) { gs.increment_achievement(kCoins, 5, done); }), !c.whole_file);
            ASSERT_EQ(gs.posted().size(), 1u);
            EXPECT_FALSE(gs.posted()[0].accepted);
            // Lines are matched by their beginning only, so the reason that follows may vary. The
            // score is reported first, so its line comes first.
            std::vector<std::string> expected = {"game services: cannot store the score in \"" +
                                                 file.string() + "\""};
            if (c.whole_file) expected.push_back("game services: cannot store the achievement's progress");
            const auto lines = errors();
            ASSERT_EQ(lines.size(), expected.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
        });
        // The parent restores the rights after each case. Otherwise the next round could not
        // remove and rewrite the file, nor the temporary folder be cleared away.
        fs::permissions(dir.path(), fs::perms(0755));
        fs::permissions(file, fs::perms(0644));
        if (c.whole_file) {
            EXPECT_EQ(bytes(file), before);
            EXPECT_EQ(query(file, "SELECT score FROM best"), 500);
        }
    }
}

}  // namespace

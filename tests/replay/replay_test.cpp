// Replays of headless rides: kept beside the progress, proven by --verify, ridden by --replay.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/autopilot.h"
#include "app/game.h"
#include "app/launcher.h"
#include "app/options.h"
#include "engine/facilities.h"
#include "replay/replayfile.h"
#include "replay/session.h"
#include "support/gamerun.h"

namespace {

using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;

// What one launcher call left behind: its exit code and the whole text of both streams.
struct Said {
    int code;
    std::string out, err;
};

// Runs the launcher inside the test process, with string streams in place of the console. The
// arguments are taken by value because argv holds pointers into these strings, which must outlive
// the call. The program's name goes in first, so callers pass only the options.
Said hoofshot(std::vector<std::string> args) {
    args.insert(args.begin(), "hoofshot");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = app::run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// Binary mode keeps each byte as it lies on disk. A file that can't be opened reads as an empty
// string, so a test that compares two files should first know that one exists.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream is a temporary, closed at the end of the statement,
// so the bytes are there for the launcher to read straight after.
void write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// "score 373, coins earned 259, distance 2359 units" of the run's summary line.
std::string totals_of(const std::string& summary) {
    // Turns the run's summary into the totals the verifier prints when it agrees, each number
    // standing on both sides of its slash. The summary gives coins before distance and the
    // verifier gives units before coins, hence groups 1, 3, 2: the line above becomes
    // "score=373/373 units=2359/2359 coins=259/259".
    std::smatch m;
    EXPECT_TRUE(
        std::regex_search(summary, m, std::regex("score (\\d+), coins earned (-?\\d+), distance (\\d+)")))
        << summary;
    return "score=" + m[1].str() + "/" + m[1].str() + " units=" + m[3].str() + "/" + m[3].str() +
           " coins=" + m[2].str() + "/" + m[2].str();
}

// One ride to its final panel: the autopilot dodges, shoots and then gives up.
class RecordedRide : public testing::Test {
protected:
    // The ride is played once and shared by the suite's tests, so they must leave its folder as
    // they found it; edited copies go to scratch_, which is new for each test. The dump at 12 s
    // falls before the autopilot gives up at 20.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        ride_ = new GameRun(run_game(dir_->path() / "prefs.sqlite3", {"--autopilot", "--give-up-at", "20",
                                                                      "--seconds", "40", "--dump-at", "12"}));
    }
    static void TearDownTestSuite() {
        delete ride_;
        delete dir_;
    }
    static std::filesystem::path kept(const char* name) { return dir_->path() / "replays" / name; }

    static TempDir* dir_;
    static GameRun* ride_;
    TempDir scratch_;
};
TempDir* RecordedRide::dir_ = nullptr;
GameRun* RecordedRide::ride_ = nullptr;

TEST_F(RecordedRide, ItsReplayVerifiesWithTheTotalsTheRunEndedWith) {
    ASSERT_EQ(ride_->exit_code, 0) << ride_->err;
    ASSERT_TRUE(std::filesystem::exists(kept("last.hsr")));
    // A first run's game over always writes the best distance.
    EXPECT_EQ(read(kept("best.hsr")), read(kept("last.hsr")));
    const Said said = hoofshot({"--verify", kept("last.hsr").string()});
    EXPECT_EQ(said.code, 0);
    EXPECT_EQ(said.out, "verify: agree " + totals_of(ride_->err) + "\n");
    const std::string bytes = read(kept("last.hsr"));
    EXPECT_EQ(bytes.substr(0, 4), "HSRP");
    const Said id = hoofshot({"--build-id"});
    EXPECT_TRUE(std::regex_match(id.out, std::regex("[0-9a-f]{16}\n"))) << id.out;
    // The build id is 16 characters starting at offset 7 of the file. Taking 16 from the printed
    // line drops its newline.
    EXPECT_EQ(bytes.substr(7, 16), id.out.substr(0, 16));
}

TEST_F(RecordedRide, ARiddenReplayDumpsWhatTheRunDumped) {
    const Said said = hoofshot({"--replay", kept("last.hsr").string(), "--dump-at", "12"});
    ASSERT_EQ(said.code, 0) << said.err;
    auto replayed = nlohmann::json::parse(said.out);
    auto original = ride_->at(12);
    // Everything the player sees is as it was; the log names another folder's files.
    replayed.erase("log");
    original.erase("log");
    EXPECT_EQ(replayed, original);
}

TEST_F(RecordedRide, EditsAndDamageAreCaughtWithTheirExitCodes) {
    std::string why;
    const auto file = replay::decode(read(kept("last.hsr")), why);
    ASSERT_TRUE(file) << why;
    const std::string whole = replay::encode(*file);
    // Each case edits its own copy of the decoded file, or cuts the encoded bytes, so no edit
    // carries over to the next. Exit code 1 goes with a replay that disagrees or holds a refused
    // saved value, 2 with one that can't be read or comes from another build. In the first pattern
    // \2 and \3 demand equal units and equal coins, leaving only the score free to differ.
    const struct {
        const char* name;
        std::function<std::string()> make;
        int code;
        std::string line;  // a regular expression
    } cases[] = {
        {"a claimed score raised",
         [&] {
             auto f = *file;
             ++f.claims.score;
             return replay::encode(f);
         },
         1, "verify: disagree score=(\\d+)/\\d+ units=(\\d+)/\\2 coins=(-?\\d+)/\\3\n"},
        {"another street under the same input",
         [&] {
             auto f = *file;
             f.header.seed += 1;
             return replay::encode(f);
         },
         1, "verify: disagree score=.* first_differing_second=\\d+\n"},
        {"cut short", [&] { return whole.substr(0, whole.size() / 2); }, 2,
         "verify: unreadable reason=truncated\n"},
        {"cut in its prefix", [&] { return whole.substr(0, 3); }, 2, "verify: unreadable reason=truncated\n"},
        {"not a replay", [] { return std::string("PK\3\4 a zip"); }, 2, "verify: unreadable reason=magic\n"},
        {"another build's",
         [&] {
             auto f = *file;
             f.header.build_id = "0123456789abcdef";
             return replay::encode(f);
         },
         2, "verify: refused reason=build this=[0-9a-f]{16} file=0123456789abcdef\n"},
        {"a saved value the game never writes",
         [&] {
             auto f = *file;
             f.header.saved.push_back({"magnetduration", true, 7, ""});
             return replay::encode(f);
         },
         1, "verify: refused reason=saved-value key=magnetduration value=7\n"},
    };
    for (const auto& c : cases) {
        const auto path = scratch_.path() / "edited.hsr";
        write(path, c.make());
        const Said said = hoofshot({"--verify", path.string()});
        EXPECT_EQ(said.code, c.code) << c.name;
        // regex_match must cover the whole output, so an extra line or a missing newline fails
        // too.
        EXPECT_TRUE(std::regex_match(said.out, std::regex(c.line))) << c.name << ": " << said.out;
    }
    EXPECT_EQ(hoofshot({"--verify", (scratch_.path() / "none.hsr").string()}).out,
              "verify: unreadable reason=missing\n");
}

TEST_F(RecordedRide, EveryCutOfTheFileReadsAsTruncated) {
    const std::string whole = read(kept("last.hsr"));
    // Tries each length from 0 to one byte short of the whole. With no bytes the reason is
    // "magic"; from the first byte on it is "truncated", even inside the four-letter prefix.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        std::string why;
        EXPECT_FALSE(replay::decode(std::string_view(whole).substr(0, n), why)) << n;
        EXPECT_EQ(why, n == 0 ? "magic" : "truncated") << n;
    }
    std::string why;
    // One byte too many is refused as well, with a reason of its own.
    EXPECT_FALSE(replay::decode(whole + "x", why));
    EXPECT_EQ(why, "damaged");
}

TEST(Replays, ARunLeftFromThePausePanelIsTheLastButNeverTheBest) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // Pauses at 6 s, leaves for the menu at 7 and closes the advert at 8, so the run ends without
    // a final panel.
    const GameRun left =
        run_game(prefs, {"--seconds", "10"}, "6 click clickonpause\n7 click MainMenu\n8 ad close\n");
    ASSERT_EQ(left.exit_code, 0) << left.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "replays" / "last.hsr"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "replays" / "best.hsr"));
    EXPECT_EQ(hoofshot({"--verify", (dir.path() / "replays" / "last.hsr").string()}).code, 0);
}

// Wherever the final panel falls against the run's whole seconds, the file holds the hash the
// verifier will take at that frame: give up at any second and the run still verifies.
TEST(Replays, ARunVerifiesWhateverMomentItsFinalPanelComesAt) {
    for (int give_up = 3; give_up <= 25; ++give_up) {
        SCOPED_TRACE("give up at " + std::to_string(give_up));
        TempDir dir;
        // The 30 seconds past the giving up leave time for the final panel to come, whichever
        // second is tried.
        const GameRun run =
            run_game(dir.path() / "prefs.sqlite3", {"--autopilot", "--give-up-at", std::to_string(give_up),
                                                    "--seconds", std::to_string(give_up + 30)});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const auto last = dir.path() / "replays" / "last.hsr";
        ASSERT_TRUE(std::filesystem::exists(last));
        const Said said = hoofshot({"--verify", last.string()});
        EXPECT_EQ(said.code, 0) << said.out;
        EXPECT_EQ(said.out, "verify: agree " + totals_of(run.err) + "\n");
    }
}

TEST(Replays, AKeptReplayFoundDamagedIsReportedAndSetAsideAndTheGamePlaysOn) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "replays");
    // The length is given because the text holds a zero byte, where a plain C string would end: 4
    // letters, 3 bytes and 19 characters of text make 26.
    write(dir.path() / "replays" / "best.hsr", std::string("HSRP\1\0\20 not a whole replay", 26));
    const GameRun run = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "2", "--dump-at", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "replays" / "best.hsr"));
    std::vector<std::string> aside;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "replays"))
        aside.push_back(e.path().filename().string());
    // The renamed file is alone in the folder: the damaged one is kept under a new name, and this
    // two-second launch leaves no replay of its own.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0], std::regex("best\\.hsr\\.bad-\\d{8}T\\d{6}"))) << aside[0];
    EXPECT_NE(run.err.find("best.hsr is damaged (damaged); set aside as"), std::string::npos) << run.err;
}

// Two runs in one world, the second after the final panel's "Again", with a replay watched to
// its end between them or not: the dump of the second run must not tell which.
std::string second_run(const replay::ReplayFile* watched) {
    // Seed, first scene and wall clock are fixed, so two calls differ only in whether a replay is
    // watched.
    replay::Header player;
    player.seed = 5;
    player.first_scene = "Town";
    player.wall_ticks = *engine::ticks_from_iso(app::kFixedWallclock);
    replay::Session session(player);
    engine::World& world = session.world();
    // The autopilot gives up at 15 s, the replay is watched at 32, "Again" is pressed at 34 and
    // the dump is taken at 50, well into the second run.
    std::istringstream script("34 click finalrestart\n34.5 ad close\n");
    std::string why;
    headless::RunOptions run;
    run.seconds = 50;
    run.dump_at = {50};
    run.commands = *headless::parse_scenario(script, why);
    app::Autopilot autopilot(world, 15);
    bool seen = false;
    std::ostringstream out;
    headless::HeadlessRunner runner(
        world, run, out,
        [&](engine::JsonWriter& j) { app::write_game_sections(j, world, session.prefs().entries()); },
        [&](double clock) {
            autopilot.before_frame(clock);
            // Lets the watching happen once, on the first frame at or after 32 s.
            if (!watched || seen || clock < 32) return;
            seen = true;
            // The other world is built, ridden to its end and quit within one frame of the
            // player's world, which stays alive throughout. Anything the two share and the
            // watching failed to put back would show in the later dump.
            replay::Session other(watched->header);
            replay::Ride ride(other.world(), watched->stream);
            while (ride.frame()) {
            }
            other.world().quit();
        });
    runner.run();
    world.quit();
    // Without this, a replay that was never watched would pass for one that changed nothing.
    EXPECT_TRUE(!watched || seen);
    return out.str();
}

TEST_F(RecordedRide, AReplayWatchedBetweenTwoRunsLeavesTheSecondAsItWouldHaveBeen) {
    std::string why;
    const auto file = replay::decode(read(kept("last.hsr")), why);
    ASSERT_TRUE(file) << why;
    const std::string unwatched = second_run(nullptr);
    // Two empty outputs would compare equal, so the dump must first be there and come from the
    // ride's scene.
    ASSERT_NE(unwatched, "");
    const auto dump = nlohmann::json::parse(unwatched);
    ASSERT_EQ(dump["scene"], "Town");
    EXPECT_EQ(second_run(&*file), unwatched);
}

}  // namespace

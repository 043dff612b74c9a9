// Watching kept runs in the game: the final panel's "WATCH REPLAY", the menu's "BEST RUN", the
// replay's controls, and the player's game left as it would have been.

#include "replay/watch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/launcher.h"
#include "engine/world.h"
#include "replay/ghost.h"
#include "replay/replayfile.h"
#include "support/gamerun.h"

namespace {

using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int verify(const std::filesystem::path& file) {
    const std::string path = file.string();
    const char* argv[] = {"hoofshot", "--verify", path.c_str()};
    std::ostringstream out, err;
    return app::run(3, argv, out, err);
}

const std::vector<std::string> kGivesUp = {"--autopilot", "--give-up-at", "15"};

std::vector<std::string> with(std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

// The first run ends at its final panel by 30 s. One launch watches it for ten seconds there
// (the game stands still meanwhile), the other goes straight on; the second run, to its own
// final panel, must come out the same in both.
TEST(Watching, AReplayWatchedBetweenTwoRunsLeavesTheNextRunAsItWouldHaveBeen) {
    TempDir watched_dir, plain_dir;
    const GameRun watched =
        run_game(watched_dir.path() / "prefs.sqlite3", with(kGivesUp, {"--seconds", "70", "--dump-at", "65"}),
                 "30 click finalwatch\n32 watch x2\n34 watch pause\n35 watch pause\n36 watch x4\n"
                 "40 watch back\n41 click finalrestart\n41.5 ad close\n");
    const GameRun plain =
        run_game(plain_dir.path() / "prefs.sqlite3", with(kGivesUp, {"--seconds", "60", "--dump-at", "55"}),
                 "31 click finalrestart\n31.5 ad close\n");
    ASSERT_EQ(watched.exit_code, 0) << watched.err;
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    ASSERT_EQ(watched.dumps.size(), 1u);
    ASSERT_EQ(plain.dumps.size(), 1u);
    EXPECT_EQ(watched.dumps[0]["scene"], "Town");
    // The saved values, the run-wide values, the rider, the services' answers, the log: all of it.
    EXPECT_EQ(watched.dumps[0], plain.dumps[0]);
    // The second run's replay holds the watching session, and still proves it.
    EXPECT_EQ(verify(watched_dir.path() / "replays" / "last.hsr"), 0);
}

// A replay in front of the game takes the scenario's presses; with none playing its controls are
// an error, and so is a press on the game behind one.
TEST(Watching, TheReplaysControlsAndTheGameBehindThem) {
    struct Case {
        const char* scenario;
        const char* said;
    } cases[] = {
        {"5 watch x2\n", "watch x2: no replay is playing"},
        {"30 click finalwatch\n31 click finalrestart\n", "click finalrestart: a replay is playing"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const GameRun run =
            run_game(dir.path() / "prefs.sqlite3", with(kGivesUp, {"--seconds", "35"}), c.scenario);
        EXPECT_EQ(run.exit_code, 1) << c.scenario;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

bool shows_best_run(const GameRun& run) {
    return run.dumps.at(0)["buttons"].contains("bestrunbutton");
}

TEST(Watching, TheMenuOffersTheBestRunOnceThereIsOne) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    const GameRun before = run_game(prefs, {"--scene", "Menu", "--seconds", "2", "--dump-at", "1"});
    ASSERT_EQ(before.exit_code, 0) << before.err;
    EXPECT_FALSE(shows_best_run(before));
    ASSERT_EQ(run_game(prefs, with(kGivesUp, {"--seconds", "30"})).exit_code, 0);
    // In front of the menu, the best run plays while the menu's clock stands still.
    const GameRun after = run_game(
        prefs, {"--scene", "Menu", "--seconds", "12", "--dump-at", "1", "--dump-at", "6", "--dump-at", "11"},
        "2 click bestrunbutton\n3 watch x4\n8 watch back\n");
    ASSERT_EQ(after.exit_code, 0) << after.err;
    ASSERT_EQ(after.dumps.size(), 3u);
    EXPECT_TRUE(shows_best_run(after));
    EXPECT_DOUBLE_EQ(after.dumps[1]["t"].get<double>(), 2.0);
    EXPECT_GT(after.dumps[2]["t"].get<double>(), 2.0);
}

// The theatre itself: each displayed frame is as many recorded frames as the speed, none when
// paused, and the last picture stays once the file runs out, until the player goes back.
TEST(Watching, SpeedsPauseAndTheEndOfTheFile) {
    TempDir dir;
    ASSERT_EQ(run_game(dir.path() / "prefs.sqlite3", with(kGivesUp, {"--seconds", "30"})).exit_code, 0);
    std::string why;
    const auto file = replay::decode(read(dir.path() / "replays" / "last.hsr"), why);
    ASSERT_TRUE(file) << why;
    replay::Watch watch(*file);
    engine::World& stage = watch.stage();
    EXPECT_EQ(stage.active_name(), "Town");
    const auto frames_after = [&](int displayed) {
        const auto at = stage.clock().frame_count();
        for (int i = 0; i < displayed; ++i) EXPECT_TRUE(watch.frame());
        return stage.clock().frame_count() - at;
    };
    EXPECT_EQ(frames_after(10), 10);
    watch.press("x2");
    EXPECT_EQ(frames_after(10), 20);
    watch.press("x4");
    EXPECT_EQ(frames_after(10), 40);
    watch.press("pause");
    EXPECT_TRUE(watch.paused());
    EXPECT_EQ(frames_after(10), 0);
    watch.press("pause");
    // To the end of the file and on: the picture stands.
    frames_after(60 * 60);
    EXPECT_EQ(frames_after(5), 0);
    watch.press("back");
    EXPECT_FALSE(watch.frame());
}

}  // namespace

namespace {

// The SETTINGS panel's ghost switch: never set it reads on and is saved nowhere (no first-run
// default); each press saves the other.
TEST(Ghost, TheSettingsSwitchSavesOffAndOnAndIsNoFirstRunDefault) {
    TempDir dir;
    const GameRun run = run_game(
        dir.path() / "prefs.sqlite3",
        {"--scene", "Menu", "--seconds", "5", "--dump-at", "1.5", "--dump-at", "2.5", "--dump-at", "3.5"},
        "1 click Open_PopUpPanel SettingsPanel\n2 click ghostswitch\n3 click ghostswitch\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_FALSE(run.dumps[0]["prefs"].contains("ghost"));
    EXPECT_EQ(run.dumps[1]["prefs"]["ghost"], "off");
    EXPECT_EQ(run.dumps[2]["prefs"]["ghost"], "on");
}

TEST(Ghost, ItsTrackIsTheLastRunsPositions) {
    replay::ReplayFile file;
    const auto position = [&](int dz) {
        file.stream += static_cast<char>(replay::record::kPosition);
        replay::put_signed(file.stream, 0);
        replay::put_signed(file.stream, 0);
        replay::put_signed(file.stream, dz);
    };
    file.stream += static_cast<char>(replay::record::kRunStarts);
    position(100);
    position(100);
    file.stream += static_cast<char>(replay::record::kRunStarts);
    position(500);
    position(250);
    const auto track = replay::Ghost::track_of(file.stream);
    ASSERT_EQ(track.size(), 2u);
    EXPECT_FLOAT_EQ(track[1].z - track[0].z, 2.5f);
}

// Drawn (under the test suite's virtual display): the ghost is in the picture and nowhere in the
// world. Two folders hold the same best run, one with the ghost switched off; the same ride on
// each dumps the same, but for that saved switch, and pictures differently.
TEST(Ghost, ItIsDrawnAndChangesNothingInTheRun) {
    TempDir on, off;
    ASSERT_EQ(run_game(on.path() / "prefs.sqlite3",
                       {"--seed", "7", "--autopilot", "--give-up-at", "25", "--seconds", "40"})
                  .exit_code,
              0);
    std::filesystem::copy(
        on.path(), off.path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Both through the menu (which saves its own first-run values), the switch pressed once or twice.
    ASSERT_EQ(run_game(off.path() / "prefs.sqlite3", {"--scene", "Menu", "--seconds", "4"},
                       "1 click Open_PopUpPanel SettingsPanel\n2 click ghostswitch\n")
                  .exit_code,
              0);
    ASSERT_EQ(run_game(on.path() / "prefs.sqlite3", {"--scene", "Menu", "--seconds", "4"},
                       "1 click Open_PopUpPanel SettingsPanel\n2 click ghostswitch\n3 click ghostswitch\n")
                  .exit_code,
              0);
    // A drawn ride, in this process as the command line runs it: its dumps.
    const auto ride = [](const TempDir& dir) {
        const std::vector<std::string> args = {"hoofshot",
                                               "--prefs",
                                               (dir.path() / "prefs.sqlite3").string(),
                                               "--scene",
                                               "Town",
                                               "--autopilot",
                                               "--size",
                                               "640x360",
                                               "--screenshot",
                                               (dir.path() / "ride.png").string(),
                                               "--at",
                                               "9",
                                               "--screenshot",
                                               (dir.path() / "later.png").string(),
                                               "--at",
                                               "12",
                                               "--dump-at",
                                               "9",
                                               "--dump-at",
                                               "12"};
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        EXPECT_EQ(app::run(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
        std::vector<nlohmann::json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.front() == '{') dumps.push_back(nlohmann::json::parse(line));
        return dumps;
    };
    const auto with_ghost = ride(on), without = ride(off);
    ASSERT_EQ(with_ghost.size(), 2u);
    ASSERT_EQ(without.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        auto seen = without[i], seen_with = with_ghost[i];
        EXPECT_EQ(seen["prefs"]["ghost"], "off");
        EXPECT_EQ(seen_with["prefs"]["ghost"], "on");
        seen["prefs"].erase("ghost");
        seen_with["prefs"].erase("ghost");
        EXPECT_EQ(seen, seen_with);
    }
    EXPECT_NE(read(on.path() / "ride.png"), read(off.path() / "ride.png"));
}

}  // namespace

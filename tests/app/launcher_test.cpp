// The command line as a maintainer meets it: bad input is refused before the run, a scenario that
// cannot be carried out fails the run, and every headless run ends with its summary line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/scenario.h"
#include "engine/sqliteprefsstore.h"
#include "support/gamerun.h"
#include "support/paramname.h"

namespace {

using testing_support::run_game;
using testing_support::TempDir;

// One refused command line. The name also ends up in the test's own name, so it must be unique and
// hold only letters, digits and underscores, as GoogleTest requires.
struct BadInput {
    const char* name;
    std::vector<std::string> args;
    // A std::string and not a C string, because one row carries a NUL byte in the middle, where a
    // const char* would end.
    std::string scenario;  // empty: no --input
    const char* message;   // a part of what stderr says
};

class RefusedBeforeTheRun : public testing::TestWithParam<BadInput> {};

// Exit code 2 is for input refused up front; a run that starts and then fails exits 1, as later
// tests check. Empty stdout, no "played" in stderr and no store file together show that the game
// never began.
TEST_P(RefusedBeforeTheRun, ExitsTwoWithAReasonAndRunsNothing) {
    TempDir dir;
    const BadInput& c = GetParam();
    auto r = run_game(dir.path() / "prefs.sqlite3", c.args, c.scenario);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(r.err.find("played"), std::string::npos) << "no run, so no summary: " << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.sqlite3")) << "refused before the store";
}

// A time equal to the end of the run is accepted, so these rows use 5.01 against 5, and 601 or 700
// against the default 600. A quit shuts out every later line, even one at the same second. The NUL
// row gives its length, 8, since the literal would otherwise be cut after "1 du"; the NUL is the
// fifth byte, hence column 5. Each control character comes back as one question mark, so an escape
// and a bell side by side give two.
INSTANTIATE_TEST_SUITE_P(
    Launcher, RefusedBeforeTheRun,
    testing::Values(
        BadInput{"seconds_inf", {"--seconds", "inf"}, "", "bad value for --seconds: \"inf\" (seconds from 0"},
        BadInput{"seconds_nan", {"--seconds", "nan"}, "", "bad value for --seconds: \"nan\""},
        BadInput{"seconds_1e300", {"--seconds", "1e300"}, "", "bad value for --seconds: \"1e300\""},
        BadInput{"seconds_1e18", {"--seconds", "1e18"}, "", "bad value for --seconds: \"1e18\""},
        BadInput{"seconds_negative", {"--seconds", "-1"}, "", "bad value for --seconds: \"-1\""},
        BadInput{"dump_at_inf", {"--dump-at", "inf"}, "", "bad value for --dump-at: \"inf\""},
        BadInput{"give_up_at_nan", {"--give-up-at", "nan"}, "", "bad value for --give-up-at: \"nan\""},
        BadInput{"dump_at_after_the_end",
                 {"--seconds", "5", "--dump-at", "5.01"},
                 "",
                 "--dump-at 5.01 is after the end of the run at 5 s"},
        BadInput{
            "dump_at_after_the_default_end", {"--dump-at", "601"}, "", "after the end of the run at 600 s"},
        BadInput{"scenario_time_1e300", {}, "1 dump\n1e300 quit\n", "line 2: expected a time in seconds"},
        BadInput{"scenario_nul_byte", {}, std::string("1 du\0mp\n", 8), "line 1: a NUL byte at column 5"},
        BadInput{"scenario_after_the_end",
                 {"--seconds", "5"},
                 "1 dump\n5.01 swipe left\n",
                 "line 2: at 5.01 s, after the end of the run at 5 s"},
        BadInput{"scenario_after_the_default_end",
                 {},
                 "700 dump\n",
                 "line 1: at 700 s, after the end of the run at 600 s"},
        BadInput{"scenario_after_a_quit", {}, "1 quit\n2 dump\n", "line 2: at 2 s, after the quit on line 1"},
        BadInput{"scenario_with_a_quit_before_it",
                 {},
                 "1 quit\n1 dump\n",
                 "line 2: at 1 s, after the quit on line 1"},
        BadInput{"scenario_control_characters",
                 {},
                 "1 \x1b]0;owned\x07\x1b[2J\n",
                 "line 1: unknown command \"?]0;owned??[2J\""},
        BadInput{"scenario_control_characters_in_an_argument",
                 {},
                 "1 key \x1b[2J\n",
                 "line 1: unknown key \"?[2J\""},
        BadInput{"scenario_a_device",
                 {"--input", "/dev/zero"},
                 "",
                 "the scenario \"/dev/zero\" is neither a file nor a pipe"},
        BadInput{"unknown_scene", {"--scene", "Twon"}, "", "no scene named \"Twon\""},
        BadInput{"unknown_scene_with_an_escape", {"--scene", "\x1b[2J"}, "", "no scene named \"?[2J\""}),
    testing_support::field_name<BadInput>);

// The temporary folder itself serves as the script, so the path exists and can be opened; only its
// kind is wrong.
TEST(Launcher, AScenarioThatIsAFolderIsRefused) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--input", dir.path().string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("is a folder, not a file"), std::string::npos) << r.err;
}

TEST(Launcher, AScenarioIsReadFromAPipe) {
    TempDir dir;
    const auto fifo = dir.path() / "script";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the write needs its own
    // thread; on this one the game would never be started. The temporary stream closes at the end
    // of the statement, which gives the game its end of file.
    std::thread writer([&] { std::ofstream(fifo) << "0.5 dump\n"; });
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "1", "--input", fifo.string()});
    // Joined before the next ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable ends the whole test program.
    writer.join();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["t"], 0.5);
}

TEST(Launcher, AScenarioPastTheSizeLimitIsRefused) {
    TempDir dir;
    const auto script = dir.path() / "script";
    {
        // The inner scope closes the stream, so the whole script is on disk before the game reads
        // it.
        std::ofstream out(script);
        // Each line is 2 + 1021 + 1 = 1024 bytes of comment, so the script has nothing wrong with
        // it but its size.
        const std::string comment = "# " + std::string(1021, '-') + "\n";
        // The size is tested before each write, so the loop stops only once the file is past the
        // limit: with 4 MiB, 4097 lines are written, one more than fit.
        for (std::size_t size = 0; size <= headless::kMaxScenarioBytes; size += comment.size())
            out << comment;
    }
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--input", script.string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("is larger than 4 MiB; scripts are read up to that size"), std::string::npos)
        << r.err;
}

// The game's own "Yes, quit" ends the run before the lines after it: they are named, as a
// dump the run never reaches is.
TEST(Launcher, LinesTheGameQuitBeforeEndTheRunNamingTheFirst) {
    TempDir dir;
    // Ten seconds cover all four lines, so the script passes the checks made before the run and
    // the failure can only come from the quit during it.
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Menu", "--seconds", "10"},
                      "1 click exitbutton\n1.5 click exityes\n2 dump\n3 swipe left\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(": line 3: the game quit by itself at 1.5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("before this line's 2 s"), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty());
}

// Bad input is refused before the store is touched: it is not reset, nor set aside when damaged,
// and nothing is written beside it.
TEST(Launcher, BadInputLeavesTheStoreWhereItIs) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string scenario;
        // Empty stands for a valid store with 1234 coins, which the loop makes; the reset rows
        // need one, so that a reset would show.
        std::string store;  // the file's bytes
    };
    const std::string damaged = "not a store at all";
    const Case cases[] = {
        {"reset, unknown scene", {"--reset", "--scene", "Twon"}, "", ""},
        {"damaged store, unknown scene", {"--scene", "Twon"}, "", damaged},
        {"reset, line after the end", {"--reset", "--seconds", "1"}, "2 dump\n", ""},
        {"damaged store, line after a quit", {}, "1 quit\n2 dump\n", damaged},
        {"reset, bad scenario line", {"--reset"}, "1 jump\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto prefs = dir.path() / "prefs.sqlite3";
        if (c.store.empty()) {
            // The temporary store is destroyed at the end of the statement, so the test does not
            // hold it open while the game runs.
            engine::SqlitePrefsStore(prefs).set_int("totalcoins", 1234);
        } else {
            std::ofstream(prefs) << c.store;
        }
        // Names only: a new file, or one moved aside, shows up here, while changed contents are
        // checked separately below.
        auto listing = [&] {
            std::set<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                if (!e.path().filename().string().starts_with("scenario-"))  // run_game's script
                    names.insert(e.path().filename().string());
            return names;
        };
        const auto before = listing();
        auto r = run_game(prefs, c.args, c.scenario);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        // Compared before the store is opened again, so that whatever opening it may create is not
        // blamed on the game.
        EXPECT_EQ(listing(), before);
        // A valid store must still hold its coins, which a reset would have lost; a damaged one
        // must match byte for byte. The unnamed ifstream lives until the end of the full
        // expression, so its buffer is still there while the iterators read it.
        if (c.store.empty())
            EXPECT_EQ(engine::SqlitePrefsStore(prefs).get_int("totalcoins"), 1234);
        else
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(std::ifstream(prefs).rdbuf()), {}), c.store);
    }
}

TEST(Launcher, AClickWithNoButtonToPressEndsTheRunNamingTheLine) {
    TempDir dir;
    // The pause panel is hidden at 5 s, so its resume button cannot be pressed; the run stops
    // there and the dump at 6 s never comes.
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "10"},
                      "4 dump\n5 click resumebutton\n6 dump\n", testing_support::quiet_town());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(": line 2: click resumebutton: no active, interactable button"), std::string::npos)
        << r.err;
    // An ASSERT, since the next line indexes the first dump. The dump at 4 s shows that the run
    // was under way and kept what it had done before the failing click.
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["t"], 4);

    // A name with control characters in it is shown as the script's bad lines are.
    r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "1"}, "0.5 click \x1b]0;owned\x07\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(": line 1: click ?]0;owned?: no active"), std::string::npos) << r.err;
    // Checked apart from the message above, because a raw escape could still appear elsewhere in
    // stderr.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

TEST(Launcher, AHeadlessRunEndsWithItsSummary) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "20", "--autopilot"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The autopilot rides 17 s after "GO!": a score near 170, some coins and a distance travelled.
    const std::string expected_start = "hoofshot: 20.00 s played: score ";
    auto at = r.err.find(expected_start);
    ASSERT_NE(at, std::string::npos) << r.err;
    int score = 0, best = 0;
    long long coins = 0;
    double distance = 0;
    char where[512] = {};
    // The scan starts just after the fixed words. It returns 5 only if every figure and the path
    // were read, so a summary saying "progress not saved" fails here. The width 511 leaves room in
    // the buffer for the closing NUL.
    ASSERT_EQ(std::sscanf(r.err.c_str() + at + expected_start.size(),
                          "%d, coins earned %lld, distance %lf units, best %d; progress saved in %511[^\n]",
                          &score, &coins, &distance, &best, where),
              5)
        << r.err;
    // About 10 points a second over 17 s gives 170; the bound leaves 20 points of slack.
    EXPECT_GE(score, 150);
    EXPECT_GT(coins, 0);
    // This comes to 800 units, with one of the 17 riding seconds left as slack.
    EXPECT_GT(distance, 10.0 * 5 * 16);  // at least the start speed for 16 s
    EXPECT_EQ(where, (dir.path() / "prefs.sqlite3").string());
}

TEST(Launcher, TheSummarySaysWhenTheProgressWasNotSaved) {
    TempDir dir;
    // A file where the store's folder should be: nothing can be made there, so the run plays in
    // memory.
    std::ofstream(dir.path() / "afile") << "not a folder";
    auto r = run_game(dir.path() / "afile" / "prefs.sqlite3", {"--seconds", "1", "--scene", "Town"});
    // Being unable to save does not fail the run. The zeros expected below hold because one second
    // ends before any riding starts: a 20 s run rides for only 17.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(
        r.err.find("coins earned 0, distance 0 units, best 0; progress not saved: it lived in memory only"),
        std::string::npos)
        << r.err;
}

// Each line of output gives a time, one or more label names split by commas, a colon and the text.
// The test keeps what each label said last and compares every new telling with it.
TEST(Launcher, NarrationTellsEachChangeOnceAndTwinLabelsOnOneLine) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "12", "--narrate", "--autopilot"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, std::pair<double, std::string>> last;  // label -> when, what it told
    std::set<std::pair<double, std::string>> told_at;            // (when, text) of every line
    std::istringstream lines(r.out);
    int coin_lines = 0;
    for (std::string line; std::getline(lines, line);) {
        double at = 0;
        char names[256] = {};
        int used = 0;
        // The result is 2 because %n is not counted as a conversion; it stores how many characters
        // were consumed, which is where the text begins. For "3.0 s  a, b: 7" the names are "a,
        // b", used is 13 and the text is "7".
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf s  %255[^:]: %n", &at, names, &used), 2) << line;
        const std::string text = line.substr(static_cast<std::size_t>(used));
        // The insertion fails if an earlier line gave the same text at the same time: those labels
        // should have been joined on one line.
        EXPECT_TRUE(told_at.emplace(at, text).second)
            << "labels told the same together share a line: " << line;
        if (std::string(names).find("gameplaycoins") != std::string::npos) ++coin_lines;
        std::istringstream each(names);
        // std::ws drops the space after each comma, so a label has the same key wherever it stands
        // in the list.
        for (std::string name; std::getline(each >> std::ws, name, ',');) {
            auto told = last.find(name);
            // A label's first telling has nothing to be compared with.
            if (told != last.end()) {
                EXPECT_NE(told->second.second, text) << "told twice: " << line;
                // The tolerance absorbs rounding: 4.1 - 3.1 in doubles comes out just below 1.
                EXPECT_GE(at - told->second.first, 1.0 - 1e-9) << "more than once a second: " << line;
            }
            last[name] = {at, text};
        }
    }
    // At least two tellings, so that the checks on repeated labels have had something to compare.
    EXPECT_GT(coin_lines, 1) << r.out;
    // If the label was never told, the lookup adds an empty text and the comparison fails instead
    // of throwing.
    EXPECT_EQ(last["CountDownText"].second, "GO!");
}

TEST(Launcher, TheExampleScenarioInTheDocsRunsAsItsCommentsSay) {
    std::ifstream file(std::string(HOOFSHOT_SOURCE_DIR) + "/docs/example-scenario.txt");
    // Without this a missing file would give an empty script, and the failure would show up far
    // from its cause.
    ASSERT_TRUE(file) << "docs/example-scenario.txt";
    std::stringstream script;
    script << file.rdbuf();
    TempDir dir;
    // The run must last at least as long as the script's latest line, or the game refuses the
    // script with exit code 2.
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "8"}, script.str());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(2.5)["labels"]["CountDownText"], "1");
    EXPECT_EQ(r.at(5.6)["rider"]["lane"], -1);
    EXPECT_EQ(r.at(5.6)["animators"]["man"]["shoot"], 1);
    // A time scale of 0 is the pause; the dump at 7.5 s must show it back at 1 and the rider
    // moving again.
    EXPECT_EQ(r.at(6.5)["timescale"], 0);
    const auto& riding = r.at(7.5);
    EXPECT_EQ(riding["timescale"], 1);
    EXPECT_GT(riding["run"]["speed"].get<double>(), 0);
    // Every dump is searched, so a crash is reported with the time of the first dump that shows
    // it.
    for (const auto& d : r.dumps) {
        for (const auto& name : d["active"]) EXPECT_NE(name, "deathpanel") << "crashed by t = " << d["t"];
    }
}

}  // namespace

// A dump lists every button a player can press where it is drawn: on a headless run's screen of
// --size, or of 1920 x 1080, with the topmost-left origin a window has.
TEST(Launcher, DumpsListEachPressableButtonWhereItIsDrawn) {
    TempDir dir;
    // Runs the menu for one second with the extra arguments and returns its buttons keyed by name;
    // if two shared a name, the later one would be kept.
    const auto rects = [&](std::vector<std::string> size) {
        std::vector<std::string> args{"--scene", "Menu", "--seconds", "1", "--dump-at", "1"};
        args.insert(args.end(), size.begin(), size.end());
        auto r = run_game(dir.path() / "prefs.sqlite3", args);
        // EXPECT and not ASSERT: a failed ASSERT does a plain return, which does not compile in a
        // lambda that returns a map.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::map<std::string, nlohmann::json> by_name;
        for (const auto& rect : r.at(1)["rects"]) by_name[rect["name"]] = rect;
        return by_name;
    };
    // Both screens have the same shape, so every position and size must halve exactly; another
    // shape could lay the menu out differently.
    const auto full = rects({}), half = rects({"--size", "960x540"});
    ASSERT_TRUE(full.count("dailyrewardbutton"));
    const auto& daily = full.at("dailyrewardbutton");
    EXPECT_GT(daily["x"], 960);  // the menu's column stands on the right
    EXPECT_GT(daily["w"], 0);
    for (const auto& [name, r] : full) {
        EXPECT_GE(r["x"], 0) << name;
        EXPECT_LE(r["x"].get<double>() + r["w"].get<double>(), 1920) << name;
        EXPECT_LE(r["y"].get<double>() + r["h"].get<double>(), 1080) << name;
        ASSERT_TRUE(half.count(name)) << name;
        for (const char* k : {"x", "y", "w", "h"})
            EXPECT_NEAR(half.at(name)[k].get<double>(), r[k].get<double>() / 2, 0.01) << name << " " << k;
        // The id must not depend on the screen's size or change between two runs.
        EXPECT_EQ(half.at(name)["id"], r["id"]) << name;
    }
    // The daily reward panel is hidden: its buttons are not listed until it opens.
    EXPECT_FALSE(full.count("claimbutton"));

    // A notch on either side: the menu moves in and shrinks to fit between them.
    const auto notched = rects({"--safe-area", "60,0,60,0"});
    // The safe area takes 60 off the left and the right, so buttons must lie between 60 and 1920 -
    // 60 = 1860, give or take rounding.
    for (const auto& [name, r] : notched) {
        EXPECT_GE(r["x"].get<double>(), 60 - 0.01) << name;
        EXPECT_LE(r["x"].get<double>() + r["w"].get<double>(), 1860 + 0.01) << name;
    }
    EXPECT_LT(notched.at("dailyrewardbutton")["w"].get<double>(), daily["w"].get<double>());
    // Too few numbers, too many, a negative one and one that is not a number: each is refused with
    // exit code 2.
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "-1,0,0,0", "a,0,0,0"})
        EXPECT_EQ(run_game(dir.path() / "prefs.sqlite3", {"--safe-area", bad}).exit_code, 2) << bad;
}

// --dump-widgets lists every shown widget as drawn, with the widget that holds it and the panel
// picture it is drawn on, by id; a plain dump leaves the section out.
TEST(Launcher, DumpsListEveryShownWidgetWithWhatHoldsIt) {
    TempDir dir;
    // The click comes at 1 s and the dump at 2 s, which gives the panel a second to open.
    const std::string open_settings = "1 click Open_PopUpPanel SettingsPanel\n";
    const auto widgets = [&](const char* size) -> std::map<std::string, nlohmann::json> {
        auto r = run_game(
            dir.path() / "prefs.sqlite3",
            {"--scene", "Menu", "--size", size, "--seconds", "2", "--dump-at", "2", "--dump-widgets"},
            open_settings);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::map<std::string, nlohmann::json> by_name;
        // Id 0 means that nothing holds the widget, so it is entered beforehand with an empty
        // name.
        std::map<std::int64_t, std::string> names{{0, ""}};
        for (const auto& w : r.at(2)["widgets"]) {
            by_name[w["name"]] = w;
            names[w["id"]] = w["name"];
        }
        // A second pass, because a widget may be listed before its parent or backdrop; all ids
        // must be known before they are turned into names.
        for (auto& [name, w] : by_name) {
            // Checked before the lookups below, which would add an empty name for an unknown id
            // and make it look like no parent at all.
            EXPECT_TRUE(names.count(w["parent"]) && names.count(w["backdrop"])) << w;
            w["parent"] = names[w["parent"]];
            w["backdrop"] = names[w["backdrop"]];
        }
        return by_name;
    };
    const auto full = widgets("1920x1080"), half = widgets("960x540");
    // Each row is a widget, its parent and its backdrop, with an empty string for none. A button's
    // label has the button as its parent and no backdrop of its own.
    for (const auto& [name, parent, backdrop] : std::vector<std::array<std::string, 3>>{
             {"settingsclose", "", "settingsbacking"},
             {"settingscloselabel", "settingsclose", ""},
             {"playbuttonlabel", "playbutton", ""},
             {"playbutton", "", "menubuttonsbacking"},
         }) {
        ASSERT_TRUE(full.count(name)) << name;
        EXPECT_EQ(full.at(name)["parent"], parent) << name;
        EXPECT_EQ(full.at(name)["backdrop"], backdrop) << name;
        EXPECT_EQ(full.at(name)["outside"], false) << name;
    }
    for (const auto& [name, w] : full) {
        // Only widgets inside the settings panel are compared between the two sizes.
        if (!w["under"].contains("SettingsPanel")) continue;  // the menu behind has slid away
        ASSERT_TRUE(half.count(name)) << name;
        for (const char* k : {"x", "y", "w", "h"})
            EXPECT_NEAR(half.at(name)[k].get<double>(), w[k].get<double>() / 2, 0.01) << name << " " << k;
    }

    auto plain =
        run_game(dir.path() / "prefs.sqlite3", {"--scene", "Menu", "--seconds", "1", "--dump-at", "1"});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    // The key itself must be absent; an empty list would fail too.
    EXPECT_FALSE(plain.at(1).contains("widgets"));
}

// Whole headless runs through the SDK stand-ins: the advert revive on the death panel, the
// banners during a run, a restart that brings a second controller, the consent form and the
// app-services check, all read from dumps and the log.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "scenes/streetlayout.h"
#include "support/gamerun.h"
#include "support/paramname.h"

namespace {

using testing_support::dumps_every;
using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;
using K = scenes::StreetItem::Kind;

// Plays the whole game without a window from a script of timed commands, then reads what happened
// from the JSON dumps taken at chosen times and from the log. Each test has its own temporary
// folder; the preferences and the consent answer live there, so a second run in the same folder
// acts as the next launch. A dump's frame number tells whether the world moved on or stood still
// behind an advert. Times are given in seconds, and a moment can be checked only if the script
// asked for a dump there. The small helpers search the active objects, the log lines and the
// adverts asked for.
bool is_active(const nlohmann::json& dump, const std::string& name) {
    for (const auto& n : dump["active"])
        if (n == name) return true;
    return false;
}

// Matches whole lines only, so the expected text must be complete.
int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Loads of a format asked for in the dumps from `from` to `to` seconds.
int loads(const GameRun& r, const std::string& format, double from, double to) {
    int n = 0;
    // Both ends count, and the 1e-9 keeps a dump at 7.3 from falling outside through rounding.
    // Only moments the script dumps are seen, so a span has to be dumped frame by frame for a
    // total to mean anything.
    for (const auto& d : r.dumps)
        if (d["t"].get<double>() >= from - 1e-9 && d["t"].get<double>() <= to + 1e-9)
            for (const auto& l : d["ads"]["loads"]) n += l["format"] == format;
    return n;
}

TEST(AdScenario, TheAdvertReviveRevivesTheRiderAfterTheAdvertIsWatchedAndPaysNothing) {
    TempDir dir;
    scenes::TownSettings town;
    // The same single block in every segment brings the crash at a known time, whichever segments
    // the street is made of.
    for (auto& seg : town.street.segments) seg = {{K::Block, 0, 60}};
    // The rider crashes at about 4 s; the panel has slid in and paused the game by 5 s.
    std::string script = "5 click advertrevive\n7 ad watch\n" + dumps_every(1.0 / 60, 4.9, 8);
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Town", "--seconds", "8.5"}, script, town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& watching = r.at(6);
    EXPECT_EQ(watching["ads"]["showing"], "rewarded");
    EXPECT_EQ(watching["timescale"], 0);
    EXPECT_TRUE(is_active(watching, "deathpanel"));
    EXPECT_EQ(loads(r, "rewarded", 5, 7), 0) << "the reload waits while game time stands still";

    const auto& revived = r.at(7);
    EXPECT_EQ(revived["ads"]["showing"], "");
    EXPECT_FALSE(is_active(revived, "deathpanel"));
    EXPECT_EQ(revived["run"]["speed"], 3.5);
    EXPECT_EQ(revived["timescale"], 1);
    // The key may be absent before any coins are stored, hence the default of 0 on both sides.
    EXPECT_EQ(revived["prefs"].value("totalcoins", 0), r.at(4.9)["prefs"].value("totalcoins", 0));
    auto lines = r.log_lines();
    EXPECT_EQ(count(lines, "Rewarded ad opening."), 1);
    EXPECT_EQ(count(lines, "Rewarded ad granted a reward: 10"), 1);
    EXPECT_EQ(count(lines, "Rewarded ad closed."), 1);
    // Ends one frame before 7.3, so this and the next check together pin the reload to a single
    // frame.
    EXPECT_EQ(loads(r, "rewarded", 7, 7.3 - 1.0 / 60), 0);
    EXPECT_EQ(loads(r, "rewarded", 7.3, 7.3), 1) << "0.3 s of game time after the revive";
}

// Reward, then closed, and the revive they bring, all on the first frame the app runs after the
// advert: nothing of it happens while the world stands behind the video.
TEST(AdScenario, ARewardedReviveComesAsRewardThenClosedOnTheFirstFrameAfterTheAdvert) {
    TempDir dir;
    scenes::TownSettings town;
    for (auto& seg : town.street.segments) seg = {{K::Block, 0, 60}};
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Town", "--seconds", "7.5"},
                      "5 click advertrevive\n7 ad watch\n" + testing_support::dump_every_frame(5, 7.1), town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The frame number at the moment the advert came up; it must not change until the advert is
    // gone.
    const auto held = r.at(5)["frame"].get<int>();
    // Steps through the frames strictly between 5 and 7 seconds; the 1e-9 keeps rounding from
    // letting the frame at 7 in.
    for (double t = 5 + 1.0 / 60; t < 7 - 1e-9; t += 1.0 / 60) {
        const auto& d = r.at(t);
        ASSERT_EQ(d["ads"]["showing"], "rewarded") << t;
        EXPECT_EQ(d["frame"], held) << t;
        // The advert's opening is held back too: its line appears only in the dump at 7.
        EXPECT_TRUE(d["log"].empty()) << t << ": " << d["log"];
        EXPECT_EQ(d["run"]["speed"], 0) << t;
    }
    const auto& after = r.at(7);
    // One frame further, although two seconds went by.
    EXPECT_EQ(after["frame"], held + 1);
    std::vector<std::string> lines;
    for (const auto& l : after["log"]) lines.push_back(l["text"]);
    // The whole list is compared, so a line too many or in another order fails as well.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Rewarded ad opening.", "Rewarded ad recorded an impression.",
                                        "Rewarded ad received a paid event. (currency: USD, value: 1200",
                                        "Rewarded ad granted a reward: 10", "Rewarded ad closed."}));
    EXPECT_EQ(after["run"]["speed"], 3.5);
    EXPECT_FALSE(is_active(after, "deathpanel"));
}

// On the way into a run the interstitial comes up over the loading panel. The game stands where it
// stood behind it, however long it stays, and the run starts only once it is closed.
struct IntoARun {
    std::string name;
    std::string scene;
    std::string press;  // the presses that ask for the advert
    double shown;       // when it comes up
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // its bytes.
    friend void PrintTo(const IntoARun& c, std::ostream* os) { *os << c.name; }
};

class TheWayIntoARun : public testing::TestWithParam<IntoARun> {};

TEST_P(TheWayIntoARun, StandsStillBehindTheInterstitialUntilItIsClosed) {
    TempDir dir;
    const auto& c = GetParam();
    // Just after the last dump of the waiting time at shown + 8: the menu's advert closes at 10.3
    // and the restart's at 13.7. The swipe at 8.5 therefore falls behind the advert in both cases.
    const double closed = c.shown + 8.2;
    auto r = run_game(
        dir.path() / "prefs.sqlite3", {"--scene", c.scene, "--seconds", std::to_string(closed + 6)},
        c.press + testing_support::dumps_every(0.5, c.shown, c.shown + 8) + "8.5 swipe left\n" +
            std::to_string(closed) + " ad close\n" + testing_support::dump_every_frame(closed, closed + 5.5));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& up = r.at(c.shown);
    ASSERT_EQ(up["ads"]["showing"], "interstitial");
    EXPECT_TRUE(is_active(up, "LoadingPanel"));
    for (double t = c.shown + 0.5; t <= c.shown + 8 + 1e-9; t += 0.5) {
        const auto& d = r.at(t);
        EXPECT_EQ(d["ads"]["showing"], "interstitial") << t;
        // An equal frame number means that the world did not run at all, which is stronger than
        // the equal score and player below.
        EXPECT_EQ(d["frame"], up["frame"]) << t;
        EXPECT_EQ(d["scene"], up["scene"]) << t;
        EXPECT_EQ(d["run"]["score"], up["run"]["score"]) << t;
        EXPECT_EQ(d["player"], up["player"]) << t;
        EXPECT_FALSE(d["labels"].contains("CountDownText")) << "no countdown has started at " << t;
    }

    // Closed: the load's last moments, then the new run's countdown from "3", its rider at the spawn.
    const nlohmann::json* first = nullptr;
    // The label is missing until the countdown starts, so it is read with an empty default. The
    // pointer into the dumps stays valid because they are not changed afterwards.
    for (const auto& d : r.dumps)
        if (d["t"] >= closed && d["labels"].value("CountDownText", "") == "3") {
            first = &d;
            break;
        }
    ASSERT_NE(first, nullptr) << "the run's scene never came";
    const double start = (*first)["t"];
    // At most a quarter of a second of loading is left after closing, and one frame more.
    EXPECT_LE(start - closed, 0.25 + 1.0 / 60 + 1e-9);
    // The swipe made behind the advert must not have moved the rider out of the middle lane.
    EXPECT_EQ((*first)["rider"]["lane"], 0);
    // \"3\", \"2\" and \"1\" last a second each.
    const auto& go = r.at(start + 3);
    EXPECT_EQ(go["labels"]["CountDownText"], "GO!");
    EXPECT_EQ(go["player"], (*first)["player"]) << "the rider waits at the spawn through the countdown";
    EXPECT_LE(go["run"]["score"], 1) << "no run went on behind the advert";
    // And it plays as any run: the score climbs, the rider rides on, nothing has killed it.
    const auto& riding = r.at(start + 5);
    EXPECT_GE(riding["run"]["score"], 18);
    EXPECT_GT(riding["player"]["z"], go["player"]["z"]);
    EXPECT_FALSE(is_active(riding, "deathpanel"));
    EXPECT_EQ(riding["timescale"], 1);
}

// From the menu the advert comes a tenth of a second after the last press, and on a restart with
// the press itself.
INSTANTIATE_TEST_SUITE_P(
    Ways, TheWayIntoARun,
    testing::Values(IntoARun{"FromTheMenu", "Menu",
                             "0.5 click playbutton\n1 click nextbutton\n2 click LoadScene Town\n", 2.1},
                    IntoARun{"Restart", "Town", "5 click pausebutton\n5.5 click restartbutton\n", 5.5}),
    [](const testing::TestParamInfo<IntoARun>& info) { return info.param.name; });

// What stands in front of a ride takes the player from it, as lost focus does: the pause control
// is pressed once. An advert suspends the world; the consent form is a dialog over the running
// app. Neither lets a tap through to the game behind it.
TEST(AdScenario, AnAdvertOrTheConsentFormOverARidePressesPauseAndTakesEveryTap) {
    TempDir dir;
    auto advert = run_game(dir.path() / "advert.sqlite3", {"--scene", "Town", "--seconds", "7"},
                           "4.5 app background\n4.5 app foreground\n4.6 dump\n5 dump\n"
                           "5.1 click resumebutton\n");
    // A click that cannot reach the game ends the run with code 1 and an error naming the script's
    // line; the dumps made before it can still be read.
    EXPECT_EQ(advert.exit_code, 1);
    EXPECT_NE(advert.err.find("line 5: click resumebutton: a full-screen advert is in front of the game"),
              std::string::npos)
        << advert.err;
    EXPECT_EQ(advert.at(4.6)["ads"]["showing"], "appopen");
    EXPECT_TRUE(is_active(advert.at(4.6), "pausepanel"));
    // Different times but the same frame: the advert stops the world.
    EXPECT_EQ(advert.at(5)["frame"], advert.at(4.6)["frame"]);

    auto consent = run_game(dir.path() / "consent.sqlite3", {"--scene", "Town", "--seconds", "3"},
                            "0 consent status required\n1 dump\n1.5 dump\n2 click resumebutton\n");
    EXPECT_EQ(consent.exit_code, 1);
    EXPECT_NE(consent.err.find("line 4: click resumebutton: the consent form is in front of the game"),
              std::string::npos)
        << consent.err;
    ASSERT_TRUE(consent.at(1)["consent"]["form_showing"].get<bool>());
    EXPECT_TRUE(is_active(consent.at(1), "pausepanel"));
    // Half a second at 60 frames a second is 30 frames, so here the world does run.
    EXPECT_EQ(consent.at(1.5)["frame"].get<int>(), consent.at(1)["frame"].get<int>() + 30)
        << "the app runs on behind the form";
}

TEST(AdScenario, AnAdvertClosedEarlyLeavesThePanel) {
    TempDir dir;
    scenes::TownSettings town;
    for (auto& seg : town.street.segments) seg = {{K::Block, 0, 60}};
    // The same crash and click as in the revive tests, but the advert is closed and not watched to
    // its end.
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Town", "--seconds", "7"},
                      "5 click advertrevive\n6 ad close\n6.1 dump\n", town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(is_active(r.at(6.1), "deathpanel"));
    EXPECT_EQ(count(r.log_lines(), "Rewarded ad granted a reward: 10"), 0);
}

TEST(AdScenario, TheGameplayBannerExistsHiddenWhileTheMenuBannerShowsDuringARun) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Town", "--seconds", "5"}, "4 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& banners = r.at(4)["ads"]["banners"];
    // The checks below go by position in the list, so the size is settled first.
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0]["width"], 320);
    EXPECT_FALSE(banners[0]["visible"].get<bool>());
    EXPECT_TRUE(banners[1]["adaptive"].get<bool>());
    EXPECT_TRUE(banners[1]["visible"].get<bool>());
}

TEST(AdScenario, ARestartBringsASecondControllerThatGoesAtOnce) {
    TempDir dir;
    // Restarting loads the scene again, and with it another AdMob object while the first is still
    // there.
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Town", "--seconds", "3"},
                      "1 click countdownpause\n1.1 click restartbutton\n2.5 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& d = r.at(2.5);
    // The second controller must not start the SDK again.
    EXPECT_EQ(d["ads"]["initialize_calls"], 1);
    int objects = 0;
    // Counts active objects by name; a second controller that stayed would make it 2.
    for (const auto& n : d["active"]) objects += n == "AdMob";
    EXPECT_EQ(objects, 1);
}

TEST(AdScenario, AppServicesFailureLogsOneErrorNamingTheStatus) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Town", "--seconds", "1"},
                      "0 deps missing\n0.5 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> errors;
    // Gathers every error, so a second one would fail the comparison just as a wrong text would.
    for (const auto& l : r.at(0.5)["log"])
        if (l["level"] == "error") errors.push_back(l["text"]);
    EXPECT_EQ(errors,
              std::vector<std::string>{"Could not resolve all Firebase dependencies: UnavailableMissing"});
}

// ---- consent ----

GameRun consent_run(const TempDir& dir, const std::string& script, std::vector<std::string> args = {}) {
    // The list is a copy, so adding to it does not touch the caller's. Callers that pass the same
    // folder again get the next launch, with the answer of the last one still there.
    args.insert(args.end(), {"--scene", "Town", "--seconds", "3"});
    return run_game(dir.path() / "prefs.sqlite3", args, script);
}

TEST(Consent, WhileConsentIsRequiredTheFormComesBackAfterEveryDismissalUntilAnswered) {
    TempDir dir;
    auto r = consent_run(
        dir,
        "0.5 dump\n0.6 consent dismiss\n1 dump\n1.1 consent dismiss\n1.5 dump\n1.6 consent answer\n"
        "2.5 dump\n",
        {"--consent-required"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0.5)["consent"]["status"], "required");
    EXPECT_TRUE(r.at(0.5)["consent"]["form_showing"].get<bool>());
    // The form shown at the start is the first and each dismissal brings one more: 2 after the one
    // at 0.6 and 3 after the one at 1.1. The answer at 1.6 adds none.
    EXPECT_EQ(r.at(1)["consent"]["forms_shown"], 2);
    EXPECT_EQ(r.at(1.5)["consent"]["forms_shown"], 3);
    EXPECT_FALSE(r.at(2.5)["consent"]["form_showing"].get<bool>());
    EXPECT_EQ(r.at(2.5)["consent"]["status"], "obtained");
    EXPECT_EQ(r.at(2.5)["consent"]["forms_shown"], 3);

    // The answer is kept: the next launch does not ask again.
    auto again = consent_run(dir, "1 dump\n", {"--consent-required"});
    EXPECT_EQ(again.at(1)["consent"]["status"], "obtained");
    EXPECT_EQ(again.at(1)["consent"]["forms_shown"], 0);
}

// An answer file that cannot be read counts as no answer: the player is asked again, says so in
// one line, and the answer replaces what stood there; a link's target is never written.
TEST(Consent, AnUnreadableAnswerIsAskedAgainAndReplacedByTheNewAnswer) {
    namespace fs = std::filesystem;
    // One thing that may stand where the answer belongs: make puts it there, and damage is the
    // reason the log must give. The second path is a file beside it that a link can point to.
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& other)> make;
        const char* damage;
    };
    // Some of these would do more than give a wrong answer if they were simply read: opening a
    // FIFO waits for a writer, /dev/zero never ends, and the huge file is 200 MiB.
    const Case cases[] = {
        {"garbage", [](auto& f, auto&) { std::ofstream(f) << "obtai\x01"; }, "it is not an answer"},
        {"empty", [](auto& f, auto&) { std::ofstream{f}; }, "it is empty"},
        {"huge",
         [](auto& f, auto&) {
             // The file has to exist before it can be resized.
             std::ofstream{f};
             fs::resize_file(f, 200 << 20);
         },
         "it is larger than"},
        {"a FIFO", [](auto& f, auto&) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "it is not a regular file"},
        {"a link to /dev/zero", [](auto& f, auto&) { fs::create_symlink("/dev/zero", f); },
         "it is a symbolic link"},
        {"a link to a file", [](auto& f, auto& o) { fs::create_symlink(o, f); }, "it is a symbolic link"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto file = dir.path() / "consent";
        const auto other = dir.path() / "notes.txt";
        // This text would count as an answer, so following the link would show \"obtained\" and no
        // form.
        std::ofstream(other) << "obtained\n";
        c.make(file, other);
        auto r = consent_run(dir, "1 dump\n1.1 consent answer\n2 dump\n", {"--consent-required"});
        ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
        EXPECT_EQ(r.at(1)["consent"]["status"], "required") << c.what;
        EXPECT_EQ(r.at(1)["consent"]["forms_shown"], 1) << c.what;
        EXPECT_EQ(r.at(2)["consent"]["status"], "obtained") << c.what;
        std::vector<std::string> errors;
        for (const auto& d : r.dumps)
            for (const auto& l : d["log"])
                if (l["level"] == "error") errors.push_back(l["text"]);
        // Exactly one error over all the dumps: neither silence nor a repeat will do.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("holds no answer (" + std::string(c.damage)), std::string::npos)
            << errors[0];
        std::stringstream kept;
        kept << std::ifstream(other).rdbuf();
        EXPECT_EQ(kept.str(), "obtained\n") << c.what << ": the link's target is untouched";
        // symlink_status looks at the path itself, so a link left in place would fail even if it
        // led to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.what;
        // A new launch in the same folder proves that the file now holds an answer that can be
        // read.
        auto again = consent_run(dir, "1 dump\n", {"--consent-required"});
        EXPECT_EQ(again.at(1)["consent"]["status"], "obtained") << c.what;
        EXPECT_EQ(again.at(1)["consent"]["forms_shown"], 0) << c.what;
    }
}

// A folder cannot be replaced by the answer, nor written through a link at the spare copy's
// name: the answer then holds for this run, and the next one asks again.
TEST(Consent, AnAnswerThatCannotBeKeptLastsTheRunAndSaysWhy) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& other)> make;
        std::vector<std::string> errors;  // the start of each error line
    };
    // The folder fails twice, once when the answer is looked for at the start and once when the
    // new one is to be stored. With the link there is no old answer to complain about, so only the
    // storing fails.
    const Case cases[] = {
        {"a folder",
         [](auto& f, auto&) { fs::create_directories(f / "inside"); },
         {"consent: \"", "consent: cannot keep the answer"}},
        {"a link at the spare copy",
         [](auto& f, auto& o) { fs::create_symlink(o, f.string() + ".new"); },
         {"consent: cannot keep the answer"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto file = dir.path() / "consent";
        const auto other = dir.path() / "notes.txt";
        std::ofstream(other) << "the player's own notes\n";
        c.make(file, other);
        // The last dump comes well after the answer, to show that the form does not return
        // although nothing was stored.
        auto r = consent_run(dir, "1 dump\n1.1 consent answer\n2 dump\n2.5 dump\n", {"--consent-required"});
        ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
        EXPECT_EQ(r.at(1)["consent"]["forms_shown"], 1) << c.what;
        EXPECT_EQ(r.at(2.5)["consent"]["status"], "obtained") << c.what;
        EXPECT_EQ(r.at(2.5)["consent"]["forms_shown"], 1) << c.what << ": not asked again this run";
        std::vector<std::string> errors;
        for (const auto& d : r.dumps)
            for (const auto& l : d["log"])
                if (l["level"] == "error") errors.push_back(l["text"]);
        ASSERT_EQ(errors.size(), c.errors.size()) << c.what;
        // rfind from position 0 can match only at the start, so it tests the beginning of the line
        // and leaves the rest of its text open.
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
        std::stringstream kept;
        kept << std::ifstream(other).rdbuf();
        EXPECT_EQ(kept.str(), "the player's own notes\n") << c.what;
        // Nothing was kept, so the next launch in the same folder has to show the form once more.
        EXPECT_EQ(consent_run(dir, "1 dump\n", {"--consent-required"}).at(1)["consent"]["forms_shown"], 1)
            << c.what;
    }
}

// The script lines that prepare the SDK's answers and where the consent flow must stand at 2
// seconds.
struct ConsentCase {
    std::string script;
    std::string status;
    int forms_shown;
    std::string error;  // the one error line, or ""
};

class ConsentFlow : public testing::TestWithParam<ConsentCase> {};

TEST_P(ConsentFlow, EndsWhereTheSdkSays) {
    TempDir dir;
    const auto& c = GetParam();
    // The case's lines all lie at 0 seconds and go in front of the dump; an empty script leaves
    // just the dump.
    auto r = consent_run(dir, c.script + "2 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(2)["consent"]["status"], c.status);
    EXPECT_EQ(r.at(2)["consent"]["forms_shown"], c.forms_shown);
    std::vector<std::string> errors;
    for (const auto& d : r.dumps)
        for (const auto& l : d["log"])
            if (l["level"] == "error") errors.push_back(l["text"]);
    // An empty text means that no error may be logged at all, not that an empty line is expected.
    EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
}

// The error cases follow the steps in order. A failed update leaves the status unknown, while a
// failed load or show comes after the status is known and leaves it \"required\"; none of the
// three counts a form as shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentFlow,
    testing::Values(ConsentCase{"", "notrequired", 0, ""},  // no form available: none loaded
                    ConsentCase{"0 consent status obtained\n", "obtained", 0, ""},
                    ConsentCase{"0 consent status required\n", "required", 1, ""},
                    ConsentCase{"0 consent status required\n0 consent error update\n", "unknown", 0,
                                "Error 2: The consent information could not be updated."},
                    ConsentCase{"0 consent status required\n0 consent error load\n", "required", 0,
                                "Error 3: The consent form could not be loaded."},
                    ConsentCase{"0 consent status required\n0 consent error show\n", "required", 0,
                                "Error 4: The consent form could not be shown."}),
    // Named by what the SDK says last: its status, or the step that failed.
    [](const testing::TestParamInfo<ConsentCase>& info) {
        const auto& script = info.param.script;
        // The searched text is 14 characters long, so the word after it, up to the line's end,
        // names the step: a script ending in \"consent error load\" gives \"error_load\".
        const auto error = script.rfind("consent error ");
        if (error == std::string::npos) return info.param.status;
        return "error_" + script.substr(error + 14, script.find('\n', error) - error - 14);
    });

}  // namespace

namespace {

// The app-open advert loads in the first second; the wall clock then jumps while the app is away.
GameRun away_for(const TempDir& dir, const std::string& seconds) {
    // The seconds are part of the file name, so two runs in one folder do not share their
    // preferences. The commands at 2 s depend on their order: the clock has to jump between
    // leaving and returning.
    return run_game(dir.path() / ("prefs-" + seconds + ".sqlite3"), {"--scene", "Town", "--seconds", "3"},
                    "2 app background\n2 wallclock advance " + seconds +
                        "\n2 app foreground\n2 dump\n2.2 dump\n" + "2.3 ad close\n2.4 dump\n3 dump\n");
}

TEST(AdScenario, TheAppOpenAdvertShowsOnReturnBeforeFourHoursAndNotAfter) {
    TempDir dir;
    // 14340 s plus the two seconds or so since loading still stays under the limit of 14400.
    auto early = away_for(dir, "14340");  // 3 h 59 min
    ASSERT_EQ(early.exit_code, 0) << early.err;
    EXPECT_EQ(early.at(2.2)["ads"]["showing"], "appopen");
    // Of the dumps, only the one at 2.4 falls in this span, just after the advert is closed at
    // 2.3.
    EXPECT_EQ(loads(early, "appopen", 2.3, 2.4), 1) << "closing it asks for the next at once";

    auto late = away_for(dir, "14400");  // 4 h, and the second or two since it loaded
    ASSERT_EQ(late.exit_code, 0) << late.err;
    EXPECT_EQ(late.at(2.2)["ads"]["showing"], "");
    EXPECT_EQ(loads(late, "appopen", 2.1, 3), 0) << "an expired advert asks for no new one";
    // No advert opened even for a moment between the dumps.
    EXPECT_EQ(count(late.log_lines(), "App open ad opened."), 0);
}

TEST(AdScenario, ARewardedAdvertWatchedInTheMenuPaysExactlyTwentyCoins) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Menu", "--seconds", "4"},
                      "2 dump\n2 click freecoinsbutton\n2.4 dump\n2.5 ad watch\n3 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(2)["scene"], "Menu");
    EXPECT_EQ(r.at(2.4)["ads"]["showing"], "rewarded");
    // The 20 coins are the game's own sum; the reward of 10 that the advert reports does not set
    // it.
    EXPECT_EQ(r.at(3)["prefs"]["totalcoins"].get<int>(), r.at(2)["prefs"].value("totalcoins", 0) + 20);
    EXPECT_EQ(count(r.log_lines(), "Rewarded ad granted a reward: 10"), 1);
}

}  // namespace

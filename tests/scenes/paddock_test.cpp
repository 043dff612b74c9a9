// "Paddock" through the headless runner: the paddock horse's own swipes in raw pixels, its keys
// and buttons for the treadmill's speed, the rollers that send it back, and the pause panel.

#include <gtest/gtest.h>

#include <sstream>

#include "support/gamerun.h"

namespace {

using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;

GameRun paddock(const std::string& scenario, double seconds) {
    TempDir dir;
    return run_game(dir.path() / "prefs.sqlite3",
                    {"--scene", "Paddock", "--seconds", std::to_string(seconds)}, scenario);
}

TEST(Paddock, SwipesAreMeasuredInRawPixelsWithStrictThresholds) {
    struct Case {
        float dx, dy;  // finger travel: + is right and up on the screen
        int lane;
        bool ducks;
    };
    const Case cases[] = {
        {-80, 0, 0, false},     // exactly 80 px left is no lane change
        {-81, 0, -1, false},    // one more is
        {81, 0, 1, false},      // and the same to the right
        {-100, -100, 0, true},  // as long as it is down: not horizontal, so a duck
        {0, -50, 0, false},     // exactly 50 px down does nothing
    };
    for (const auto& c : cases) {
        std::ostringstream s;
        s << "1 touch begin 900 500\n1.2 touch end " << 900 + c.dx << " " << 500 + c.dy << "\n1.3 dump\n";
        auto r = paddock(s.str(), 1.5);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const auto& d = r.at(1.3);
        EXPECT_EQ(d["paddock"]["lane"], c.lane) << c.dx << ", " << c.dy;
        EXPECT_EQ(d["animators"]["horse"]["down"], c.ducks ? 1 : 0) << c.dx << ", " << c.dy;
    }
}

TEST(Paddock, TheTreadmillsSpeedFollowsTheKeysAndButtonsAndStartsAfreshAtTwoAndAHalf) {
    auto r = paddock(
        "0.5 dump\n1 key f\n1.1 key f\n1.2 key f\n1.3 key b\n1.4 dump\n"
        "2 click acceleratebutton\n2.1 click brakebutton\n2.2 click brakebutton\n2.3 dump\n",
        2.5);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0.5)["paddock"]["platformBackSpeed"], 2.5);
    EXPECT_EQ(r.at(1.4)["paddock"]["platformBackSpeed"], 3.5);
    EXPECT_EQ(r.at(1.4)["labels"]["speedtext"], "Treadmill 3.5");
    EXPECT_EQ(r.at(2.3)["paddock"]["platformBackSpeed"], 3);
    // Nothing of it is saved: the next start-up is back at 2.5.
    EXPECT_EQ(paddock("0.5 dump\n", 1).at(0.5)["paddock"]["platformBackSpeed"], 2.5);
}

TEST(Paddock, ARollerSendsTheHorseBackToTheLaneItLeft) {
    std::ostringstream s;
    s << "0.5 key left\n";
    for (int i = 2; i <= 40; ++i) s << i * 0.25 << " dump\n";
    auto r = paddock(s.str(), 10.5);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0.5 + 0.5)["paddock"]["lane"], -1);
    // The left lane's rollers come by on the treadmill; the first one it meets sends it back.
    double back_at = -1;
    for (const auto& d : r.dumps)
        if (back_at < 0 && d["paddock"]["lane"] == 0) back_at = d["t"];
    ASSERT_GT(back_at, 0) << "never sent back";
    EXPECT_GT(back_at, 2);  // it rode the left lane until a roller reached it
    EXPECT_LT(r.dumps.back()["player"]["z"].get<double>(), -64.4);
}

TEST(Paddock, TheUpArrowStaysUpUntilALaneStepButASwipedJumpComesDown) {
    // Two presses raise the target by 0.32; nothing brings it down. A swipe up raises it by 0.16
    // and falls back 0.6 s later. The smoothing takes its 2 s: look well after.
    auto keys = paddock("1 key up\n1.5 key up\n30 dump\n", 30.1);
    ASSERT_EQ(keys.exit_code, 0) << keys.err;
    EXPECT_NEAR(keys.at(30)["player"]["y"].get<double>(), 15.85 + 0.32, 0.005);
    auto swiped = paddock("1 touch begin 900 500\n1.1 touch end 900 700\n1.15 dump\n30 dump\n", 30.1);
    ASSERT_EQ(swiped.exit_code, 0) << swiped.err;
    EXPECT_EQ(swiped.at(1.15)["animators"]["horse"]["jump"], 1);
    EXPECT_NEAR(swiped.at(30)["player"]["y"].get<double>(), 15.85, 0.005);
}

TEST(Paddock, ThePausePanelStopsGameTimeUntilResumed) {
    auto r = paddock("1 click pausebutton\n1.5 dump\n2 click resumebutton\n2.1 dump\n", 2.5);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& paused = r.at(1.5);
    EXPECT_EQ(paused["timescale"], 0);
    auto active = [](const nlohmann::json& d, const char* name) {
        for (const auto& n : d["active"])
            if (n == name) return true;
        return false;
    };
    EXPECT_TRUE(active(paused, "menubutton"));
    EXPECT_FALSE(active(paused, "acceleratebutton"));
    EXPECT_EQ(r.at(2.1)["timescale"], 1);
    EXPECT_FALSE(active(r.at(2.1), "pausepanel"));
}

}  // namespace

// The game-services stand-in on its own: answers come on a later frame, nothing is stored for a
// player who is not signed in or for an identifier the console does not know, 64-bit scores keep
// their best, and incremental achievements stop at their total.

#include "sdk/gameservicesclient.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"

namespace {

constexpr const char* kBoard = "CgkIhoofshot000001";
constexpr const char* kCoins = "CgkIhoofshot000011";  // 1000 steps
constexpr const char* kFirst = "CgkIhoofshot000010";  // unlocked by progress

class Client : public testing::Test {
protected:
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};
    sdk::GameServicesClient& gs = world.game_services_client();

    void sign_in(bool ok = true) {
        gs.set_signin_succeeds(ok);
        gs.activate();
        gs.authenticate({});
        world.frame(1.0 / 60);
    }
    // The answer of one request, after the frame that delivers it.
    template <class Ask>
    std::optional<bool> answer(Ask ask) {
        std::optional<bool> got;
        ask([&](bool ok) { got = ok; });
        EXPECT_FALSE(got) << "answered before the next frame";
        world.frame(1.0 / 60);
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
    ASSERT_EQ(gs.posted().size(), 1u);
    EXPECT_FALSE(gs.posted()[0].accepted);
}

TEST_F(Client, ScoresKeepTheirBestInSixtyFourBits) {
    sign_in();
    const std::int64_t big = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 10;
    EXPECT_EQ(answer([&](auto done) { gs.report_score(big, kBoard, done); }), true);
    EXPECT_EQ(answer([&](auto done) { gs.report_score(3, kBoard, done); }), true);
    EXPECT_EQ(gs.best(kBoard), big);
    EXPECT_EQ(answer([&](auto done) { gs.report_score(5, "nosuchboard", done); }), false);
    EXPECT_EQ(gs.best("nosuchboard"), 0);
    ASSERT_EQ(gs.posted().size(), 3u);
    EXPECT_EQ(gs.posted()[1].score, 3);
    EXPECT_EQ(gs.posted()[2].leaderboard, "nosuchboard");
}

TEST_F(Client, AchievementProgressNeverGoesBackAndStepsStopAtTheTotal) {
    sign_in();
    struct Case {
        const char* what;
        std::function<void(sdk::GameServicesClient::Done)> ask;
        bool ok;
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
        for (const auto& a : gs.achievements())
            if (a.id == kCoins) {
                EXPECT_DOUBLE_EQ(a.percent, c.coins_percent) << c.what;
            }
    }
    auto all = gs.achievements();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, kFirst);
    EXPECT_DOUBLE_EQ(all[0].percent, 100);
    EXPECT_EQ(all[1].steps, 1000);
}

TEST_F(Client, TheAchievementsScreenShowsProgressAndClosesWithItsButton) {
    sign_in();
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
    world.find("gameservicesclose")->get<platform::Button>()->click();
    world.frame(1.0 / 60);
    EXPECT_EQ(gs.screen(), sdk::GameServicesClient::Screen::None);
    EXPECT_EQ(world.find("gameservicesscreen"), nullptr);
}

}  // namespace

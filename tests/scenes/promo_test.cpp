// "Promo" through the headless runner: the embedded carousel and the full-screen card as a
// player meets them, from the shipped catalogue of five apps of which one is this game.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "app/game.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "promo/scrolrectsnaploop.h"
#include "support/gamerun.h"

namespace {

using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;

GameRun promo(const TempDir& dir, const std::string& scenario, double seconds) {
    return run_game(dir.path() / "prefs.sqlite3", {"--scene", "Promo", "--seconds", std::to_string(seconds)},
                    scenario);
}

const nlohmann::json& carousel(const nlohmann::json& dump, bool full) {
    for (const auto& c : dump["promo"]["carousels"])
        if (c["full"] == full) return c;
    throw std::runtime_error("no such carousel");
}

TEST(Promo, FiveEntriesWithThisAppMakeFourCardsOneWidthAndGapApart) {
    TempDir dir;
    auto r = promo(dir, "0 dump\n2 dump\n2.1 dump\n", 2.2);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The full-screen card's strip takes the screen's 1920 pixels: w + s = 1925. On the frame it
    // is enabled the cards stand as made.
    const auto& full = carousel(r.at(2), true);
    EXPECT_EQ(full["width"], 1920);
    EXPECT_EQ(full["cards"], nlohmann::json({0, 1925, 3850, 5775}));
    // A frame later the last is past three strip widths (5760) and goes round to the left end.
    const auto& later = carousel(r.at(2.1), true);
    EXPECT_EQ(later["cards"], nlohmann::json({0, 1925, 3850, -1925}));
    EXPECT_EQ(later["indicators"],
              nlohmann::json({"promo_dot_on", "promo_dot_off", "promo_dot_off", "promo_dot_off"}));
    // The embedded one loops past 900: its fourth card went round on its first frame.
    EXPECT_EQ(carousel(r.at(0), false)["cards"], nlohmann::json({0, 445, 890, -445}));
}

TEST(Promo, NextOnTheLastCardGoesToTheFirstAndPreOnTheFirstToTheLast) {
    TempDir dir;
    auto r = promo(
        dir, "0.5 click promoprev\n0.5 dump\n1 click promonext\n1 dump\n1.2 click promoprev\n7 dump\n", 7.1);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(carousel(r.at(0.5), false)["index"], 3);
    EXPECT_EQ(carousel(r.at(1), false)["index"], 0);
    // Back on the last card, which stands at -445: the strip glides to +445 and lands on it exactly.
    const auto& end = carousel(r.at(7), false);
    EXPECT_EQ(end["index"], 3);
    EXPECT_EQ(end["strip"], 445);
}

TEST(Promo, ADragHalfwayBetweenTwoCardsPicksTheHigherIndex) {
    TempDir dir;
    // 222.5 px left is half the 445 between card 0 and card 1; the finger is still down.
    auto r = promo(dir,
                   "0.5 touch begin 960 540\n0.6 touch move 737.5 540\n0.7 dump\n0.8 touch end 737.5 540\n"
                   "1.9 dump\n",
                   2);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& held = carousel(r.at(0.7), false);
    EXPECT_EQ(held["strip"], -222.5);
    EXPECT_EQ(held["index"], 1);
    // Let go, it glides on toward card 1.
    EXPECT_LT(carousel(r.at(1.9), false)["strip"].get<double>(), -222.5);
}

TEST(Promo, TheCardCentredLastIsCentredAgainAfterARestart) {
    TempDir dir;
    auto first = promo(dir, "0.5 click promonext\n0.6 click promonext\n1 dump\n", 1.1);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.at(1)["prefs"]["START"], 2);
    auto again = promo(dir, "0 dump\n2.5 dump\n", 2.6);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(carousel(again.at(0), false)["strip"], -890);
    EXPECT_EQ(carousel(again.at(0), false)["index"], 2);
    EXPECT_EQ(again.at(2.5)["promo"]["index"], 2);  // the full-screen card opens there too
}

TEST(Promo, TheFullScreenCardShowsAtTwoSecondsAndItsCloseButtonTwoSecondsLater) {
    TempDir dir;
    auto r = promo(dir, "1.95 dump\n2 dump\n3.95 dump\n4 dump\n4.5 click fullpromoclose\n4.6 dump\n", 5);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(r.at(1.95)["promo"]["card"].get<bool>());
    EXPECT_TRUE(r.at(2)["promo"]["card"].get<bool>());
    EXPECT_FALSE(r.at(3.95)["promo"]["close"].get<bool>());
    EXPECT_TRUE(r.at(4)["promo"]["close"].get<bool>());
    EXPECT_FALSE(r.at(4.6)["promo"]["card"].get<bool>());
}

TEST(Promo, AnInstallButtonOpensThatAppsStorePageAndMovesOn) {
    TempDir dir;
    auto r = promo(dir, "1 click promoinstall\n1 dump\n", 1.1);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(1)["opened"],
              nlohmann::json({"https://play.google.com/store/apps/details?id=com.hoofshot.meadowmatch"}));
    EXPECT_EQ(carousel(r.at(1), false)["index"], 1);
}

// The full-screen card on screens of four widths: one card dragged, then left to settle. A card
// goes round only when it is more than three strip widths (three screens) from the centre, and
// then once.
TEST(Promo, TheFullScreenCardLoopsCardsOnlyBeyondThreeScreenWidthsOnEveryScreen) {
    for (const auto& screen : {std::pair{844, 390}, {1280, 720}, {1920, 1080}, {2560, 1440}}) {
        const int w = screen.first, h = screen.second;
        SCOPED_TRACE(w);
        engine::MemoryPrefsStore prefs;
        engine::LogSink log(nullptr);
        engine::WorldConfig config;
        config.screen_width = static_cast<float>(w);
        config.screen_height = static_cast<float>(h);
        engine::World world(config, prefs, log);
        app::register_scenes(world, {});
        world.load_now("Promo");
        ScrolRectSnapLoop* full = nullptr;
        std::map<const platform::RectTransform*, int> moves;
        std::map<const platform::RectTransform*, float> last;
        const float pitch = static_cast<float>(w + 5);  // a card and its gap, in the strip's pixels
        auto step = [&] {
            // Where each card stands from the centre, in strip units, as the frame's loop sees it
            // before the glide: the strip's glide in one frame is far below a card.
            world.frame(1.0 / 60);
            if (!full)
                for (auto* o : world.objects())
                    if (auto* c = o->get<ScrolRectSnapLoop>();
                        c && c->FullScreenAd && c->is_active_and_enabled())
                        full = c;
            if (!full) return;
            EXPECT_FLOAT_EQ(full->Panel->rect_size().x, static_cast<float>(w));
            const float middle = full->centre->world_position().x;
            for (auto* card : full->Page) {
                const float x = card->position.x;
                if (last.count(card) && x != last[card]) {
                    ++moves[card];
                    const float was = card->world_position().x - (x - last[card]) * card->scale();
                    EXPECT_GT(std::abs(middle - was) / card->scale(), 3 * w - pitch / 30) << x;
                }
                last[card] = x;
            }
        };
        auto touch = [&](platform::TouchPhase phase, float x) {
            world.input_state().queue_touch({0, phase, x, h / 2.0f});
            step();
        };
        while (world.clock().unscaled_time() < 2.2) step();
        ASSERT_NE(full, nullptr);
        ASSERT_EQ(full->Page.size(), 4u);
        // One card to the left: the finger travels a card's width of screen pixels.
        const float from = 0.9f * static_cast<float>(w);
        touch(platform::TouchPhase::Began, from);
        touch(platform::TouchPhase::Moved, from - pitch);
        touch(platform::TouchPhase::Ended, from - pitch);
        for (int i = 0; i < 240; ++i) step();
        EXPECT_EQ(full->minButtonNum, 1);
        EXPECT_NEAR(full->Panel->position.x, -pitch, 1);
        for (const auto& [card, n] : moves) EXPECT_LE(n, 1);
    }
}

}  // namespace

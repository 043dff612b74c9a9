// What "Menu" carries besides its own screens: the game-services facade, the carousel and the
// full-screen card once per launch, and the way to the paddock.

#include <gtest/gtest.h>

#include "support/gamerun.h"

namespace {

using testing_support::run_game;
using testing_support::TempDir;

int count_active(const nlohmann::json& dump, const std::string& name) {
    int n = 0;
    for (const auto& a : dump["active"]) n += a == name;
    return n;
}

TEST(MenuExtras, OneFacadeAndOneFullScreenCardAcrossTheMenuThePaddockAndBack) {
    TempDir dir;
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--scene", "Menu", "--seconds", "14"},
                      "1 dump\n2.1 dump\n3 click leaderboardbutton\n3.1 dump\n3.5 click gameservicesclose\n"
                      "4.2 click fullpromoclose\n4.5 click playbutton\n5 click nextbutton\n5.5 click "
                      "paddockbutton\n5.7 ad close\n"
                      "6.5 dump\n7 click pausebutton\n7.5 click menubutton\n7.6 ad close\n9 dump\n13 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& first = r.at(1);
    EXPECT_EQ(count_active(first, "PlayGamesServices"), 1);
    EXPECT_TRUE(first["services"]["signedin"].get<bool>());
    EXPECT_FALSE(first["promo"]["card"].get<bool>());
    EXPECT_EQ(first["promo"]["carousels"].size(), 1u);  // the embedded one
    EXPECT_TRUE(r.at(2.1)["promo"]["card"].get<bool>());
    EXPECT_EQ(r.at(3.1)["services"]["screen"], "leaderboard");

    EXPECT_EQ(r.at(6.5)["scene"], "Paddock");
    EXPECT_EQ(r.at(6.5)["paddock"]["platformBackSpeed"], 2.5);
    // Back in the menu: still one facade, and the card that was shown once stays away.
    for (double t : {9.0, 13.0}) {
        EXPECT_EQ(r.at(t)["scene"], "Menu");
        EXPECT_EQ(count_active(r.at(t), "PlayGamesServices"), 1);
        EXPECT_FALSE(r.at(t)["promo"]["card"].get<bool>()) << t;
    }
}

}  // namespace

// The final panel's "Coins this run": what the run earned, beside the balance it was added to.

#include <gtest/gtest.h>

#include <string>

#include "support/gamerun.h"

namespace {

using testing_support::run_game;
using testing_support::TempDir;

TEST(RunEarnings, TheFinalPanelShowsTheRunsCoinsBesideTheBalance) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // Nobody steers: the rider picks up the first coins, crashes, and gives up at 10 s.
    const std::string give_up = "10 click giveup\n";
    auto first = run_game(prefs, {"--seconds", "16", "--dump-at", "16"}, give_up);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const auto& one = first.at(16)["labels"];
    const int balance_after_one = std::stoi(one["coins"].get<std::string>());
    ASSERT_GT(balance_after_one, 0);
    EXPECT_EQ(one["runcoins"], one["coins"]);  // a first run's coins are the whole balance

    auto second = run_game(prefs, {"--seconds", "16", "--dump-at", "16"}, give_up);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    const auto& two = second.at(16)["labels"];
    const int balance_after_two = std::stoi(two["coins"].get<std::string>());
    EXPECT_GT(balance_after_two, balance_after_one);
    EXPECT_EQ(std::stoi(two["runcoins"].get<std::string>()), balance_after_two - balance_after_one);
    EXPECT_EQ(two["runcoinscaption"], "Coins this run");
}

}  // namespace

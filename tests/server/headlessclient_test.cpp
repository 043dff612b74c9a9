// The game itself as a client: a headless run with --services-url opens the leaderboard screen
// and shows the server's verified entries and its own rank, or "offline".

#include <gtest/gtest.h>

#include "server/gamerides.h"

namespace {

TEST(HeadlessClient, TheLeaderboardScreenShowsTheServersEntriesOrOffline) {
    server_tests::Folder folder, game;
    int port = 0;
    {
        server_tests::LiveServer server((folder.path() / "leaderboard.db").string(), folder);
        port = server.port();
        auto c = server.client();
        const auto rival = server_tests::register_install(c, "Dun Comet");
        auto [status, body] = server_tests::post_score(
            c, rival, 2400, server_tests::replay_bytes(server_tests::kBuild, 2400, 2400));
        ASSERT_EQ(server_tests::verdict(c, rival, body["submission"])["status"], "accepted");

        const auto shown = server_tests::leaderboard_labels(game.path() / "prefs.sqlite3", port);
        EXPECT_EQ(shown.value("lbname1", ""), "Dun Comet") << shown.dump();
        EXPECT_EQ(shown.value("lbscore1", ""), "2400");
        EXPECT_EQ(shown.value("lbstatus", ""), "No verified score yet");
        EXPECT_TRUE(std::filesystem::exists(game.path() / "leaderboard-account"));
    }
    const auto offline = server_tests::leaderboard_labels(game.path() / "prefs.sqlite3", port);
    EXPECT_EQ(offline.value("lbstatus", ""), "offline") << offline.dump();
    EXPECT_EQ(offline.value("lbname1", ""), "Dun Comet");
}

}  // namespace

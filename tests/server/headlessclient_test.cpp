// The game itself as a client: a headless run with --services-url opens the leaderboard screen
// and shows the server's verified entries and its own rank, or "offline".

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "server/serverfixtures.h"

namespace {

namespace fs = std::filesystem;

// The dump lines' labels of `hoofshot --headless` in the Menu scene, clicking the leaderboard.
nlohmann::json leaderboard_labels(const fs::path& prefs, int port) {
    const auto script = prefs.parent_path() / "lb.txt";
    std::ofstream(script) << "1 click leaderboardbutton\n2 dump\n";
    const std::string cmd = std::string("'") + HOOFSHOT_BINARY +
                            "' --headless --scene Menu --seconds 3 --prefs '" + prefs.string() +
                            "' --services-url http://127.0.0.1:" + std::to_string(port) + " --input '" +
                            script.string() + "' 2>/dev/null";
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return {};
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
    pclose(out);
    nlohmann::json labels;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("labels")) labels = j["labels"];
    }
    return labels;
}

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

        const auto shown = leaderboard_labels(game.path() / "prefs.sqlite3", port);
        EXPECT_EQ(shown.value("lbname1", ""), "Dun Comet") << shown.dump();
        EXPECT_EQ(shown.value("lbscore1", ""), "2400");
        EXPECT_EQ(shown.value("lbstatus", ""), "No verified score yet");
        EXPECT_TRUE(fs::exists(game.path() / "leaderboard-account"));
    }
    const auto offline = leaderboard_labels(game.path() / "prefs.sqlite3", port);
    EXPECT_EQ(offline.value("lbstatus", ""), "offline") << offline.dump();
    EXPECT_EQ(offline.value("lbname1", ""), "Dun Comet");
}

}  // namespace

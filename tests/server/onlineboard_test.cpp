// The game's side of the shared leaderboard: bests go out once with their replay, the list comes
// back on the main thread, and a best made while the server is away is delivered when it is back.

#include "sdk/onlineboard.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "server/serverfixtures.h"

namespace {

namespace fs = std::filesystem;
using server_tests::kBuild;

struct Lines final : platform::Log {
    void info(std::string_view l) override { lines.emplace_back(l); }
    void error(std::string_view l) override { lines.emplace_back(l); }
    std::vector<std::string> lines;
};

// The game's folder of saved progress, where its runs leave their replays.
struct Install {
    server_tests::Folder folder;
    Lines log;
    std::unique_ptr<sdk::OnlineBoard> board;

    void connect(int port) {
        board = std::make_unique<sdk::OnlineBoard>("http://127.0.0.1:" + std::to_string(port), folder.path(),
                                                   log);
    }
    // The run's replay, renamed into place once the final panel is up.
    void write_best_replay(std::int64_t score) const {
        fs::create_directories(folder.path() / "replays");
        std::ofstream(folder.path() / "replays" / "best.hsr.new", std::ios::binary)
            << server_tests::replay_bytes(kBuild, score, score);
        fs::rename(folder.path() / "replays" / "best.hsr.new", folder.path() / "replays" / "best.hsr");
    }
    // Polls as the frames would until `done` or a timeout.
    bool pump(const std::function<bool()>& done, int seconds = 10) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            board->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    const sdk::SharedBoard::View& fetch() const {
        bool in = false;
        board->refresh([&] { in = true; });
        pump([&] { return in; });
        return board->view();
    }
};

class OnlineBoardTest : public testing::Test {
protected:
    server_tests::Folder server_folder_;
    std::string database_ = (server_folder_.path() / "leaderboard.db").string();
};

TEST_F(OnlineBoardTest, TwoInstallsSeeEachOthersVerifiedBests) {
    server_tests::LiveServer server(database_, server_folder_);
    Install a, b;
    a.connect(server.port());
    b.connect(server.port());
    a.board->post_best(420);
    a.write_best_replay(420);
    b.board->post_best(300);
    b.write_best_replay(300);
    ASSERT_TRUE(a.pump([&] { return a.board->waiting() == 0; }));
    ASSERT_TRUE(b.pump([&] { return b.board->waiting() == 0; }));

    // Verification is the server's own pace: ask until both are in.
    sdk::SharedBoard::View seen;
    ASSERT_TRUE(b.pump([&] { return (seen = b.fetch()).rows.size() == 2; }));
    EXPECT_EQ(seen.rows[0].score, 420);
    EXPECT_FALSE(seen.rows[0].you);
    EXPECT_EQ(seen.rows[1].score, 300);
    EXPECT_TRUE(seen.rows[1].you);
    EXPECT_EQ(seen.rank, 2);
    EXPECT_FALSE(seen.offline);
    EXPECT_EQ(a.fetch().rank, 1);

    // Each best goes once: the same best again sends nothing.
    a.board->post_best(420);
    EXPECT_EQ(a.board->waiting(), 0u);
    std::ifstream account(a.folder.path() / "leaderboard-account");
    std::string line;
    std::getline(account, line);
    const auto secret = line.substr(line.find(':') + 1);
    ASSERT_EQ(secret.size(), 64u);
    for (const auto& l : a.log.lines) EXPECT_EQ(l.find(secret), std::string::npos) << l;
    EXPECT_EQ(fs::status(a.folder.path() / "leaderboard-account").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(OnlineBoardTest, ABestWaitsForAReplayWrittenAfterIt) {
    server_tests::LiveServer server(database_, server_folder_);
    Install a;
    a.write_best_replay(100);  // an earlier run's
    fs::last_write_time(a.folder.path() / "replays" / "best.hsr",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    a.connect(server.port());
    a.board->post_best(250);
    EXPECT_FALSE(a.pump([&] { return a.board->waiting() == 0; }, 1)) << "sent with another run's replay";
    a.write_best_replay(250);
    ASSERT_TRUE(a.pump([&] { return a.board->waiting() == 0; }));
    sdk::SharedBoard::View seen;
    ASSERT_TRUE(a.pump([&] { return !(seen = a.fetch()).rows.empty(); }));
    EXPECT_EQ(seen.rows[0].score, 250);
}

TEST_F(OnlineBoardTest, WithTheServerDownABestWaitsAndIsDeliveredWhenItIsBack) {
    auto server = std::make_unique<server_tests::LiveServer>(database_, server_folder_);
    const int port = server->port();
    Install a, b;
    b.connect(port);
    b.board->post_best(900);
    b.write_best_replay(900);
    ASSERT_TRUE(b.pump([&] { return b.board->waiting() == 0; }));
    a.connect(port);
    sdk::SharedBoard::View seen;
    ASSERT_TRUE(a.pump([&] { return !(seen = a.fetch()).rows.empty(); }));

    server.reset();
    // The screen keeps the last list and says it is offline.
    const auto offline = a.fetch();
    EXPECT_TRUE(offline.offline);
    ASSERT_EQ(offline.rows.size(), 1u);
    EXPECT_EQ(offline.rows[0].score, 900);

    a.board->post_best(500);
    a.write_best_replay(500);
    a.pump([] { return false; }, 1);
    EXPECT_EQ(a.board->waiting(), 1u);
    // The game is closed and opened again before the server is back: the best waited on disk,
    // and the screen has the list it last saw.
    a.connect(port);
    EXPECT_EQ(a.board->waiting(), 1u);
    ASSERT_EQ(a.board->view().rows.size(), 1u);
    EXPECT_EQ(a.board->view().rows[0].score, 900);
    server = std::make_unique<server_tests::LiveServer>(database_, server_folder_, server::Api::Limits{},
                                                        std::chrono::seconds(20), port);
    ASSERT_TRUE(a.pump([&] { return a.board->waiting() == 0; }, 20));
    ASSERT_TRUE(a.pump([&] { return (seen = a.fetch()).rows.size() == 2; }));
    EXPECT_FALSE(seen.offline);
    EXPECT_EQ(seen.rank, 2);
}

TEST(OnlineBoard, QuittingCutsShortARequestToAServerThatNeverAnswers) {
    // A port that takes connections and never answers them.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t size = sizeof at;
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);

    Install a;
    a.connect(ntohs(at.sin_port));
    a.board->refresh({});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = std::chrono::steady_clock::now();
    a.board.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    close(listener);
}

}  // namespace

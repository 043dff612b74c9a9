// The server binary killed outright in the middle of a burst of posts: what it acknowledged is
// kept, and what was still waiting is verified after the restart.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>

#include "server/serverfixtures.h"

// Runs the server as a separate child process, so that it can be killed without any of its own
// shutdown code running. Constructing a ServerProcess blocks until the child has printed its first
// line, so the port is known before a client is made. In the test one thread posts while the main
// thread waits on an atomic count, kills the child and joins the poster, and only then reads the
// map the poster filled. A second process, started on the same database and folder, must then give
// a verdict for each acknowledged post.
extern char** environ;

namespace {

using server_tests::Backend;
using server_tests::kBuild;
using server_tests::replay_bytes;

// hoofshot-server as a child process, on a free port.
class ServerProcess {
public:
    ServerProcess(const std::string& database, const server_tests::Folder& folder) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        const std::vector<std::string> argv = {HOOFSHOT_SERVER_BINARY,
                                               "--database",
                                               database,
                                               "--port",
                                               "0",
                                               "--workers",
                                               "2",
                                               "--post-rate",
                                               "1000",
                                               "--verifier",
                                               server_tests::fake_verifier(folder.path(), kBuild).string(),
                                               "--scratch",
                                               (folder.path() / "scratch").string()};
        // posix_spawn wants a null-terminated array of mutable pointers. They point into argv's
        // strings, so argv must stay alive and unchanged until the spawn.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // Opened for appending, because a second server started in the same folder writes to the
        // same log and the test reads it afterwards.
        posix_spawn_file_actions_addopen(&actions, 2, (folder.path() / "server.log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            throw std::runtime_error("cannot start the server");
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go before the read loop: while it is open, a
        // child that dies without printing would leave read() waiting instead of returning end of
        // file.
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        // The port is what follows the last colon: a line ending in ":40123" gives 40123. It is
        // used only after the "listening on" check has passed.
        const auto colon = line.rfind(':');
        if (line.find("listening on") == std::string::npos) throw std::runtime_error("server said: " + line);
        port_ = std::stoi(line.substr(colon + 1));
    }
    ~ServerProcess() {
        if (pid_ > 0) kill_now();
    }
    void kill_now() {
        // SIGKILL cannot be caught, so the server gets no chance to flush or finish anything.
        // Waiting for it means the process is gone before a successor opens the same database, and
        // the zeroed pid keeps the destructor from signalling again.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        return c;
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

class RestartTest : public testing::TestWithParam<Backend> {};

TEST_P(RestartTest, KilledDuringABurstItKeepsWhatItAcknowledgedAndVerifiesTheRestAfter) {
    server_tests::Folder folder;
    const auto database = server_tests::fresh_database(GetParam(), folder);
    if (database.empty()) GTEST_SKIP() << server_tests::PgCluster::why();

    auto first = std::make_unique<ServerProcess>(database, folder);
    auto c = first->client();
    std::vector<server_tests::Install> installs;
    for (int i = 0; i < 4; ++i) installs.push_back(server_tests::register_install(c));

    // Each verification takes 100 ms on two workers, so the posts pile up while they arrive.
    std::map<std::int64_t, std::pair<std::size_t, std::int64_t>> acknowledged;  // id -> install, score
    // The main thread watches this counter rather than the map's size, since the map may not be
    // read while the poster is inserting into it.
    std::atomic<int> count{0};
    std::thread burst([&] {
        auto poster = first->client();
        for (int i = 0; i < 60; ++i) {
            // Posts go round the four installs with rising scores: i = 5 is install 1 with 105, i
            // = 9 is install 1 again with 109.
            const std::size_t who = static_cast<std::size_t>(i) % installs.size();
            const std::int64_t score = 100 + i;
            auto [status, body] = server_tests::post_score(poster, installs[who], score,
                                                           replay_bytes(kBuild, score, score, 100));
            if (status != 202) break;  // the server is gone
            acknowledged[body["submission"]] = {who, score};
            ++count;
        }
    });
    while (count < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    first->kill_now();
    // After the join the map has no other user, so the rest of the test reads it without a lock.
    burst.join();
    ASSERT_LT(acknowledged.size(), 60u) << "the burst ended before the kill";

    ServerProcess second(database, folder);
    auto after = second.client();
    std::ifstream log(folder.path() / "server.log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find(" waiting posts"), std::string::npos) << "nothing was left waiting at the kill";
    std::map<std::size_t, std::int64_t> best;
    for (const auto& [id, post] : acknowledged) {
        EXPECT_EQ(server_tests::verdict(after, installs[post.first], id)["status"], "accepted")
            << "post " << id;
        // Keeps the highest acknowledged score of each install. Had posts 0 to 21 been
        // acknowledged, installs 0 to 3 would hold 120, 121, 118 and 119.
        best[post.first] = std::max(best[post.first], post.second);
    }
    auto res = after.Get("/v1/leaderboard?n=10", installs[0].auth());
    ASSERT_TRUE(res);
    const auto top = nlohmann::json::parse(res->body)["entries"];
    ASSERT_EQ(top.size(), best.size());
    for (const auto& e : top) {
        // Entries come ranked by score, not in install order, so the player id leads back to the
        // index that best is keyed by.
        std::size_t who = 0;
        while (installs[who].player != e["player"]) ++who;
        EXPECT_EQ(e["score"], best[who]);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestartTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return server_tests::backend_name(info.param); });

}  // namespace

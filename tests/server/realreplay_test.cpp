// The whole chain with the game's own rules: headless games ride real runs against one server,
// which re-simulates each replay with `hoofshot --verify` before the score counts.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "engine/base64.h"
#include "replay/replayfile.h"
#include "server/gamerides.h"

namespace {

namespace fs = std::filesystem;
using server_tests::Install;
using server_tests::LiveServer;

// A re-simulation of these short rides takes well under a second; the limit only stops a hang.
constexpr auto kVerifyLimit = std::chrono::seconds(120);

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The verified top of the board, once `count` players are on it (or what it is after a while).
nlohmann::json top_once(httplib::Client& c, const Install& who, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        auto res = c.Get("/v1/leaderboard?n=10", who.auth());
        // A failed request gives null and a body that is not JSON gives a discarded value; neither
        // is an object, so both count as not listed and are asked again.
        const auto j = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
        // An answer without entries (the reads' rate limit, say) is asked again a little later.
        const bool listed = j.is_object() && j.contains("entries");
        // At the deadline a shorter list is returned as it is, and an empty array stands for no
        // list, so callers check the size.
        if ((listed && j["entries"].size() >= count) || std::chrono::steady_clock::now() > until)
            return listed ? j["entries"] : nlohmann::json::array();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// Two games ride a run each against one server, at the same time.
class RealReplay : public testing::Test {
protected:
    // Both rides happen once here and the tests of the suite share their results. The server has
    // to be up first, as the rides take its port.
    static void SetUpTestSuite() {
        folder_ = new server_tests::Folder;
        game_a_ = new server_tests::Folder;
        game_b_ = new server_tests::Folder;
        server_ = new LiveServer((folder_->path() / "leaderboard.db").string(), *folder_, {}, kVerifyLimit, 0,
                                 HOOFSHOT_BINARY);
        // Each thread writes only its own ride, and the join comes before any test reads them.
        // Giving up at 8 and at 3 seconds is meant to end in different scores, which the ranking
        // test requires.
        std::thread b([] { ride_b_ = server_tests::ride_to_the_end(prefs_b(), server_->port(), 8); });
        ride_a_ = server_tests::ride_to_the_end(prefs_a(), server_->port(), 3);
        b.join();
    }
    static void TearDownTestSuite() {
        // The server goes first because its database lies in folder_.
        delete server_;
        delete game_a_;
        delete game_b_;
        delete folder_;
    }
    static fs::path prefs_a() { return game_a_->path() / "prefs.sqlite3"; }
    static fs::path prefs_b() { return game_b_->path() / "prefs.sqlite3"; }

    static server_tests::Folder *folder_, *game_a_, *game_b_;
    static LiveServer* server_;
    static server_tests::Ride ride_a_, ride_b_;
};
server_tests::Folder* RealReplay::folder_ = nullptr;
server_tests::Folder* RealReplay::game_a_ = nullptr;
server_tests::Folder* RealReplay::game_b_ = nullptr;
LiveServer* RealReplay::server_ = nullptr;
server_tests::Ride RealReplay::ride_a_;
server_tests::Ride RealReplay::ride_b_;

TEST_F(RealReplay, TwoRidersSeeEachOthersVerifiedScores) {
    ASSERT_GT(ride_a_.score, 0) << ride_a_.output;
    ASSERT_GT(ride_b_.score, 0) << ride_b_.output;
    // Equal scores would leave the expected order below undecided.
    ASSERT_NE(ride_a_.score, ride_b_.score) << "the riders gave up at different times";
    const auto a = server_tests::account_of(prefs_a());
    const auto b = server_tests::account_of(prefs_b());
    ASSERT_FALSE(a.player.empty()) << ride_a_.output;
    ASSERT_FALSE(b.player.empty()) << ride_b_.output;

    auto c = server_->client();
    const auto top = top_once(c, a, 2);
    ASSERT_EQ(top.size(), 2u) << top.dump() << "\n" << ride_a_.output << "\n" << ride_b_.output;
    // The order follows the scores, not the give-up times: a longer ride need not score more.
    const bool a_first = ride_a_.score > ride_b_.score;
    EXPECT_EQ(top[0]["player"], a_first ? a.player : b.player);
    EXPECT_EQ(top[0]["score"], std::max(ride_a_.score, ride_b_.score));
    EXPECT_EQ(top[1]["score"], std::min(ride_a_.score, ride_b_.score));

    // Each game's leaderboard screen lists both riders and knows its own place.
    for (const auto& [prefs, first] : {std::pair{prefs_a(), a_first}, std::pair{prefs_b(), !a_first}}) {
        // Both games expect the same two rows and only the rank differs: if A leads, A's pair
        // holds true and B's false.
        const auto shown = server_tests::leaderboard_labels(prefs, server_->port());
        EXPECT_EQ(shown.value("lbscore1", ""), std::to_string(top[0]["score"].get<std::int64_t>()))
            << shown.dump();
        EXPECT_EQ(shown.value("lbscore2", ""), std::to_string(top[1]["score"].get<std::int64_t>()));
        EXPECT_EQ(shown.value("lbname1", ""), top[0]["name"].get<std::string>());
        EXPECT_EQ(shown.value("lbstatus", ""), first ? "Your rank: 1" : "Your rank: 2");
    }
}

// Changes the shared honest ride in one way per case, posts it from a new install and checks the
// refusal and the start of its reason.
TEST_F(RealReplay, ACheatedReplayIsRefusedWithItsReason) {
    std::string why;
    const auto honest = replay::decode(read(game_a_->path() / "replays" / "best.hsr"), why);
    ASSERT_TRUE(honest) << why;
    const std::int64_t score = honest->claims.score;
    ASSERT_EQ(score, ride_a_.score);

    // With an honest score of 1000, the first case claims and posts 1500 and expects "disagree
    // score=1000/1500": the re-simulated value, then the claimed one. The coins and seed cases fix
    // only the start of the reason, without numbers.
    const struct {
        const char* name;
        std::function<void(replay::ReplayFile&)> edit;
        std::int64_t posted;
        std::string reason;  // how the recorded reason starts
    } cases[] = {
        {"a raised score", [](auto& f) { f.claims.score += 500; }, score + 500,
         "disagree score=" + std::to_string(score) + "/" + std::to_string(score + 500)},
        {"coins the run never earned", [](auto& f) { f.claims.coins += 40; }, score, "disagree score="},
        {"a later start, the same inputs", [](auto& f) { f.header.seed += 1; }, score, "disagree score="},
        {"an honest replay under a higher score", [](auto&) {}, score + 1,
         "claim posted=" + std::to_string(score + 1)},
        {"an upgrade past its last level",
         [](auto& f) {
             f.header.saved.push_back({"magnetduration", true, 7, ""});
         },
         score, "refused reason=saved-value key=magnetduration value=7"},
    };
    auto c = server_->client();
    const auto cheat = server_tests::register_install(c, "Sly Fox");
    for (const auto& k : cases) {
        // A fresh copy each time, so that one case's edit does not reach the next.
        auto f = *honest;
        k.edit(f);
        auto [status, body] = server_tests::post_score(c, cheat, k.posted, replay::encode(f));
        // Even a cheated post gets 202, which only means it was taken; the refusal comes later, in
        // the verdict.
        ASSERT_EQ(status, 202) << k.name << ": " << body.dump();
        const auto said = server_tests::verdict(c, cheat, body["submission"]);
        EXPECT_EQ(said["status"], "refused") << k.name << ": " << said.dump();
        EXPECT_EQ(said.value("reason", "").rfind(k.reason, 0), 0u) << k.name << ": " << said.dump();
    }
    // Waits for two entries, so that the honest riders' results are in before the list is searched
    // for the cheat.
    for (const auto& e : top_once(c, cheat, 2)) EXPECT_NE(e["player"], cheat.player);
}

TEST(RealReplayOffline, ABestMadeWhileTheServerIsDownIsDeliveredWhenItIsBack) {
    server_tests::Folder folder, game;
    const auto database = (folder.path() / "leaderboard.db").string();
    const auto prefs = game.path() / "prefs.sqlite3";
    int port = 0;
    { port = LiveServer(database, folder, {}, kVerifyLimit, 0, HOOFSHOT_BINARY).port(); }

    // The server above was a temporary and is gone by now, so this ride finds it down; its port is
    // kept for the restart.
    const auto ride = server_tests::ride_to_the_end(prefs, port, 3);
    ASSERT_GT(ride.score, 0) << ride.output;
    const auto outbox = nlohmann::json::parse(read(game.path() / "leaderboard-outbox.json"), nullptr, false);
    ASSERT_TRUE(outbox.is_object()) << ride.output;
    ASSERT_EQ(outbox["waiting"].size(), 1u) << outbox.dump();
    EXPECT_EQ(outbox["waiting"][0]["score"], ride.score);
    EXPECT_FALSE(outbox["waiting"][0]["replay"].get<std::string>().empty()) << "kept without its replay";

    // The server comes back; the game's next launch delivers the waiting best, proven.
    LiveServer server(database, folder, {}, kVerifyLimit, port, HOOFSHOT_BINARY);
    // Run for its side effects, among them the registration whose account is read next. The labels
    // are ignored, since verification may not be done yet.
    server_tests::leaderboard_labels(prefs, port);
    const auto me = server_tests::account_of(prefs);
    ASSERT_FALSE(me.player.empty());
    auto c = server.client();
    const auto top = top_once(c, me, 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]["player"], me.player);
    EXPECT_EQ(top[0]["score"], ride.score);
    // Asked again now that top_once has waited for the verified entry, so the screen can show a
    // rank.
    EXPECT_EQ(server_tests::leaderboard_labels(prefs, port).value("lbstatus", ""), "Your rank: 1");
}

}  // namespace

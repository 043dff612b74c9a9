#pragma once
// What the server's tests share: a throwaway folder, stand-in verifiers that keep the game's
// --build-id / --verify contract, replays they judge, a PostgreSQL cluster of the test run's own
// and a server listening on loopback.

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "server/api.h"
#include "server/store.h"
#include "server/verificationqueue.h"
#include "server/verifierpool.h"

namespace server_tests {

class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline constexpr const char* kBuild = "00c0ffee00c0ffee";
inline constexpr const char* kOtherBuild = "0123456789abcdef";

// A replay the stand-in verifier re-simulates to `resim` while the file claims `claimed`; it
// takes `delay_ms` to answer, and "refuse" or "hang" make it refuse or never answer.
std::string replay_bytes(const std::string& build, std::int64_t resim, std::int64_t claimed,
                         int delay_ms = 0);
std::string replay_bytes(const std::string& build, const std::string& payload);

// An executable script that answers as the game of `build` would.
std::filesystem::path fake_verifier(const std::filesystem::path& folder, const std::string& build);
// Runs in the test binary when a script above calls it.
int fake_verifier_main(int argc, char** argv);

// The test run's PostgreSQL cluster, started on first use and stopped at exit; nothing when
// PostgreSQL's programs are not installed (why(): the reason to skip).
class PgCluster {
public:
    static PgCluster* shared();
    static const std::string& why();
    // A URL of a new, empty database.
    std::string fresh_database();
    static void stop();

private:
    std::filesystem::path dir_;
    int postmaster_ = 0;
    int databases_ = 0;
};

// The back ends a store test runs on.
enum class Backend { Sqlite, Postgres };
std::string backend_name(Backend b);
// A fresh store (its file in `folder`), or nothing when the back end is not installed.
std::string fresh_database(Backend b, const Folder& folder);

// The API on a free loopback port, over `database`, with stand-in verifiers for kBuild unless
// `verifier` names a game binary.
class LiveServer {
public:
    // `port` 0 picks a free one.
    LiveServer(const std::string& database, const Folder& folder, server::Api::Limits limits = {},
               std::chrono::milliseconds time_limit = std::chrono::seconds(20), int port = 0,
               const std::filesystem::path& verifier = {});
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    int port() const { return port_; }
    httplib::Client client() const;
    server::Store& store() { return *store_; }
    // The log so far; a request's line is written after its answer, so this waits (a while) for
    // `at_least` lines.
    std::vector<std::string> log(std::size_t at_least = 0);

private:
    std::vector<std::string> log_;
    std::mutex log_mutex_;
    std::unique_ptr<server::Store> store_;
    std::unique_ptr<server::VerifierPool> pool_;
    std::unique_ptr<server::VerificationQueue> queue_;
    std::unique_ptr<server::Api> api_;
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

// A registered install as the tests drive it.
struct Install {
    std::string player, secret;
    httplib::Headers auth() const { return {{"Authorization", "Bearer " + player + ":" + secret}}; }
};
Install register_install(httplib::Client& c, const std::string& name = {});
// Posts a score with its replay; the answer's status and JSON body.
std::pair<int, nlohmann::json> post_score(httplib::Client& c, const Install& who, std::int64_t claim,
                                          const std::string& replay);
// Waits until the submission has its verdict; its final JSON.
nlohmann::json verdict(httplib::Client& c, const Install& who, std::int64_t submission);

}  // namespace server_tests

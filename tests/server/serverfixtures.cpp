/*
 * Supplies the server tests with temporary folders, replay files, a verifier, databases and an
 * in-process server. The verifier is the test binary itself, reached through a small script, and
 * its answer is dictated by the payload that replay_bytes put behind the build id. PostgreSQL runs
 * as one child process shared by the whole test run, in which each test gets a database of its
 * own. LiveServer wires store, pool, queue and API together and serves them from a thread, while
 * the free functions at the end talk to a server over HTTP as a client would.
 */
#include "server/serverfixtures.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>

#include "engine/base64.h"
#include "server/replayprefix.h"

namespace server_tests {

namespace fs = std::filesystem;

Folder::Folder() {
    // mkdtemp replaces the six X's in place, so the string holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "hoofshot-server-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

Folder::~Folder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string replay_bytes(const std::string& build, const std::string& payload) {
    // The header is seven bytes: four letters, the bytes 1 and 0, and the build id's length. The
    // payload therefore starts at 7 plus that length, which is 23 for the 16 characters of kBuild.
    // The length has to fit in one byte.
    std::string bytes = "HSRP";
    bytes += '\x01';
    bytes += '\x00';
    bytes += static_cast<char>(build.size());
    return bytes + build + payload;
}

std::string replay_bytes(const std::string& build, std::int64_t resim, std::int64_t claimed, int delay_ms) {
    // The payload is three numbers in text: a resim of 100, a claim of 120 and a delay of 5 give
    // "100 120 5", which fake_verifier_main scans back.
    return replay_bytes(
        build, std::to_string(resim) + " " + std::to_string(claimed) + " " + std::to_string(delay_ms));
}

fs::path fake_verifier(const fs::path& folder, const std::string& build) {
    const auto script = folder / ("verifier-" + build);
    // The link is resolved here because inside the script /proc/self/exe would name the shell.
    // With exec the verifier takes over the shell's process, so a signal sent to the started pid
    // reaches the verifier itself. The temporary stream closes at the end of the statement, so the
    // script is complete before it is made executable.
    std::ofstream(script) << "#!/bin/sh\nexec '" << fs::canonical("/proc/self/exe").string()
                          << "' --fake-verifier " << build << " \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return script;
}

int fake_verifier_main(int argc, char** argv) {
    // The script puts --fake-verifier and the build in argv[1] and argv[2], so the caller's own
    // arguments start at argv[3] and the replay's path is argv[4].
    const std::string build = argc > 2 ? argv[2] : "";
    const std::string what = argc > 3 ? argv[3] : "";
    if (what == "--build-id") {
        std::printf("%s\n", build.c_str());
        return 0;
    }
    // Exit codes: 0 for a score that agrees, 1 for one that disagrees or a refused replay, 2 for a
    // file that cannot be read or belongs to another build, and 3 for a call it does not
    // understand.
    if (what != "--verify" || argc < 5) return 3;
    std::ifstream in(argv[4], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto bytes = text.str();
    const auto theirs = server::replay_build_id(bytes);
    if (!theirs) {
        std::printf("verify: unreadable reason=format\n");
        return 2;
    }
    if (*theirs != build) {
        std::printf("verify: refused reason=build this=%s file=%s\n", build.c_str(), theirs->c_str());
        return 2;
    }
    const auto payload = bytes.substr(7 + theirs->size());
    if (payload == "hang") {
        // pause() returns after a handled signal, so the loop is what keeps the process from ever
        // answering.
        for (;;) pause();
    }
    if (payload == "refuse") {
        std::printf("verify: refused reason=saved-value key=PowerUpLevel value=7\n");
        return 1;
    }
    long long resim = 0, claimed = 0;
    int delay = 0;
    // All three numbers must be there. "100 120 5" sleeps 5 ms, prints "disagree score=100/120"
    // and exits with 1, while a payload of "100 120" counts as truncated.
    if (std::sscanf(payload.c_str(), "%lld %lld %d", &resim, &claimed, &delay) != 3) {
        std::printf("verify: unreadable reason=truncated\n");
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const char* verdict = resim == claimed ? "agree" : "disagree";
    std::printf("verify: %s score=%lld/%lld units=10/10 coins=3/3%s\n", verdict, resim, claimed,
                resim == claimed ? "" : " first_differing_second=4");
    return resim == claimed ? 0 : 1;
}

namespace {

// Holds the reason once PostgreSQL is found to be missing. A non-empty text also stops shared()
// from looking again.
std::string pg_why;
std::unique_ptr<PgCluster> pg;

fs::path pg_bin() {
    if (const char* dir = std::getenv("HOOFSHOT_PG_BIN")) return dir;
    return "/usr/lib/postgresql/15/bin";
}

// Runs a PostgreSQL program; as root, as "nobody", for PostgreSQL will not run as root.
bool run_as_postgres_user(const std::vector<std::string>& argv, const fs::path& cwd) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The group is changed before the user, because after setuid the process no longer has the
        // right to change its group.
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(126);
        }
        if (chdir(cwd.c_str()) != 0) _exit(126);
        // A relative name, so it lands in the folder just entered by chdir. It is opened after the
        // change of user and so belongs to the user that writes it.
        const int log = open("setup.log", O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit ends the forked copy without running the test binary's exit handlers or flushing
        // output buffers inherited from it.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string url_of(const fs::path& dir, const std::string& db) {
    // For libpq a host that starts with a slash is the folder of a Unix socket. The port only
    // forms part of the socket's file name there, so clusters in different folders can all use
    // 5432.
    return "postgresql:///" + db + "?host=" + dir.string() + "&port=5432&user=hoofshot";
}

}  // namespace

const std::string& PgCluster::why() {
    return pg_why;
}

PgCluster* PgCluster::shared() {
    // Both outcomes are remembered: a running cluster is handed out again, and a missing
    // installation keeps returning null with why() set.
    if (pg || !pg_why.empty()) return pg.get();
    const auto bin = pg_bin();
    if (!fs::exists(bin / "initdb") || !fs::exists(bin / "postgres")) {
        pg_why =
            "PostgreSQL is not installed (no " + (bin / "initdb").string() + "; scripts/setup installs it)";
        return nullptr;
    }
    auto cluster = std::make_unique<PgCluster>();
    // "nobody" must be able to reach the folder: a private TMPDIR of root's would hide it.
    const fs::path base = geteuid() == 0 ? fs::path("/tmp") : fs::temp_directory_path();
    std::string pattern = (base / "hoofshot-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    cluster->dir_ = pattern;
    // mkdtemp makes the folder accessible to its owner alone, so under root it must change hands
    // before initdb runs as nobody.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(pattern.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("cannot hand the cluster's folder to nobody");
    }
    const auto data = cluster->dir_ / "data";
    if (!run_as_postgres_user({(bin / "initdb").string(), "-D", data.string(), "-U", "hoofshot", "-A",
                               "trust", "-E", "UTF8", "--no-sync", "--no-instructions"},
                              cluster->dir_))
        throw std::runtime_error("initdb failed in " + cluster->dir_.string());
    // The server itself is our child, told to stop when this process ends however it ends, so a
    // crashed test run leaves no cluster behind. It listens on the folder's Unix socket only.
    const pid_t parent = getpid();
    cluster->postmaster_ = fork();
    if (cluster->postmaster_ == 0) {
        const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
        if (nobody && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(126);
        // This has to follow setuid, because a change of credentials clears the setting. The
        // getppid check after it covers a parent that died before the request was in place, for
        // which no signal would come.
        prctl(PR_SET_PDEATHSIG, SIGQUIT);
        if (getppid() != parent || chdir(cluster->dir_.c_str()) != 0) _exit(126);
        const int log = open("server.log", O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0) _exit(126);
        const auto postgres = (bin / "postgres").string();
        execl(postgres.c_str(), postgres.c_str(), "-D", data.c_str(), "-k", cluster->dir_.c_str(), "-c",
              "listen_addresses=", "-p", "5432", "-c", "fsync=off", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Connecting is the test of readiness. Refused attempts are repeated every 50 ms, until the
    // postmaster has exited, which makes waitpid return something other than 0, or 60 seconds have
    // passed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        try {
            pqxx::connection c(url_of(cluster->dir_, "postgres"));
            break;
        } catch (const pqxx::broken_connection&) {
            int status = 0;
            if (waitpid(cluster->postmaster_, &status, WNOHANG) != 0 ||
                std::chrono::steady_clock::now() > until)
                throw std::runtime_error("the test cluster did not start; see " +
                                         (cluster->dir_ / "server.log").string());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Published only once a connection has succeeded, so callers never get a cluster that is still
    // starting.
    pg = std::move(cluster);
    return pg.get();
}

void PgCluster::stop() {
    if (!pg) return;
    kill(pg->postmaster_, SIGINT);  // fast shutdown: the open connections are cut
    // Waits for the postmaster to finish so that it is not still writing in the folder while the
    // folder is removed.
    waitpid(pg->postmaster_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(pg->dir_, ignored);
    pg.reset();
}

std::string PgCluster::fresh_database() {
    // The counter gives t1, t2 and so on, unique within this cluster.
    const auto name = "t" + std::to_string(++databases_);
    pqxx::connection c(url_of(dir_, "postgres"));
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence the nontransaction.
    pqxx::nontransaction(c).exec("CREATE DATABASE " + name);
    return url_of(dir_, name);
}

std::string backend_name(Backend b) {
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

std::string fresh_database(Backend b, const Folder& folder) {
    // The file name is fixed, so the store is new only if the folder is: two calls with one folder
    // give the same database.
    if (b == Backend::Sqlite) return (folder.path() / "leaderboard.db").string();
    auto* cluster = PgCluster::shared();
    return cluster ? cluster->fresh_database() : std::string();
}

LiveServer::LiveServer(const std::string& database, const Folder& folder, server::Api::Limits limits,
                       std::chrono::milliseconds time_limit, int port, const fs::path& verifier) {
    // Store, queue and API work may log from other threads than the one that reads the log, so
    // each line is added under the mutex.
    auto log = [this](const std::string& line) {
        std::lock_guard lock(log_mutex_);
        log_.push_back(line);
    };
    // Built in order of dependence: the queue refers to the store and the pool, and the API to all
    // three. The members are declared in the same order, so destruction runs backwards and nothing
    // outlives what it refers to.
    store_ = server::open_store(database, 4);
    const auto game = verifier.empty() ? fake_verifier(folder.path(), kBuild) : verifier;
    pool_ = std::make_unique<server::VerifierPool>(
        server::VerifierPool::Settings{{game}, 2, time_limit, folder.path() / "scratch"});
    queue_ = std::make_unique<server::VerificationQueue>(*store_, *pool_, log);
    api_ = std::make_unique<server::Api>(
        *store_, *pool_, *queue_, limits,
        std::vector<server::Api::Achievement>{{"first", "First ride", 0}, {"coins", "Thousand coins", 1000}},
        log);
    api_->mount(http_);
    // Binding happens here, before the thread starts, so the port is settled when the constructor
    // returns. bind_to_port only reports success or failure, which is turned into the port or -1.
    port_ =
        port == 0 ? http_.bind_to_any_port("127.0.0.1") : (http_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ < 0) throw std::runtime_error("cannot listen on port " + std::to_string(port));
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // stop() does nothing to a server not yet listening.
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LiveServer::~LiveServer() {
    // stop() makes listen_after_bind return in the thread, without which the join would not end.
    http_.stop();
    thread_.join();
}

std::vector<std::string> LiveServer::log(std::size_t at_least) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        {
            // The lock covers only the look at the log and is released before the sleep, so that
            // writers can add lines. After 5 seconds the caller gets what is there, possibly fewer
            // lines than asked for.
            std::lock_guard lock(log_mutex_);
            if (log_.size() >= at_least || std::chrono::steady_clock::now() > until) return log_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

httplib::Client LiveServer::client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(30, 0);
    return c;
}

Install register_install(httplib::Client& c, const std::string& name) {
    const auto body = name.empty() ? std::string() : nlohmann::json{{"name", name}}.dump();
    auto res = c.Post("/v1/players", body, "application/json");
    if (!res || res->status != 201) throw std::runtime_error("registration failed");
    const auto j = nlohmann::json::parse(res->body);
    return {j["player"], j["secret"]};
}

std::pair<int, nlohmann::json> post_score(httplib::Client& c, const Install& who, std::int64_t claim,
                                          const std::string& replay) {
    auto res = c.Post("/v1/scores", who.auth(),
                      nlohmann::json{{"score", claim}, {"replay", engine::base64_encode(replay)}}.dump(),
                      "application/json");
    // A status of 0 stands for no answer at all, as when the server has been killed. Parsing with
    // exceptions off turns a body that is not JSON into a discarded value instead of a throw.
    if (!res) return {0, {}};
    return {res->status, nlohmann::json::parse(res->body, nullptr, false)};
}

nlohmann::json verdict(httplib::Client& c, const Install& who, std::int64_t submission) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto res = c.Get("/v1/scores/" + std::to_string(submission), who.auth());
        auto j = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
        if (res && res->status == 200 && j["status"] != "pending") return j;
        // After 30 seconds the last answer is returned as it is, perhaps still pending or null,
        // and the caller's own check then fails.
        if (std::chrono::steady_clock::now() > until) return j;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace server_tests

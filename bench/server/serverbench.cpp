// The leaderboard server under load, for the figures in docs/server.md (not part of the tests):
//   hoofshot_server_bench reads [--postgres] [--players N] [--clients C] [--seconds S]
//     fills the table with N verified players, then C loopback clients ask in turn for the top
//     100 and their own rank with neighbours; latency p50/p99 of each, and the server's memory.
//   hoofshot_server_bench posts [--workers W] [--posts N] [--verifier PATH --replay FILE --score S]
//     N posts from many installs, verified W at a time; verified posts per second, and per worker.
//     Without --verifier a stand-in verifier answers at once, which measures the server's own
//     cost per post; with the game's binary and a real replay it measures re-simulation.

#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>

#include "engine/base64.h"
#include "server/api.h"
#include "server/serverfixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Args {
    std::string mode;
    bool postgres = false;
    long players = 1000000;
    int clients = 64;
    double seconds = 10;
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is kept.
    int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int posts = 2000;
    std::string verifier, replay;
    long score = 0;
};

// Finds the line of /proc/self/status that starts with the field and parses the number after it.
// The field must include its colon, as the + 1 skips the one tab that follows; stol passes over
// the padding and stops at the unit, so "VmRSS:", a tab and "51200 kB" give 51200. Returns 0 if no
// line matches.
long memory_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return 0;
}

// Sorts the caller's vector in place and picks the element at p times the size, rounded down. With
// 10 values, 0.5 picks index 5 and 0.99 picks index 9, the largest; the min keeps a p of 1 inside
// the vector. An empty vector gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// N players with verified scores, written straight into the tables: the API would take hours.
void fill(const std::string& database, bool postgres, long players) {
    const auto t0 = Clock::now();
    if (postgres) {
        pqxx::connection c(database);
        pqxx::work w(c);
        w.exec_params(
            "INSERT INTO players (id, secret_hash, name, created)"
            " SELECT 'filler' || g, '-', 'Rider ' || g, 0 FROM generate_series(1, $1) g",
            players);
        // Row g belongs to player g and takes g as its verified number, so the numbers run from 1
        // to N without gaps.
        w.exec_params(
            "INSERT INTO scores (player, score, verified)"
            " SELECT 'filler' || g, (random() * 100000)::bigint, g FROM generate_series(1, $1) g",
            players);
        // Brings the counter level with the last verified number the filler used.
        w.exec_params("UPDATE counters SET value = $1 WHERE name = 'verified'", players);
        w.commit();
        // PostgreSQL refuses VACUUM inside a transaction block, hence the nontransaction after the
        // commit. The ANALYZE part gives the planner statistics for the rows just added.
        pqxx::nontransaction(c).exec("VACUUM ANALYZE");
    } else {
        sqlite3* db = nullptr;
        sqlite3_open(database.c_str(), &db);
        const std::string n = std::to_string(players);
        // The same rows for SQLite, where a recursive query does the counting. sqlite3_exec binds
        // no parameters, so N is spliced in as text; it comes from a long and can hold only a
        // number. random() may be negative, so abs comes before the remainder, giving scores from
        // 0 to 99999.
        const std::string sql =
            "BEGIN;"
            "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < " +
            n +
            ")"
            " INSERT INTO players (id, secret_hash, name, created) SELECT 'filler' || x, '-', 'Rider ' || x, "
            "0 FROM g;"
            "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < " +
            n +
            ")"
            " INSERT INTO scores (player, score, verified) SELECT 'filler' || x, abs(random()) % 100000, x "
            "FROM g;"
            "UPDATE counters SET value = " +
            n +
            " WHERE name = 'verified';"
            "COMMIT; ANALYZE;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            std::cerr << "fill: " << sqlite3_errmsg(db) << "\n";
        sqlite3_close(db);
    }
    std::printf("filled %ld players in %.1f s\n", players,
                std::chrono::duration<double>(Clock::now() - t0).count());
}

// A whole server inside this process, listening on loopback from the end of the constructor until
// the destructor.
struct Running {
    Running(const std::string& database, const fs::path& scratch, std::vector<fs::path> verifiers,
            int workers, int connections) {
        server::Api::Limits limits;
        // Limits this high keep rate limiting from refusing the load, which all comes from one
        // address.
        limits.posts_per_minute = limits.post_burst = 1e9;
        limits.reads_per_minute = limits.read_burst = 1e9;
        limits.registrations_per_minute = limits.registration_burst = 1e9;
        // Eight more threads than store connections: 64 connections give 72.
        limits.threads = connections + 8;
        store = server::open_store(database, connections);
        pool = std::make_unique<server::VerifierPool>(server::VerifierPool::Settings{
            std::move(verifiers), workers, std::chrono::seconds(120), scratch});
        queue = std::make_unique<server::VerificationQueue>(*store, *pool, [](const std::string&) {});
        api =
            std::make_unique<server::Api>(*store, *pool, *queue, limits,
                                          std::vector<server::Api::Achievement>{}, [](const std::string&) {});
        api->mount(http);
        // The system picks a free port. Binding here, before the thread starts, means the port is
        // known when the constructor returns.
        port = http.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop(), so it needs its own thread. The constructor then
        // waits until the server is running, so callers can connect at once.
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes the listening call return. The join must come before the members go, since the
    // thread uses http and destroying a joinable std::thread ends the program.
    ~Running() {
        http.stop();
        thread.join();
    }
    // Declared in the order of use: the queue is built on the store and pool, the api on all
    // three. Destruction runs the other way, so none outlives what it was built on.
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::VerifierPool> pool;
    std::unique_ptr<server::VerificationQueue> queue;
    std::unique_ptr<server::Api> api;
    httplib::Server http;
    std::thread thread;
    int port = 0;
};

// Fills the table, gives each client an install with a score of its own, then lets one thread per
// client read until the time is up. Returns 1 if any read failed, otherwise 0.
int reads(const Args& a, const std::string& database, const server_tests::Folder& folder) {
    fill(database, a.postgres, a.players);
    Running s(database, folder.path() / "scratch",
              {server_tests::fake_verifier(folder.path(), server_tests::kBuild)}, 1, a.clients);
    httplib::Client setup("127.0.0.1", s.port);
    std::vector<server_tests::Install> installs;
    // With 64 clients the scores run from 1000 to 64000, inside the filler's range, so the
    // own-rank reads land at different depths of the table. The setup is done before the clock
    // starts.
    for (int i = 0; i < a.clients; ++i) {
        installs.push_back(server_tests::register_install(setup));
        auto [status, body] = server_tests::post_score(
            setup, installs.back(), 1000 + i * 1000,
            server_tests::replay_bytes(server_tests::kBuild, 1000 + i * 1000, 1000 + i * 1000));
        server_tests::verdict(setup, installs.back(), body["submission"]);
    }
    // Taken after the fill. Server and clients share this process, so the memory figures include
    // both.
    const long rss_before = memory_kb("VmRSS:");
    // One vector per client, all made before the threads start: each thread appends only to its
    // own, so no lock is needed.
    std::vector<std::vector<double>> top(static_cast<std::size_t>(a.clients)), own(top.size());
    std::atomic<long> failures{0};
    const auto until = Clock::now() + std::chrono::duration<double>(a.seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < a.clients; ++i)
        threads.emplace_back([&, i] {
            // A client per thread, kept alive, so the latencies are those of requests and not of a
            // new connection each time. No-delay stops small packets being held back.
            httplib::Client c("127.0.0.1", s.port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            c.set_read_timeout(60, 0);
            const auto& who = installs[static_cast<std::size_t>(i)];
            // Even turns ask for the top, odd turns for the own rank. The time is checked only
            // between requests, so the last one may end a little after the deadline.
            for (int n = 0; Clock::now() < until; ++n) {
                const bool is_top = n % 2 == 0;
                const auto t0 = Clock::now();
                auto res =
                    c.Get(is_top ? "/v1/leaderboard?n=100" : "/v1/leaderboard/me?around=2", who.auth());
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // No response at all counts as a failure too, and is tested first because there is
                // then no status to read. The time of a failed read still enters the latencies.
                if (!res || res->status != 200) ++failures;
                (is_top ? top : own)[static_cast<std::size_t>(i)].push_back(ms);
            }
        });
    for (auto& t : threads) t.join();
    // Merged only after the joins, when no thread is still appending.
    std::vector<double> all_top, all_own;
    for (auto& v : top) all_top.insert(all_top.end(), v.begin(), v.end());
    for (auto& v : own) all_own.insert(all_own.end(), v.begin(), v.end());
    const double total = static_cast<double>(all_top.size() + all_own.size());
    std::printf("%s, %ld players, %d clients, %.0f s: %.0f reads/s, %ld failed\n",
                a.postgres ? "postgresql" : "sqlite", a.players, a.clients, a.seconds, total / a.seconds,
                failures.load());
    std::printf("  top-100   p50 %.2f ms  p99 %.2f ms  (%zu reads)\n", percentile(all_top, 0.5),
                percentile(all_top, 0.99), all_top.size());
    std::printf("  own rank  p50 %.2f ms  p99 %.2f ms  (%zu reads)\n", percentile(all_own, 0.5),
                percentile(all_own, 0.99), all_own.size());
    // VmHWM is the peak of the process's whole life, so it covers the fill as well as the load.
    std::printf("  process memory: %ld MB resident before the load, %ld MB after, %ld MB at most\n",
                rss_before / 1024, memory_kb("VmRSS:") / 1024, memory_kb("VmHWM:") / 1024);
    return failures == 0 ? 0 : 1;
}

// Eight threads post the same replay under 50 installs, and the clock runs until the store has
// nothing pending.
int posts(const Args& a, const std::string& database, const server_tests::Folder& folder) {
    std::string replay = server_tests::replay_bytes(server_tests::kBuild, 500, 500);
    fs::path verifier = server_tests::fake_verifier(folder.path(), server_tests::kBuild);
    long score = 500;
    // A given verifier replaces all three together: the replay must be one it accepts, and the
    // score the one claimed for that replay.
    if (!a.verifier.empty()) {
        verifier = a.verifier;
        // Read as binary so the replay's bytes arrive unchanged.
        std::ifstream in(a.replay, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        replay = text.str();
        score = a.score;
    }
    Running s(database, folder.path() / "scratch", {verifier}, a.workers, 16);
    httplib::Client c("127.0.0.1", s.port);
    std::vector<server_tests::Install> installs;
    for (int i = 0; i < 50; ++i) installs.push_back(server_tests::register_install(c));
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    // next hands each post number to exactly one thread; a thread stops when it draws a number
    // past the end. Post 120 goes to install 20, as 120 % 50.
    std::atomic<int> next{0}, refused{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            httplib::Client mine("127.0.0.1", s.port);
            for (int i; (i = next++) < a.posts;)
                if (server_tests::post_score(mine, installs[static_cast<std::size_t>(i) % installs.size()],
                                             score, replay)
                        .first != 202)
                    ++refused;
        });
    for (auto& t : threads) t.join();
    while (!s.store->pending().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The store is polled every 20 ms, so the time can run over by about one poll.
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    // For example, 2000 posts in 10 s by 4 workers print as 200 posts/s and 50 per worker.
    std::printf("%d posts verified in %.2f s by %d workers: %.1f posts/s, %.1f per worker (%d not taken)\n",
                a.posts, secs, a.workers, a.posts / secs, a.posts / secs / a.workers, refused.load());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--fake-verifier")
        return server_tests::fake_verifier_main(argc, argv);
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // An option that ends the line gets an empty string.
        auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (o == "reads" || o == "posts")
            a.mode = o;
        else if (o == "--postgres")
            a.postgres = true;
        else if (o == "--players")
            a.players = std::stol(value());
        else if (o == "--clients")
            a.clients = std::stoi(value());
        else if (o == "--seconds")
            a.seconds = std::stod(value());
        else if (o == "--workers")
            a.workers = std::stoi(value());
        else if (o == "--posts")
            a.posts = std::stoi(value());
        else if (o == "--verifier")
            a.verifier = value();
        else if (o == "--replay")
            a.replay = value();
        else if (o == "--score")
            a.score = std::stol(value());
        else {
            std::cerr
                << "usage: hoofshot_server_bench reads|posts [options] (see bench/server/serverbench.cpp)\n";
            return 2;
        }
    }
    if (a.mode.empty()) {
        std::cerr << "usage: hoofshot_server_bench reads|posts [options]\n";
        return 2;
    }
    server_tests::Folder folder;
    std::string database = (folder.path() / "leaderboard.db").string();
    if (a.postgres) {
        auto* cluster = server_tests::PgCluster::shared();
        if (!cluster) {
            std::cerr << server_tests::PgCluster::why() << "\n";
            return 2;
        }
        database = cluster->fresh_database();
    }
    // The schema first, so the filler finds its tables.
    server::open_store(database, 1);
    // The result is kept so that the cluster can be stopped first; by then the run has returned
    // and its server is gone.
    const int rc = a.mode == "reads" ? reads(a, database, folder) : posts(a, database, folder);
    server_tests::PgCluster::stop();
    return rc;
}

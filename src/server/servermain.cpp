// hoofshot-server: the shared leaderboard. Starts on loopback unless told otherwise, applies the
// store's migrations, asks each verifier its build id, and verifies the posts a previous run
// left waiting before it takes new ones.

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "sdk/gameservicesclient.h"
#include "server/api.h"
#include "server/store.h"
#include "server/verificationqueue.h"
#include "server/verifierpool.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: hoofshot-server [options]\n"
    "  --database D        an SQLite file (default leaderboard.db) or postgresql://...\n"
    "  --host H            address to listen on (default 127.0.0.1)\n"
    "  --port P            port (default 8080; 0 picks a free one)\n"
    "  --verifier PATH     a hoofshot binary whose build this server accepts (repeatable;\n"
    "                      default: the hoofshot beside this server, or the installed game)\n"
    "  --workers N         verifier processes at once (default: one per core)\n"
    "  --connections N     database connections held open (default 16)\n"
    "  --verify-seconds S  time limit of one verification (default 60)\n"
    "  --web DIR           also serve the browser build from DIR\n"
    "  --scratch DIR       where replays wait for their verifier (default: a folder in $TMPDIR)\n"
    "  --body-limit BYTES  largest request body (default 1048576)\n"
    "  --post-rate N       score posts per install per minute, N at once (default 6, 10 at once)\n"
    "  --read-rate N       reads per install per minute, N at once (default 120, 60 at once)\n"
    "  --register-rate N   registrations per address per minute, N at once (default 10, 20 at once)\n";

// Keeps lines whole when the verification threads and the main thread log at once.
std::mutex log_mutex;

void log_line(const std::string& line) {
    std::lock_guard lock(log_mutex);
    std::fprintf(stderr, "hoofshot-server: %s\n", line.c_str());
}

// Exits with 2, so a caller can tell a bad command line from a failure at run time, which returns
// 1.
[[noreturn]] void usage_error(const std::string& why) {
    std::fprintf(stderr, "hoofshot-server: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

// Parses the whole text or ends the program. strtod leaves `end` at the first character it could
// not use: at the start for "abc", at the "x" for "8x", and both are refused, as is a negative
// number.
double number(const std::string& option, const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end || v < 0) usage_error(option + " needs a number, not '" + text + "'");
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::string database = "leaderboard.db";
    std::string host = "127.0.0.1";
    int port = 8080;
    int connections = 16;
    std::string web;
    server::VerifierPool::Settings verify;
    // hardware_concurrency() may return 0 when the count is unknown, and then one worker is used.
    verify.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    verify.time_limit = std::chrono::seconds(60);
    server::Api::Limits limits;

    // Every option takes a value.
    const std::map<std::string, std::function<void(const std::string&, const char*)>> options = {
        {"--database", [&](auto&, const char* v) { database = v; }},
        {"--host", [&](auto&, const char* v) { host = v; }},
        {"--port", [&](auto& a, const char* v) { port = static_cast<int>(number(a, v)); }},
        {"--verifier", [&](auto&, const char* v) { verify.verifiers.emplace_back(v); }},
        {"--workers", [&](auto& a, const char* v) { verify.workers = static_cast<int>(number(a, v)); }},
        {"--connections", [&](auto& a, const char* v) { connections = static_cast<int>(number(a, v)); }},
        {"--verify-seconds",
         [&](auto& a, const char* v) {
             // Multiplied before the cast, so fractions of a second count: "1.5" becomes 1500 ms.
             verify.time_limit = std::chrono::milliseconds(static_cast<long>(number(a, v) * 1000));
         }},
        {"--web", [&](auto&, const char* v) { web = v; }},
        {"--scratch", [&](auto&, const char* v) { verify.scratch = v; }},
        {"--body-limit",
         [&](auto& a, const char* v) { limits.body_bytes = static_cast<std::size_t>(number(a, v)); }},
        {"--post-rate",
         [&](auto& a, const char* v) { limits.posts_per_minute = limits.post_burst = number(a, v); }},
        {"--read-rate",
         [&](auto& a, const char* v) { limits.reads_per_minute = limits.read_burst = number(a, v); }},
        {"--register-rate",
         [&](auto& a, const char* v) {
             // One number sets both the rate and the burst: 10 allows ten at once and then ten
             // spread over each minute.
             limits.registrations_per_minute = limits.registration_burst = number(a, v);
         }},
    };
    // Walks the arguments in pairs of name and value. A repeated option overwrites its earlier
    // value, except --verifier, which adds to the list.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Seen only where an option name is expected: in "--host --help" the second word is the
        // host's value.
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const auto option = options.find(a);
        if (option == options.end()) usage_error("unknown option " + a);
        if (i + 1 >= argc) usage_error(a + " needs a value");
        // Steps over the value, so the loop's own ++i lands on the next option name.
        option->second(a, argv[++i]);
    }
    // Beside the server in a build folder; installed, the server is in bin/ and the game in games/.
    if (verify.verifiers.empty()) {
        // The link /proc/self/exe leads to the running binary, so the search does not depend on
        // the working directory.
        const auto here = fs::canonical("/proc/self/exe").parent_path();
        const auto beside = here / "hoofshot";
        // For a server in /usr/bin with no hoofshot beside it, this gives /usr/games/hoofshot.
        verify.verifiers.push_back(fs::exists(beside) ? beside : here.parent_path() / "games" / "hoofshot");
    }
    if (verify.scratch.empty())
        verify.scratch = fs::temp_directory_path() / ("hoofshot-server-" + std::to_string(getpid()));

    // The stop signals are taken by one thread of ours, so no handler runs inside a request.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Must come before the first thread starts: new threads inherit the mask, and one that left
    // these signals unblocked could take a SIGTERM with its default action, ending the process at
    // once.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    // The order of the locals below matters. They are destroyed in reverse, so the queue joins its
    // workers while the store and the pool they use still exist.
    try {
        auto store = server::open_store(database, connections);
        // A PostgreSQL URL can carry a password, so only the kind of store goes to the log, while
        // an SQLite path is shown in full.
        log_line("store " + (database.rfind("postgres", 0) == 0 ? std::string("postgresql") : database) +
                 " at schema " + std::to_string(store->schema_version()));
        server::VerifierPool pool(verify);
        for (const auto& b : pool.builds()) log_line("verifies build " + b);
        server::VerificationQueue queue(*store, pool, log_line);

        std::vector<server::Api::Achievement> achievements;
        for (const auto& a : sdk::GameServicesClient::shipped().achievements)
            achievements.push_back({a.id, a.name, a.total_steps});
        server::Api api(*store, pool, queue, limits, achievements, log_line);

        httplib::Server http;
        api.mount(http);
        if (!web.empty() && !http.set_mount_point("/", web)) usage_error("no folder " + web);
        // Binding is separate from listening so that the real port is known before the line below
        // prints it. With port 0 the system picks one; a negative result means that binding
        // failed.
        const int bound =
            port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
        if (bound < 0) {
            log_line("cannot listen on " + host + ":" + std::to_string(port));
            return 1;
        }
        std::printf("hoofshot-server: listening on http://%s:%d\n", host.c_str(), bound);
        // Piped output is buffered in blocks, so without the flush a program waiting to read the
        // port would not see it.
        std::fflush(stdout);

        std::atomic<bool> signalled{false};
        std::thread stopper([&] {
            int sig = 0;
            sigwait(&stops, &sig);
            // Set before http.stop(), so that the main thread, once its listen call returns, can
            // tell a requested stop from a failed listener.
            signalled = true;
            http.stop();
        });
        http.listen_after_bind();
        // The listener failed rather than stopped: the stopper still waits for its signal.
        if (!signalled) kill(getpid(), SIGTERM);
        // The thread uses locals of this block by reference, and destroying a thread that was not
        // joined would end the program through std::terminate.
        stopper.join();
        // With an error_code, remove() reports a folder that is not empty instead of throwing, so
        // the shutdown still ends with 0.
        std::error_code ignored;
        // Each replay's file went after its verification: only an empty folder is left, and a
        // --scratch folder holding anything else is kept.
        fs::remove(verify.scratch, ignored);
        log_line("stopped");
        return 0;
    } catch (const std::exception& e) {
        log_line(e.what());
        return 1;
    }
}

/*
 * Runs verifier binaries as child processes and turns what they print into a verdict on a posted
 * score. The constructor asks each binary for its build id and fills the map that later calls look
 * up. A verification then takes a worker slot, writes the replay to a scratch file, runs the child
 * and gives the slot back before judging its line. The mutex guards only the running count and the
 * file counter; it is not held while a child runs, and the map is read without it because nothing
 * changes it after construction.
 */
#include "server/verifierpool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace server {

namespace {

bool is_hex16(const std::string& s) {
    return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The verifier's line as a reason: printable, short.
std::string one_line(std::string s) {
    // The cast matters where char is signed: bytes from 0x80 up would compare below a space and be
    // blanked.
    for (auto& c : s)
        if (static_cast<unsigned char>(c) < ' ' || c == 127) c = ' ';
    if (s.size() > 200) s.resize(200);
    return s;
}

// "score=S/CS" in the verifier's line.
bool read_score(const std::string& line, std::int64_t& resim, std::int64_t& claimed) {
    const auto at = line.find(" score=");
    if (at == std::string::npos) return false;
    char* end = nullptr;
    const char* p = line.c_str() + at + 7;
    resim = std::strtoll(p, &end, 10);
    // No digits leaves end at p. " score=120/118" gives resim 120 and claimed 118.
    if (end == p || *end != '/') return false;
    p = end + 1;
    claimed = std::strtoll(p, &end, 10);
    return end != p;
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    ChildResult result;
    int out[2];
    // Close-on-exec keeps a child spawned at the same moment by another thread from inheriting the
    // write end and delaying end-of-file here. The copy made on descriptor 1 does not carry the
    // flag.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end too, read could never report end-of-file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        result.line = "cannot start " + argv[0];
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked before poll, which would take a negative timeout as no limit.
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buf[4096];
        const auto n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output beyond the cap is still read, then dropped, so a talkative child never blocks on
        // a full pipe. The text can reach 65535 + 4096 = 69631 bytes.
        if (text.size() < 65536) text.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // A child that closed its output may still be running: it gets the rest of its time.
    int status = 0;
    while (!result.timed_out && waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            result.timed_out = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (result.timed_out) {
        // The child has not been reaped on this path, so pid still names it; the blocking wait
        // then leaves no zombie.
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A child ended by a signal keeps exit_code at -1.
    if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.line = one_line(text.substr(0, text.find('\n')));
    return result;
}

VerifierPool::VerifierPool(Settings settings) : settings_(std::move(settings)) {
    // With no workers the wait in verify would never end.
    if (settings_.workers < 1) settings_.workers = 1;
    for (const auto& v : settings_.verifiers) {
        const auto r = run_child({v.string(), "--build-id"}, std::chrono::seconds(30));
        if (r.exit_code != 0 || !is_hex16(r.line))
            throw std::runtime_error("verifier " + v.string() + " gives no build id");
        // If two binaries report the same id, the later one in the list is used.
        by_build_[r.line] = v;
    }
    std::filesystem::create_directories(settings_.scratch);
}

std::vector<std::string> VerifierPool::builds() const {
    std::vector<std::string> out;
    for (const auto& [build, path] : by_build_) out.push_back(build);
    return out;
}

VerifierOutcome VerifierPool::verify(const std::string& build, const std::string& replay,
                                     std::int64_t claim) {
    const auto verifier = by_build_.find(build);
    if (verifier == by_build_.end()) return {false, 0, "build " + build + " has no verifier here"};

    std::filesystem::path file;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return running_ < settings_.workers; });
        ++running_;
        // Numbered under the lock, so concurrent calls never share a file.
        file = settings_.scratch / ("replay-" + std::to_string(++files_) + ".hsr");
    }
    ChildResult r;
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the child opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(replay.data(), static_cast<std::streamsize>(replay.size()));
        r = run_child({verifier->second.string(), "--verify", file.string()}, settings_.time_limit);
        std::error_code ignored;
        // The error_code form does not throw, so a file that cannot be removed still lets the slot
        // be returned.
        std::filesystem::remove(file, ignored);
    }
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    freed_.notify_one();

    if (r.timed_out) return {false, 0, "timeout"};
    const std::string head = "verify: ";
    // A child that could not start also ends here, with exit=-1.
    if (r.line.rfind(head, 0) != 0) return {false, 0, "verifier failed exit=" + std::to_string(r.exit_code)};
    const auto said = r.line.substr(head.size());
    std::int64_t resim = 0, claimed = 0;
    if (r.exit_code == 0 && said.rfind("agree ", 0) == 0 && read_score(r.line, resim, claimed)) {
        // All three scores must match: a claim of 500 against "agree score=480/480" is refused as
        // "claim posted=500 agree score=480/480".
        if (resim == claimed && resim == claim) return {true, resim, {}};
        return {false, 0, "claim posted=" + std::to_string(claim) + " " + said};
    }
    return {false, 0, said};
}

}  // namespace server

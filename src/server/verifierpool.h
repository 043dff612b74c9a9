#pragma once
// The game's own binaries, one per build the server accepts, each run as `--verify FILE` in a
// process of its own: the game's run-wide values are process-wide, so two re-simulations never
// share a process. At most `workers` run at once, and one that overruns its time is killed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace server {

struct VerifierOutcome {
    bool accepted = false;
    std::int64_t score = 0;  // the re-simulated score, when accepted
    std::string reason;      // why not, in one line
};

class VerifierPool {
public:
    struct Settings {
        std::vector<std::filesystem::path> verifiers;
        int workers = 1;
        std::chrono::milliseconds time_limit{30000};
        std::filesystem::path scratch;  // where replays are written for the verifier to read
    };

    // Asks each verifier its build id; throws std::runtime_error when one gives none.
    explicit VerifierPool(Settings settings);

    bool knows(const std::string& build) const { return by_build_.count(build) != 0; }
    std::vector<std::string> builds() const;
    int workers() const { return settings_.workers; }

    // Re-simulates `replay` (the file's bytes) with the verifier of `build`, waiting for a free
    // worker; accepted only when the verifier agrees and its score is the posted `claim`.
    VerifierOutcome verify(const std::string& build, const std::string& replay, std::int64_t claim);

private:
    Settings settings_;
    std::map<std::string, std::filesystem::path> by_build_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int running_ = 0;
    std::uint64_t files_ = 0;
};

// A child's exit and the first line it printed, or `timed_out` once it was killed.
struct ChildResult {
    int exit_code = -1;
    bool timed_out = false;
    std::string line;
};
ChildResult run_child(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace server

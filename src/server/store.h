#pragma once
// Where the leaderboard lives: players, the scores they post with their replays, the verified
// best of each player and their achievements. Two back ends keep the same schema (SQLite for one
// machine with no set-up, PostgreSQL as the source of truth behind many servers); both apply the
// numbered migrations on opening and bind every value as a parameter.
//
// Every call may be made from any thread. A failing database throws StoreError.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One row of the leaderboard: rank counts from 1 by verified score, then earlier verification.
struct Entry {
    std::int64_t rank = 0;
    std::string player;
    std::string name;
    std::int64_t score = 0;
};

// A posted score waiting for, or past, its verification.
struct Submission {
    std::int64_t id = 0;
    std::string player;
    std::int64_t claim = 0;
    std::string build;
    std::string replay;  // base64, as posted
};

enum class Verdict { Pending, Accepted, Refused };

struct SubmissionState {
    Verdict verdict = Verdict::Pending;
    std::string reason;  // why a refused score was refused
};

struct AchievementProgress {
    std::string id;
    double percent = 0;
    int steps = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // The highest migration applied.
    virtual int schema_version() = 0;

    // False when the id is taken.
    virtual bool add_player(const std::string& id, const std::string& secret_hash,
                            const std::string& name) = 0;
    virtual std::optional<std::string> secret_hash(const std::string& player) = 0;
    virtual void set_name(const std::string& player, const std::string& name) = 0;

    // Kept durably before the post is answered, so a restart verifies it.
    virtual std::int64_t add_submission(const Submission& s) = 0;
    // Recorded with its reason at once, for a replay no verifier can take.
    virtual std::int64_t add_refused(const Submission& s, const std::string& reason) = 0;
    // Every submission still waiting, oldest first.
    virtual std::vector<Submission> pending() = 0;
    // The verified score becomes the player's best if it beats it; the best's place among equal
    // scores is the order of verification.
    virtual void accept(std::int64_t submission, std::int64_t score) = 0;
    virtual void refuse(std::int64_t submission, const std::string& reason) = 0;
    // Only the player who posted it may read it.
    virtual std::optional<SubmissionState> submission(std::int64_t id, const std::string& player) = 0;

    virtual std::vector<Entry> top(int n) = 0;
    // The player's entry with up to `around` entries either side; empty without a verified score.
    virtual std::vector<Entry> around(const std::string& player, int around) = 0;

    virtual std::vector<AchievementProgress> achievements(const std::string& player) = 0;
    virtual void set_achievement(const std::string& player, const AchievementProgress& p) = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is an SQLite file.
// `connections` bounds the connections held open for concurrent requests.
std::unique_ptr<Store> open_store(const std::string& database, int connections);

}  // namespace server

#pragma once
// The leaderboard in one SQLite file: the embedded default, with no set-up. Write-ahead logging
// lets the readers go on while a score is written; every commit reaches the disk before the
// caller hears of it.

#include <string>

#include "server/connectionpool.h"
#include "server/store.h"

struct sqlite3;

namespace server {

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& file, int connections);

    int schema_version() override;
    bool add_player(const std::string& id, const std::string& secret_hash, const std::string& name) override;
    std::optional<std::string> secret_hash(const std::string& player) override;
    void set_name(const std::string& player, const std::string& name) override;
    std::int64_t add_submission(const Submission& s) override;
    std::int64_t add_refused(const Submission& s, const std::string& reason) override;
    std::vector<Submission> pending() override;
    void accept(std::int64_t submission, std::int64_t score) override;
    void refuse(std::int64_t submission, const std::string& reason) override;
    std::optional<SubmissionState> submission(std::int64_t id, const std::string& player) override;
    std::vector<Entry> top(int n) override;
    std::vector<Entry> around(const std::string& player, int around) override;
    std::vector<AchievementProgress> achievements(const std::string& player) override;
    void set_achievement(const std::string& player, const AchievementProgress& p) override;

    struct Db {
        explicit Db(const std::string& file);
        ~Db();
        Db(const Db&) = delete;
        Db& operator=(const Db&) = delete;
        sqlite3* handle = nullptr;
    };

private:
    ConnectionPool<Db> pool_;
};

}  // namespace server

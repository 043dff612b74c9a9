#pragma once
// The leaderboard in PostgreSQL: the one source of truth when several servers share the work.
// Each request borrows one of a few open connections; migrations take a lock of their own, so
// servers started together apply each step once.

#include <string>

#include "server/connectionpool.h"
#include "server/store.h"

namespace server {

class PostgresStore final : public Store {
public:
    PostgresStore(const std::string& url, int connections);
    ~PostgresStore() override;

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

private:
    struct Connection;
    // Runs f(transaction) on a borrowed connection and commits.
    template <class F>
    auto with(F&& f);

    ConnectionPool<Connection> pool_;
};

}  // namespace server

/*
 * Keeps players, submissions, best scores and achievements in PostgreSQL. The constructor fills
 * the connection pool and then brings the schema up to date, so the other methods can count on the
 * tables being there. Each method hands a lambda to with(), which runs it in one transaction on a
 * borrowed connection and turns database failures into StoreError. A submission starts as pending
 * or refused; accept() and refuse() settle a pending one, and accept() also feeds the scores table
 * that top() and around() rank by score, then by order of verification.
 */
#include "server/postgresstore.h"

#include <algorithm>
#include <chrono>
#include <pqxx/pqxx>

#include "server/migrations.h"

namespace server {

namespace {

// Any number, the same in every server: the lock that lets one of them migrate at a time.
constexpr std::int64_t kMigrationLock = 0x486f6f6673686f74;

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The column order is what entry_of() reads by index, and the trailing space lets callers append
// their WHERE or ORDER BY directly.
constexpr const char* kEntryColumns =
    "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player ";

// The row carries no rank, so the caller works it out from the row's position.
Entry entry_of(const pqxx::row& r, std::int64_t rank) {
    return {rank, r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::int64_t>()};
}

}  // namespace

struct PostgresStore::Connection {
    explicit Connection(const std::string& url) : c(url) {}
    pqxx::connection c;
};

// The return type is deduced from the body, so this definition must come before the methods that
// call it. If f throws, the transaction is destroyed without a commit and its changes are rolled
// back. The lease is declared outside the try block, so it outlives the transaction and can still
// be given a new connection in the handler.
template <class F>
auto PostgresStore::with(F&& f) {
    auto c = pool_.borrow();
    try {
        pqxx::work w(c->c);
        if constexpr (std::is_void_v<decltype(f(w))>) {
            f(w);
            w.commit();
        } else {
            auto out = f(w);
            w.commit();
            return out;
        }
    } catch (const pqxx::broken_connection& e) {
        // The next call gets a fresh connection in this one's place, once the database answers.
        try {
            // If reconnecting throws, the lease keeps the broken connection and returns it to the
            // pool, so the pool never shrinks; a later borrower fails on it and tries again.
            c.replace(std::make_unique<Connection>(c->c.options()));
        } catch (const pqxx::failure&) {
        }
        // The call still fails after a successful reconnect: f is not run a second time.
        throw StoreError(std::string("postgresql: ") + e.what());
    } catch (const pqxx::failure& e) {
        throw StoreError(std::string("postgresql: ") + e.what());
    }
}

PostgresStore::PostgresStore(const std::string& url, int connections) {
    try {
        // At least one connection is opened, because borrow() on an empty pool would wait forever.
        for (int i = 0; i < std::max(1, connections); ++i) pool_.add(std::make_unique<Connection>(url));
    } catch (const pqxx::failure& e) {
        throw StoreError(std::string("cannot open postgresql: ") + e.what());
    }
    with([](pqxx::work& w) {
        // The lock belongs to the transaction and goes at commit or rollback. A second server
        // waits here, then finds the steps recorded and skips them. The missing steps share this
        // one transaction, so a failure in any of them undoes them all.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        w.exec(kMigrationTable);
        for (const auto& step : migrations(Dialect::Postgres)) {
            if (!w.exec_params("SELECT 1 FROM schema_migrations WHERE number = $1", step.number).empty())
                continue;
            // A step may hold several statements, which PostgreSQL accepts only in a call without
            // parameters; hence exec() here.
            w.exec(step.sql);
            w.exec_params("INSERT INTO schema_migrations (number, applied) VALUES ($1, $2)", step.number,
                          now_seconds());
        }
    });
}

// Defined here, where Connection is complete, because destroying the pool deletes its connections.
PostgresStore::~PostgresStore() = default;

int PostgresStore::schema_version() {
    return with([](pqxx::work& w) {
        // MAX over an empty table is null, which COALESCE turns into 0.
        return w.exec("SELECT COALESCE(MAX(number), 0) FROM schema_migrations")[0][0].as<int>();
    });
}

bool PostgresStore::add_player(const std::string& id, const std::string& secret_hash,
                               const std::string& name) {
    return with([&](pqxx::work& w) {
        // An id already taken inserts no row, so the count is 0 and the result is false rather
        // than an error.
        return w.exec_params(
                    "INSERT INTO players (id, secret_hash, name, created) VALUES ($1, $2, $3, $4)"
                    " ON CONFLICT DO NOTHING",
                    id, secret_hash, name, now_seconds())
                   .affected_rows() == 1;
    });
}

std::optional<std::string> PostgresStore::secret_hash(const std::string& player) {
    return with([&](pqxx::work& w) -> std::optional<std::string> {
        auto r = w.exec_params("SELECT secret_hash FROM players WHERE id = $1", player);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

void PostgresStore::set_name(const std::string& player, const std::string& name) {
    // An unknown player matches no row, and the call ends without an error.
    with([&](pqxx::work& w) { w.exec_params("UPDATE players SET name = $1 WHERE id = $2", name, player); });
}

std::int64_t PostgresStore::add_submission(const Submission& s) {
    return with([&](pqxx::work& w) {
        // The verdict is left to its column default, 'pending', which is what makes pending() find
        // the row. The player must already exist, or the foreign key fails the insert.
        return w
            .exec_params(
                "INSERT INTO submissions (player, claim, build, replay) VALUES ($1, $2, $3, $4) RETURNING id",
                s.player, s.claim, s.build, s.replay)[0][0]
            .as<std::int64_t>();
    });
}

std::int64_t PostgresStore::add_refused(const Submission& s, const std::string& reason) {
    return with([&](pqxx::work& w) {
        // Stored with its verdict already set, so pending() does not return it and accept() leaves
        // it alone.
        return w
            .exec_params(
                "INSERT INTO submissions (player, claim, build, replay, verdict, reason)"
                " VALUES ($1, $2, $3, $4, 'refused', $5) RETURNING id",
                s.player, s.claim, s.build, s.replay, reason)[0][0]
            .as<std::int64_t>();
    });
}

std::vector<Submission> PostgresStore::pending() {
    return with([](pqxx::work& w) {
        std::vector<Submission> out;
        // Ids are numbered by the database, so this order puts lower-numbered posts first. The
        // columns are selected in the order of Submission's fields.
        for (const auto& r : w.exec("SELECT id, player, claim, build, replay FROM submissions WHERE verdict "
                                    "= 'pending' ORDER BY id"))
            out.push_back({r[0].as<std::int64_t>(), r[1].as<std::string>(), r[2].as<std::int64_t>(),
                           r[3].as<std::string>(), r[4].as<std::string>()});
        return out;
    });
}

void PostgresStore::accept(std::int64_t submission, std::int64_t score) {
    with([&](pqxx::work& w) {
        // Only a pending row is changed, so accepting the same submission twice, or after a
        // refusal, returns no player and stops before the counter and the scores are touched.
        auto mark = w.exec_params(
            "UPDATE submissions SET verdict = 'accepted', score = $1 WHERE id = $2 AND verdict = 'pending'"
            " RETURNING player",
            score, submission);
        if (mark.empty()) return;
        // The counter's row lock orders the verifications; it is held only to the commit below.
        const auto verified =
            w.exec("UPDATE counters SET value = value + 1 WHERE name = 'verified' RETURNING value")[0][0]
                .as<std::int64_t>();
        // A player has one row, replaced only by a strictly higher score. With 50 stored at
        // verification 4, another 50 at 9 changes nothing and keeps the earlier place among ties;
        // 60 at 10 replaces both values.
        w.exec_params(
            "INSERT INTO scores (player, score, verified) VALUES ($1, $2, $3) ON CONFLICT (player) DO UPDATE"
            " SET score = excluded.score, verified = excluded.verified WHERE excluded.score > scores.score",
            mark[0][0].as<std::string>(), score, verified);
    });
}

void PostgresStore::refuse(std::int64_t submission, const std::string& reason) {
    with([&](pqxx::work& w) {
        // A submission that already has a verdict keeps it, along with its reason.
        w.exec_params(
            "UPDATE submissions SET verdict = 'refused', reason = $1 WHERE id = $2 AND verdict = 'pending'",
            reason, submission);
    });
}

std::optional<SubmissionState> PostgresStore::submission(std::int64_t id, const std::string& player) {
    return with([&](pqxx::work& w) -> std::optional<SubmissionState> {
        // Matching the player too makes someone else's submission look the same as one that does
        // not exist.
        auto r = w.exec_params("SELECT verdict, reason FROM submissions WHERE id = $1 AND player = $2", id,
                               player);
        if (r.empty()) return std::nullopt;
        const auto verdict = r[0][0].as<std::string>();
        return SubmissionState{verdict == "accepted"  ? Verdict::Accepted
                               : verdict == "refused" ? Verdict::Refused
                                                      : Verdict::Pending,
                               r[0][1].as<std::string>()};
    });
}

std::vector<Entry> PostgresStore::top(int n) {
    return with([&](pqxx::work& w) {
        std::vector<Entry> out;
        for (const auto& r :
             w.exec_params(std::string(kEntryColumns) + "ORDER BY s.score DESC, s.verified ASC LIMIT $1", n))
            out.push_back(entry_of(r, static_cast<std::int64_t>(out.size()) + 1));
        return out;
    });
}

std::vector<Entry> PostgresStore::around(const std::string& player, int around) {
    return with([&](pqxx::work& w) {
        std::vector<Entry> out;
        auto own = w.exec_params(
            "SELECT s.player, p.name, s.score, s.verified FROM scores s JOIN players p ON p.id = s.player"
            " WHERE s.player = $1",
            player);
        // A player without a verified score has no place, so the list is empty.
        if (own.empty()) return out;
        const auto score = own[0][2].as<std::int64_t>();
        const auto verified = own[0][3].as<std::int64_t>();
        // Rank is one more than the number of rows ahead. With scores 90 (verified 3), 50 (4), 50
        // (7), 50 (9) and the player at 50 (7), two rows are ahead and the rank is 3.
        const auto rank =
            w.exec_params("SELECT COUNT(*) FROM scores WHERE score > $1 OR (score = $1 AND verified < $2)",
                          score, verified)[0][0]
                .as<std::int64_t>() +
            1;
        // Takes the nearest rows above by walking upward from the player, so LIMIT drops the
        // farthest. In the example 50 (4) comes first with rank 3 - 1 - 0 = 2, then 90 with rank
        // 1; the reversal puts them best first.
        for (const auto& r : w.exec_params(std::string(kEntryColumns) +
                                               "WHERE s.score >= $1 AND (s.score > $1 OR s.verified < $2)"
                                               " ORDER BY s.score ASC, s.verified DESC LIMIT $3",
                                           score, verified, around))
            out.push_back(entry_of(r, rank - 1 - static_cast<std::int64_t>(out.size())));
        std::reverse(out.begin(), out.end());
        // The player's own row starts with the same three columns as kEntryColumns, so entry_of()
        // can read it.
        out.push_back(entry_of(own[0], rank));
        std::int64_t r = rank;
        // The rows below already come in ranking order, so the rank just counts up: 50 (9) gets 4.
        for (const auto& row : w.exec_params(std::string(kEntryColumns) +
                                                 "WHERE s.score <= $1 AND (s.score < $1 OR s.verified > $2)"
                                                 " ORDER BY s.score DESC, s.verified ASC LIMIT $3",
                                             score, verified, around))
            out.push_back(entry_of(row, ++r));
        return out;
    });
}

std::vector<AchievementProgress> PostgresStore::achievements(const std::string& player) {
    return with([&](pqxx::work& w) {
        std::vector<AchievementProgress> out;
        for (const auto& r : w.exec_params(
                 "SELECT id, percent, steps FROM achievements WHERE player = $1 ORDER BY id", player))
            out.push_back({r[0].as<std::string>(), r[1].as<double>(), r[2].as<int>()});
        return out;
    });
}

void PostgresStore::set_achievement(const std::string& player, const AchievementProgress& p) {
    with([&](pqxx::work& w) {
        // The latest values replace the stored ones even when they are lower.
        w.exec_params(
            "INSERT INTO achievements (player, id, percent, steps) VALUES ($1, $2, $3, $4) ON CONFLICT "
            "(player, id)"
            " DO UPDATE SET percent = excluded.percent, steps = excluded.steps",
            player, p.id, p.percent, p.steps);
    });
}

}  // namespace server

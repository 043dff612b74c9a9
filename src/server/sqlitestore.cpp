/*
 * Keeps the leaderboard in SQLite through a pool of connections. Each store call borrows a
 * connection for its own duration and runs its SQL through a small statement wrapper that binds
 * the values, steps the rows and turns SQLite errors into StoreError. A write of several
 * statements is wrapped in a transaction object that rolls back unless it was committed. The
 * constructor migrates the schema on the first connection before it opens the others.
 */
#include "server/sqlitestore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <variant>

#include "server/migrations.h"

namespace server {

namespace {

using Value = std::variant<std::int64_t, double, std::string>;

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError(what + ": " + sqlite3_errmsg(db));
}

// One prepared statement with its values bound, stepped row by row.
class Query {
public:
    // Values bind by position, and SQLite counts parameters from 1, hence the ++i before the first
    // bind. Only the first statement in `sql` is compiled; text with several statements has to go
    // through exec(). SQLITE_TRANSIENT makes SQLite copy the strings, since the list of values is
    // gone by the time the statement is stepped.
    Query(sqlite3* db, const char* sql, std::initializer_list<Value> values) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail(db, "prepare");
        int i = 0;
        for (const auto& v : values) {
            ++i;
            if (auto* n = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(st_, i, *n);
            if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(st_, i, *d);
            if (auto* s = std::get_if<std::string>(&v))
                sqlite3_bind_text(st_, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        }
    }
    ~Query() { sqlite3_finalize(st_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // True while a row is ready to read. The column readers below are valid only after a true
    // result and before the next step.
    bool next() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(db_, "step");
        return false;
    }
    // Runs to the end; the number of rows it changed.
    int run() {
        while (next()) {
        }
        // Counts the rows of the last finished INSERT, UPDATE or DELETE on this connection, so the
        // result means nothing after a SELECT.
        return sqlite3_changes(db_);
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
    double real(int col) const { return sqlite3_column_double(st_, col); }
    std::string text(int col) const {
        // The text is fetched before its size, because that call may convert the value and so
        // change its byte count. A NULL column reads as an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

void exec(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, "exec");
}

// A write transaction taken up front, so two writers queue instead of failing halfway.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { exec(db, "BEGIN IMMEDIATE"); }
    // Covers both an exception and an early return between BEGIN and commit().
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        exec(db_, "COMMIT");
        // Set only once COMMIT has succeeded: if it throws, the destructor still rolls back.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr const char* kEntryColumns =
    "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player ";

// Relies on the column order of kEntryColumns: player, name, score.
Entry entry_of(const Query& q, std::int64_t rank) {
    return {rank, q.text(0), q.text(1), q.integer(2)};
}

// Runs the steps not yet recorded, all in one transaction, so a failing step undoes the ones
// before it too. A second process opening the same file waits at BEGIN, then finds the numbers
// recorded and skips them.
void migrate(sqlite3* db) {
    Transaction t(db);
    exec(db, kMigrationTable);
    for (const auto& step : migrations(Dialect::Sqlite)) {
        Query done(db, "SELECT 1 FROM schema_migrations WHERE number = ?", {std::int64_t{step.number}});
        if (done.next()) continue;
        exec(db, step.sql);
        Query(db, "INSERT INTO schema_migrations (number, applied) VALUES (?, ?)",
              {std::int64_t{step.number}, now_seconds()})
            .run();
    }
    t.commit();
}

}  // namespace

SqliteStore::Db::Db(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. It holds the message and has to
        // be closed here, since the destructor does not run when a constructor throws.
        const std::string why = handle ? sqlite3_errmsg(handle) : "out of memory";
        sqlite3_close(handle);
        throw StoreError("cannot open " + file + ": " + why);
    }
    sqlite3_busy_timeout(handle, 10000);
    // WAL mode is stored in the file, but synchronous and foreign_keys belong to a connection, so
    // each one has to set them.
    exec(handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
}

SqliteStore::Db::~Db() {
    sqlite3_close(handle);
}

SqliteStore::SqliteStore(const std::string& file, int connections) {
    auto first = std::make_unique<Db>(file);
    migrate(first->handle);
    pool_.add(std::move(first));
    // The first connection counts towards the total: 16 opens fifteen more here, and 0 still
    // leaves one.
    for (int i = 1; i < std::max(1, connections); ++i) pool_.add(std::make_unique<Db>(file));
}

int SqliteStore::schema_version() {
    auto db = pool_.borrow();
    // MAX over an empty table is NULL, which COALESCE turns into 0.
    Query q(db->handle, "SELECT COALESCE(MAX(number), 0) FROM schema_migrations", {});
    q.next();
    return static_cast<int>(q.integer(0));
}

bool SqliteStore::add_player(const std::string& id, const std::string& secret_hash, const std::string& name) {
    auto db = pool_.borrow();
    // A conflict inserts nothing, so run() returns 0 and the caller gets false rather than an
    // exception.
    return Query(db->handle,
                 "INSERT INTO players (id, secret_hash, name, created) VALUES (?, ?, ?, ?) ON CONFLICT DO "
                 "NOTHING",
                 {id, secret_hash, name, now_seconds()})
               .run() == 1;
}

std::optional<std::string> SqliteStore::secret_hash(const std::string& player) {
    auto db = pool_.borrow();
    Query q(db->handle, "SELECT secret_hash FROM players WHERE id = ?", {player});
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

void SqliteStore::set_name(const std::string& player, const std::string& name) {
    auto db = pool_.borrow();
    Query(db->handle, "UPDATE players SET name = ? WHERE id = ?", {name, player}).run();
}

std::int64_t SqliteStore::add_submission(const Submission& s) {
    auto db = pool_.borrow();
    Query q(db->handle,
            "INSERT INTO submissions (player, claim, build, replay) VALUES (?, ?, ?, ?) RETURNING id",
            {s.player, s.claim, s.build, s.replay});
    q.next();
    const auto id = q.integer(0);
    // The id is read first, as its row is gone after the next step. Finishing the statement
    // commits the insert, so a failing commit throws here instead of handing out an id that was
    // not kept.
    q.run();
    return id;
}

// The row is refused from the start, so pending() does not return it.
std::int64_t SqliteStore::add_refused(const Submission& s, const std::string& reason) {
    auto db = pool_.borrow();
    Query q(db->handle,
            "INSERT INTO submissions (player, claim, build, replay, verdict, reason) VALUES (?, ?, ?, ?, "
            "'refused', ?)"
            " RETURNING id",
            {s.player, s.claim, s.build, s.replay, reason});
    q.next();
    const auto id = q.integer(0);
    q.run();
    return id;
}

std::vector<Submission> SqliteStore::pending() {
    auto db = pool_.borrow();
    Query q(db->handle,
            "SELECT id, player, claim, build, replay FROM submissions WHERE verdict = 'pending' ORDER BY id",
            {});
    std::vector<Submission> out;
    while (q.next()) out.push_back({q.integer(0), q.text(1), q.integer(2), q.text(3), q.text(4)});
    return out;
}

// Marks the submission, draws the next verification number and updates the player's best as one
// unit.
void SqliteStore::accept(std::int64_t submission, std::int64_t score) {
    auto db = pool_.borrow();
    Transaction t(db->handle);
    Query mark(db->handle,
               "UPDATE submissions SET verdict = 'accepted', score = ? WHERE id = ? AND verdict = 'pending'"
               " RETURNING player",
               {score, submission});
    // No row means that the id is unknown or already has its verdict. Nothing was changed, and the
    // transaction rolls back.
    if (!mark.next()) return;
    const auto player = mark.text(0);
    // Stepped to the end because SQLite refuses to commit while a writing statement is still open.
    mark.run();
    Query order(db->handle, "UPDATE counters SET value = value + 1 WHERE name = 'verified' RETURNING value",
                {});
    order.next();
    const auto verified = order.integer(0);
    order.run();
    // Only a strictly higher score replaces the old one. With a best of 500 verified as number 3,
    // another 500 verified as number 9 changes nothing and keeps its place, while 520 takes over
    // with number 9.
    Query(db->handle,
          "INSERT INTO scores (player, score, verified) VALUES (?, ?, ?) ON CONFLICT (player) DO UPDATE"
          " SET score = excluded.score, verified = excluded.verified WHERE excluded.score > scores.score",
          {player, score, verified})
        .run();
    t.commit();
}

void SqliteStore::refuse(std::int64_t submission, const std::string& reason) {
    auto db = pool_.borrow();
    Query(db->handle,
          "UPDATE submissions SET verdict = 'refused', reason = ? WHERE id = ? AND verdict = 'pending'",
          {reason, submission})
        .run();
}

// Another player's submission gives the same empty result as an unknown id.
std::optional<SubmissionState> SqliteStore::submission(std::int64_t id, const std::string& player) {
    auto db = pool_.borrow();
    Query q(db->handle, "SELECT verdict, reason FROM submissions WHERE id = ? AND player = ?", {id, player});
    if (!q.next()) return std::nullopt;
    const auto verdict = q.text(0);
    return SubmissionState{verdict == "accepted"  ? Verdict::Accepted
                           : verdict == "refused" ? Verdict::Refused
                                                  : Verdict::Pending,
                           q.text(1)};
}

std::vector<Entry> SqliteStore::top(int n) {
    auto db = pool_.borrow();
    // The joined string is a temporary, which is enough because SQLite has compiled the text
    // before the constructor returns.
    Query q(db->handle,
            (std::string(kEntryColumns) + "ORDER BY s.score DESC, s.verified ASC LIMIT ?").c_str(),
            {std::int64_t{n}});
    std::vector<Entry> out;
    while (q.next()) out.push_back(entry_of(q, static_cast<std::int64_t>(out.size()) + 1));
    return out;
}

std::vector<Entry> SqliteStore::around(const std::string& player, int around) {
    auto db = pool_.borrow();
    Query own(db->handle,
              "SELECT s.player, p.name, s.score, s.verified FROM scores s JOIN players p ON p.id = s.player"
              " WHERE s.player = ?",
              {player});
    // `own` is not stepped again, so its row can still be read when the player's entry is added
    // below.
    if (!own.next()) return {};
    const auto score = own.integer(2);
    const auto verified = own.integer(3);
    // Each condition a plain range of the rank index, so no part of the table is read twice.
    Query ahead(db->handle,
                "SELECT (SELECT COUNT(*) FROM scores WHERE score > ?1) +"
                " (SELECT COUNT(*) FROM scores WHERE score = ?1 AND verified < ?2)",
                {score, verified});
    ahead.next();
    // Entries ahead have a higher score, or the same score and an earlier verification. With 3
    // higher and 1 equal but earlier, the rank is 5.
    const auto rank = ahead.integer(0) + 1;

    std::vector<Entry> out;
    // Sorted from the player outwards, so LIMIT keeps the nearest entries. For rank 5 and `around`
    // 2 they come as 4, then 3, and the reverse below puts them in board order.
    Query above(
        db->handle,
        (std::string(kEntryColumns) +
         "WHERE s.score >= ?1 AND (s.score > ?1 OR s.verified < ?2) ORDER BY s.score ASC, s.verified DESC"
         " LIMIT ?3")
            .c_str(),
        {score, verified, std::int64_t{around}});
    while (above.next()) out.push_back(entry_of(above, rank - 1 - static_cast<std::int64_t>(out.size())));
    std::reverse(out.begin(), out.end());
    out.push_back(entry_of(own, rank));
    Query below(
        db->handle,
        (std::string(kEntryColumns) +
         "WHERE s.score <= ?1 AND (s.score < ?1 OR s.verified > ?2) ORDER BY s.score DESC, s.verified ASC"
         " LIMIT ?3")
            .c_str(),
        {score, verified, std::int64_t{around}});
    // Already in board order, so ranks simply count up: 6 and 7 after rank 5.
    for (std::int64_t r = rank + 1; below.next(); ++r) out.push_back(entry_of(below, r));
    return out;
}

std::vector<AchievementProgress> SqliteStore::achievements(const std::string& player) {
    auto db = pool_.borrow();
    Query q(db->handle, "SELECT id, percent, steps FROM achievements WHERE player = ? ORDER BY id", {player});
    std::vector<AchievementProgress> out;
    while (q.next()) out.push_back({q.text(0), q.real(1), static_cast<int>(q.integer(2))});
    return out;
}

// Overwrites the stored progress without comparing, so a lower percent replaces a higher one.
void SqliteStore::set_achievement(const std::string& player, const AchievementProgress& p) {
    auto db = pool_.borrow();
    Query(db->handle,
          "INSERT INTO achievements (player, id, percent, steps) VALUES (?, ?, ?, ?) ON CONFLICT (player, id)"
          " DO UPDATE SET percent = excluded.percent, steps = excluded.steps",
          {player, p.id, p.percent, std::int64_t{p.steps}})
        .run();
}

}  // namespace server

#include "engine/sqliteprefsstore.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

namespace {

namespace fs = std::filesystem;

// "Hoof" in the file header's application_id marks a database as this game's store.
constexpr std::int64_t kApplicationId = 0x486F6F66;
constexpr std::int64_t kFormatVersion = 1;
enum Kind : int { kIntKind = 0, kTextKind = 1 };

// The checkpointer runs within kCheckpointPeriod of a commit, or once the WAL holds
// kCheckpointPages pages (4 KiB each, about one a set): a small WAL keeps the checkpoint's
// fsync short, and the writes the kernel has in flight few.
constexpr int kCheckpointPages = 256;
constexpr auto kCheckpointPeriod = std::chrono::seconds(1);
constexpr int kCheckpointPasses = 3;
// How long a connection waits for a lock before it gives up (a set is then kept for the next).
// The game's connection polls every kBusyPollUs: it only ever waits for the checkpointer's
// start of a new WAL, a fraction of a millisecond, or for a second copy of the game.
constexpr int kBusyTimeoutMs = 100;
constexpr int kBusyPollUs = 20;

struct Statement {
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s); }
    sqlite3_stmt* s = nullptr;
};

std::string set_format_version() {
    return "PRAGMA user_version = " + std::to_string(kFormatVersion) + ";";
}

bool exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The first column of the first row of a query, if it ran.
std::optional<std::int64_t> query_int(sqlite3* db, const char* sql) {
    Statement q;
    if (sqlite3_prepare_v2(db, sql, -1, &q.s, nullptr) != SQLITE_OK || sqlite3_step(q.s) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(q.s, 0);
}

std::optional<std::string> query_text(sqlite3* db, const char* sql) {
    Statement q;
    if (sqlite3_prepare_v2(db, sql, -1, &q.s, nullptr) != SQLITE_OK || sqlite3_step(q.s) != SQLITE_ROW)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(q.s, 0)));
}

sqlite3* open_connection(const fs::path& file, std::string& problem) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (const int os_error = db ? sqlite3_system_errno(db) : 0)
            problem += ": " + std::generic_category().message(os_error);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

// SQLite's integrity report is many lines; the log gets the start of it on one.
std::string one_line(const std::string& report) {
    constexpr std::size_t kMax = 160;
    std::string line;
    for (const char c : report) {
        if (line.size() == kMax) return line + "...";
        if (c == '\n')
            line += "; ";
        else
            line += c;
    }
    return line;
}

// A commit that changes nothing but still writes a page. Into an empty WAL, or one whose every
// frame is in the database, it writes a new WAL header and fsyncs it, which the next commit
// would otherwise do.
bool start_wal(sqlite3* db) {
    if (exec(db, "BEGIN IMMEDIATE;" + set_format_version() + "COMMIT;")) return true;
    exec(db, "ROLLBACK");
    return false;
}

// The game's busy handler: SQLite's own sleeps a whole millisecond before its first retry.
int poll_for_lock(void*, int tries) {
    if (tries >= kBusyTimeoutMs * 1000 / kBusyPollUs) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(kBusyPollUs));
    return 1;
}

// Makes a new, empty database ours, or checks that an existing one is, and that it is whole.
bool check_format(sqlite3* db, std::string& problem) {
    const auto app = query_int(db, "PRAGMA application_id");
    const auto version = query_int(db, "PRAGMA user_version");
    const auto objects = query_int(db, "SELECT count(*) FROM sqlite_schema");
    if (!app || !version || !objects) {
        problem = sqlite3_errmsg(db);
        return false;
    }
    if (*app == 0 && *version == 0 && *objects == 0) {
        const std::string schema =
            "BEGIN;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER,"
            " text_value TEXT) WITHOUT ROWID;"
            "PRAGMA application_id = " +
            std::to_string(kApplicationId) + ";" + set_format_version() + "COMMIT;";
        if (!exec(db, schema)) {
            problem = sqlite3_errmsg(db);
            exec(db, "ROLLBACK");
            return false;
        }
        return true;
    }
    if (*app != kApplicationId) {
        problem = "it is another program's database";
        return false;
    }
    if (*version != kFormatVersion) {
        problem = "it is in format " + std::to_string(*version) + ", this game reads format " +
                  std::to_string(kFormatVersion);
        return false;
    }
    const auto check = query_text(db, "PRAGMA quick_check");
    if (!check || *check != "ok") {
        problem = "it is damaged: " + one_line(check ? *check : std::string(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

// Switches to WAL, where a commit is an append to the WAL and a crash of the process loses no
// committed transaction. With synchronous=NORMAL the only fsyncs are a checkpoint's and the one
// of each new WAL's header; the Checkpointer keeps both off the game thread.
bool make_writable(sqlite3* db, std::string& problem) {
    if (sqlite3_db_readonly(db, "main") == 1) {
        problem = "it is read-only";
        return false;
    }
    const auto mode = query_text(db, "PRAGMA journal_mode=WAL");
    if (!mode || *mode != "wal") {
        problem = mode ? "it cannot use a write-ahead log" : sqlite3_errmsg(db);
        return false;
    }
    if (!exec(db, "PRAGMA synchronous=NORMAL")) {
        problem = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// The aside name uses the local wall clock so that a player can tell when it happened.
std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return text;
}

bool something_at(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames `file` and its SQLite companions to "<file>.bad-<time>", or "<...>.2" and on if taken.
std::optional<fs::path> move_aside(const fs::path& file, std::string& problem) {
    const std::string base = file.string() + ".bad-" + timestamp();
    std::string aside = base;
    for (int n = 2; something_at(aside); ++n) aside = base + "." + std::to_string(n);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        problem = ec.message();
        return std::nullopt;
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::string from = file.string() + companion;
        if (!something_at(from)) continue;
        fs::rename(from, aside + companion, ec);
        if (ec) {
            problem = "moved it to " + aside + " but not its " + companion + ": " + ec.message();
            return std::nullopt;
        }
    }
    return fs::path(aside);
}

}  // namespace

// Checkpoints the WAL on a thread and connection of its own, and starts the WAL over once it is
// all in the database: both fsync, milliseconds the game thread must not spend. A PASSIVE
// checkpoint never takes the write lock, so the game's sets go on meanwhile; starting the WAL
// over holds it for one fsync, which a set waits for only if it comes in that instant.
class SqlitePrefsStore::Checkpointer {
public:
    // Takes `db`, a connection to the store's file that has read from it once (before that it
    // has no view of the WAL and a checkpoint would do nothing).
    explicit Checkpointer(sqlite3* db) : db_(db) {
        // Its own commits only start the WAL over: one page in the WAL after one means it did.
        sqlite3_wal_autocheckpoint(db_, 0);
        sqlite3_wal_hook(db_, &Checkpointer::on_own_commit, this);
        thread_ = std::thread([this] { run(); });
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_one();
        thread_.join();
        sqlite3_close(db_);
    }

    // The sqlite3_wal_hook of the game's connection, on the game thread after each commit.
    static int on_commit(void* self, sqlite3*, const char*, int wal_pages) {
        static_cast<Checkpointer*>(self)->committed(wal_pages);
        return SQLITE_OK;
    }

private:
    void committed(int wal_pages) {
        dirty_.store(true);
        if (wal_pages < kCheckpointPages || wake_.load()) return;
        {
            std::lock_guard lock(mutex_);
            wake_.store(true);
        }
        cv_.notify_one();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait_for(lock, kCheckpointPeriod, [this] { return stop_ || wake_.load(); });
            const bool stopping = stop_;
            wake_.store(false);
            lock.unlock();
            if (dirty_.exchange(false)) checkpoint(!stopping);
            if (stopping) return;
            lock.lock();
        }
    }

    // Once the whole WAL is in the database, the next commit starts the WAL over: start_wal
    // here at once keeps that fsync off the game thread. Sets that came during a checkpoint
    // are not in the database yet, though, and then the WAL cannot start over; each pass copies
    // those of the pass before, so the passes get shorter until one copies everything.
    void checkpoint(bool start_over) {
        for (int pass = 0; pass < kCheckpointPasses; ++pass) {
            int wal_frames = 0, copied = 0;
            if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &wal_frames, &copied) !=
                SQLITE_OK) {
                dirty_.store(true);
                return;
            }
            if (!start_over || wal_frames == 0 || copied < wal_frames) return;
            if (!start_wal(db_) || own_commit_pages_ == 1) return;
        }
    }

    static int on_own_commit(void* self, sqlite3*, const char*, int wal_pages) {
        static_cast<Checkpointer*>(self)->own_commit_pages_ = wal_pages;
        return SQLITE_OK;
    }

    sqlite3* db_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::atomic<bool> wake_{false};
    std::atomic<bool> dirty_{false};
    int own_commit_pages_ = 0;  // the checkpointer thread's
    std::thread thread_;
};

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path file, platform::Log* log)
    : file_(std::move(file)), log_(log) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    const std::string where = file_.string();
    const std::string in_memory = "; progress is kept in memory only until the game quits";

    std::string problem;
    if (open(problem, values_)) {
        start_checkpointer();
        return;
    }
    // values_ holds what could be read, if anything: it is carried over to the fresh store.
    if (!something_at(file_)) {
        report(true, "prefs: cannot create " + where + " (" + problem + ")" + in_memory);
        return;
    }
    const std::string bad = "prefs: " + where + " is not a usable preferences store (" + problem + ")";
    std::string move_problem;
    const auto aside = move_aside(file_, move_problem);
    if (!aside) {
        report(true, bad + " and could not be moved aside (" + move_problem + ")" + in_memory);
        return;
    }
    std::string fresh_problem;
    Values fresh;
    if (!open(fresh_problem, fresh)) {
        report(true, bad + "; kept it as " + aside->string() + " but cannot start a fresh store (" +
                         fresh_problem + ")" + in_memory);
        return;
    }
    report(true, bad + "; kept it as " + aside->string() + " and started a fresh store" +
                     (values_.empty() ? ""
                                      : " with the " + std::to_string(values_.size()) +
                                            " entries that could still be read"));
    start_checkpointer();
    if (values_.empty()) return;
    for (const auto& entry : values_) unsaved_.insert(entry.first);
    note_write(write_unsaved());
}

SqlitePrefsStore::~SqlitePrefsStore() {
    if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
    // The checkpointer's last checkpoint leaves little for the one SQLite runs when the last
    // connection closes, after which the WAL is removed.
    checkpointer_.reset();
    close_db(false);
}

std::filesystem::path SqlitePrefsStore::default_path() {
    const fs::path file = fs::path("hoofshot") / "prefs.sqlite3";
    // An XDG variable that is not absolute is to be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute())
        return fs::path(data) / file;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / file;
    return "prefs.sqlite3";
}

std::int32_t SqlitePrefsStore::get_int(std::string_view key, std::int32_t fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.is_int ? it->second.int_value : fallback;
}

std::string SqlitePrefsStore::get_string(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() && !it->second.is_int ? it->second.text_value : std::string(fallback);
}

bool SqlitePrefsStore::has_key(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SqlitePrefsStore::set_int(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    // An unchanged value skips the disk, unless earlier sets wait to be saved: this one retries.
    if (it == values_.end())
        it = values_.emplace(std::string(key), Value{}).first;
    else if (it->second.is_int && it->second.int_value == value && unsaved_.empty())
        return;
    it->second = Value{true, value, {}};
    write_through(it->first, it->second);
}

void SqlitePrefsStore::set_string(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end())
        it = values_.emplace(std::string(key), Value{}).first;
    else if (!it->second.is_int && it->second.text_value == value && unsaved_.empty())
        return;
    it->second.is_int = false;
    it->second.int_value = 0;
    it->second.text_value.assign(value);
    write_through(it->first, it->second);
}

std::vector<SqlitePrefsStore::Entry> SqlitePrefsStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back({key, v.is_int, v.int_value, v.text_value});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

bool SqlitePrefsStore::open(std::string& problem, Values& loaded) {
    if (std::error_code ec; fs::is_directory(file_, ec)) {
        problem = "it is a folder";
        return false;
    }
    db_ = open_connection(file_, problem);
    if (!db_) return false;
    sqlite3_busy_handler(db_, &poll_for_lock, nullptr);
    const bool ok = check_format(db_, problem) && load(loaded, problem) && make_writable(db_, problem) &&
                    prepare(problem);
    // A file that failed may be another program's or a damaged one: SQLite must not
    // checkpoint its WAL into it on close.
    if (!ok) close_db(true);
    return ok;
}

bool SqlitePrefsStore::load(Values& loaded, std::string& problem) {
    Statement q;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, int_value, text_value FROM prefs", -1, &q.s, nullptr) !=
        SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        return false;
    }
    auto text = [&q](int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q.s, column));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(q.s, column)));
    };
    Values rows;
    int rc;
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        if (sqlite3_column_type(q.s, 0) != SQLITE_TEXT) {
            problem = "it has a key that is not text";
            return false;
        }
        std::string key = text(0);
        const std::int64_t kind = sqlite3_column_int64(q.s, 1);
        const std::int64_t number = sqlite3_column_int64(q.s, 2);
        Value v;
        if (kind == kIntKind && sqlite3_column_type(q.s, 2) == SQLITE_INTEGER &&
            number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            v.int_value = static_cast<std::int32_t>(number);
        } else if (kind == kTextKind && sqlite3_column_type(q.s, 3) == SQLITE_TEXT) {
            v.is_int = false;
            v.text_value = text(3);
        } else {
            problem = "its entry \"" + key + "\" is malformed";
            return false;
        }
        rows.emplace(std::move(key), std::move(v));
    }
    if (rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(db_);
        return false;
    }
    loaded = std::move(rows);
    return true;
}

bool SqlitePrefsStore::prepare(std::string& problem) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4)"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (const auto& [stmt, sql] : statements) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void SqlitePrefsStore::start_checkpointer() {
    std::string problem;
    sqlite3* own = open_connection(file_, problem);
    if (own && !(exec(own, "PRAGMA synchronous=NORMAL") && query_int(own, "PRAGMA schema_version"))) {
        problem = sqlite3_errmsg(own);
        sqlite3_close(own);
        own = nullptr;
    }
    if (own) {
        try {
            checkpointer_ = std::make_unique<Checkpointer>(own);
        } catch (const std::system_error& e) {
            problem = e.what();
            sqlite3_close(own);
        }
    }
    if (!checkpointer_) {
        // SQLite's automatic checkpoints stay on: a stall now and then beats an endless WAL.
        report(true, "prefs: cannot checkpoint " + file_.string() + " in the background (" + problem +
                         "); the game thread does it");
        return;
    }
    // The automatic checkpoint would run on the committing thread. Turning it off frees the
    // WAL hook, which now tells the checkpointer how far the WAL has grown.
    sqlite3_wal_autocheckpoint(db_, 0);
    sqlite3_wal_hook(db_, &Checkpointer::on_commit, checkpointer_.get());
    // A new WAL's header is fsynced by its first commit: better now than at the first set.
    start_wal(db_);
}

void SqlitePrefsStore::close_db(bool keep_wal) {
    if (!db_) return;
    if (keep_wal) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (sqlite3_stmt** stmt : {&upsert_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

void SqlitePrefsStore::write_through(const std::string& key, const Value& value) {
    if (!db_) return;
    bool ok;
    if (unsaved_.empty()) {
        ok = write_row(key, value);
    } else {
        unsaved_.insert(key);
        ok = write_unsaved();
    }
    if (!ok) unsaved_.insert(key);
    note_write(ok);
}

bool SqlitePrefsStore::write_row(const std::string& key, const Value& value) {
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(upsert_, 2, value.is_int ? kIntKind : kTextKind);
    if (value.is_int)
        sqlite3_bind_int(upsert_, 3, value.int_value);
    else
        sqlite3_bind_text64(upsert_, 4, value.text_value.data(), value.text_value.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
    const bool ok = step(upsert_);
    sqlite3_clear_bindings(upsert_);
    return ok;
}

// Writes every unsaved key in one transaction, so that the file never holds half of a backlog.
bool SqlitePrefsStore::write_unsaved() {
    bool ok = step(begin_);
    for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) {
        const auto v = values_.find(*it);
        ok = write_row(v->first, v->second);
    }
    if (ok && step(commit_)) {
        unsaved_.clear();
        return true;
    }
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
    }
    return false;
}

bool SqlitePrefsStore::step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) write_error_ = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

void SqlitePrefsStore::note_write(bool ok) {
    if (ok != failing_) return;
    failing_ = !ok;
    if (failing_)
        report(true, "prefs: cannot save to " + file_.string() + " (" + write_error_ +
                         "); changes are kept in memory and saved with the next one that can be");
    else
        report(false, "prefs: saving to " + file_.string() + " works again");
}

void SqlitePrefsStore::report(bool error, const std::string& line) const {
    if (!log_) return;
    if (error)
        log_->error(line);
    else
        log_->info(line);
}

}  // namespace engine

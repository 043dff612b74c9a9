#include "engine/sqliteprefsstore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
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

// The one table of the store, column by column as table_info reports it.
struct Column {
    const char* name;
    const char* type;
    bool not_null;
    int primary_key;  // position in the primary key, 0 for none
};
constexpr Column kColumns[] = {
    {"key", "TEXT", true, 1},
    {"kind", "INTEGER", true, 0},
    {"int_value", "INTEGER", false, 0},
    {"text_value", "TEXT", false, 0},
};
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER,"
    " text_value TEXT) WITHOUT ROWID";

// The checkpointer runs within kCheckpointPeriod of a commit, or once the WAL holds
// kCheckpointPages pages (1 KiB each, about one a set): a small WAL keeps the checkpoint's
// fsync short, and the writes the kernel has in flight few.
constexpr int kCheckpointPages = 256;
constexpr auto kCheckpointPeriod = std::chrono::seconds(1);
constexpr int kCheckpointPasses = 3;
// How long a connection waits for a lock before it gives up (a set is then kept for the next).
// The game's connection polls every kBusyPollUs: it only ever waits for the checkpointer's
// start of a new WAL, a fraction of a millisecond, or for another program reading the file.
constexpr int kBusyTimeoutMs = 100;
constexpr int kBusyPollUs = 20;
// A store full of malformed entries logs this many of them one by one, then a count.
constexpr std::size_t kSkippedLinesShown = 20;

// How long the start waits for a file another program holds, and how often a store that plays in
// memory meanwhile tries to take it back.
constexpr auto kStartWait = std::chrono::seconds(3);
constexpr auto kRetakePeriod = std::chrono::seconds(1);

const std::string kInMemory = "; progress is kept in memory only until the game quits";
const std::string kUntilFree = "; progress is kept in memory only until the file is free again";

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

// SQLite's message for the last failure, with the system's reason when there is one.
std::string describe(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    if (const int os_error = sqlite3_system_errno(db))
        text += ": " + std::generic_category().message(os_error);
    return text;
}

// Only SQLite's word that the bytes are wrong counts as damage; a lock, a full disk, a missing
// permission or an I/O error says nothing about the file and passes.
bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Another connection, most likely another program's, holds a lock on the file.
bool is_lock(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The first column of the first row of a query; the SQLite result code when it did not run.
int query_int(sqlite3* db, const char* sql, std::int64_t& out) {
    Statement q;
    int rc = sqlite3_prepare_v2(db, sql, -1, &q.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(q.s);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : sqlite3_extended_errcode(db);
    out = sqlite3_column_int64(q.s, 0);
    return SQLITE_OK;
}

int query_text(sqlite3* db, const char* sql, std::string& out) {
    Statement q;
    int rc = sqlite3_prepare_v2(db, sql, -1, &q.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(q.s);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : sqlite3_extended_errcode(db);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
    out.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(q.s, 0)));
    return SQLITE_OK;
}

// A connection that may write uses SQLite's "unix-excl" file system: the first read takes an
// exclusive lock on the file against other processes (the game is the store's one writer anyway)
// and keeps the WAL's index in this process's memory, so a commit takes no file locks at all;
// they were half of a set's time. The checkpointer's connection, in the same process, shares it.
// Read-only connections keep the plain one: they read past another program's lock.
// A name that is not a URI is a path and nothing else: this SQLite reads "file:..." as a URI
// whatever the flags say, and ":memory:" as no file at all, so a relative one starts with "./".
sqlite3* open_connection(const std::string& name, int flags, std::string& problem) {
    sqlite3* db = nullptr;
    const char* vfs = (flags & SQLITE_OPEN_READWRITE) ? "unix-excl" : nullptr;
    const std::string path = (flags & SQLITE_OPEN_URI) || name.starts_with('/') ? name : "./" + name;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) {
        problem = db ? describe(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

// A read-only URI for `file`; immutable, SQLite takes no locks and needs no -shm file.
std::string read_only_uri(const fs::path& file, bool immutable) {
    std::string uri = "file:";
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    for (const char c : (ec ? file : absolute).string()) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("/-_.~", c)) {
            uri += c;
        } else {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 0xf];
        }
    }
    return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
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
std::string wal_starting_commit() {
    return "BEGIN IMMEDIATE;" + set_format_version() + "COMMIT;";
}

bool start_wal(sqlite3* db) {
    if (exec(db, wal_starting_commit())) return true;
    exec(db, "ROLLBACK");
    return false;
}

// The game's busy handler: SQLite's own sleeps a whole millisecond before its first retry.
int poll_for_lock(void*, int tries) {
    if (tries >= kBusyTimeoutMs * 1000 / kBusyPollUs) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(kBusyPollUs));
    return 1;
}

// What checking a database's format found. `ours`: it carries this game's mark and format, so
// its rows mean what the game's rows mean and may be carried over even if it is not usable.
struct Format {
    bool usable = false;
    bool damaged = false;
    bool ours = false;
    bool empty = false;
};

Format failed(sqlite3* db, std::string& problem, int rc) {
    problem = describe(db);
    return {false, is_damage(rc), false, false};
}

// The prefs table, column by column, types and primary key included: a table that merely has
// the right names (no primary key, say) would keep every save as a new row.
bool right_shape(sqlite3* db, std::string& problem, int& rc) {
    std::string type;
    rc = query_text(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", type);
    if (rc != SQLITE_OK) {
        if (rc == SQLITE_ERROR) {
            rc = SQLITE_OK;
            problem = "it has no prefs table";
        }
        return false;
    }
    if (type != "table") {
        problem = "its prefs is a " + type + ", not a table";
        return false;
    }
    Statement q;
    rc = sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", -1,
                            &q.s, nullptr);
    if (rc != SQLITE_OK) return false;
    std::size_t n = 0;
    bool same = true;
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        auto text = [&q](int column) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q.s, column));
            return std::string(p ? p : "");
        };
        if (n < std::size(kColumns)) {
            const Column& c = kColumns[n];
            same = same && text(0) == c.name && sqlite3_stricmp(text(1).c_str(), c.type) == 0 &&
                   (sqlite3_column_int(q.s, 2) != 0) == c.not_null &&
                   sqlite3_column_int(q.s, 3) == c.primary_key;
        }
        ++n;
    }
    if (rc != SQLITE_DONE) {
        rc = sqlite3_extended_errcode(db);
        return false;
    }
    rc = SQLITE_OK;
    if (!same || n != std::size(kColumns)) {
        problem = "its prefs table is not of the game's shape (columns, types and primary key)";
        return false;
    }
    return true;
}

// Checks that a database is the game's store, or with `may_create` makes a new, empty one so.
// For the writer this runs inside the transaction that opens the store: no one can create the
// table between the check and the creation.
Format check_format(sqlite3* db, bool may_create, std::string& problem) {
    std::int64_t app = 0, version = 0, objects = 0;
    for (auto [sql, out] :
         {std::pair{"PRAGMA application_id", &app}, std::pair{"PRAGMA user_version", &version},
          std::pair{"SELECT count(*) FROM sqlite_schema", &objects}})
        if (const int rc = query_int(db, sql, *out); rc != SQLITE_OK) return failed(db, problem, rc);
    if (app == 0 && version == 0 && objects == 0) {
        if (!may_create) return {false, false, false, true};
        const std::string schema = std::string(kCreateTable) +
                                   ";PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
                                   set_format_version();
        if (!exec(db, schema)) return failed(db, problem, sqlite3_extended_errcode(db));
        return {true, false, true, true};
    }
    if (app != kApplicationId) {
        problem = "it is another program's database";
        return {false, true, false, false};
    }
    if (version != kFormatVersion) {
        problem = "it is in format " + std::to_string(version) + ", this game reads format " +
                  std::to_string(kFormatVersion);
        return {false, true, false, false};
    }
    int rc = SQLITE_OK;
    if (!right_shape(db, problem, rc)) {
        if (rc != SQLITE_OK) return failed(db, problem, rc);
        return {false, true, true, false};
    }
    return {true, false, true, false};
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

// What the first bytes of a file say about whose it is.
enum class Mark { empty, ours, other, unreadable };

Mark mark_of(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Mark::empty : Mark::unreadable;
    // The header of an SQLite file: its magic string, and the application id at byte 68.
    unsigned char header[72] = {};
    const ssize_t got = pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (got < 0) return Mark::unreadable;
    if (got == 0) return Mark::empty;
    const std::uint32_t id = std::uint32_t{header[68]} << 24 | std::uint32_t{header[69]} << 16 |
                             std::uint32_t{header[70]} << 8 | header[71];
    return got == static_cast<ssize_t>(sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0 &&
                   id == kApplicationId
               ? Mark::ours
               : Mark::other;
}

// Folds a store's write-ahead log into it, so the file alone holds everything committed. It may
// fail (another program reads it, it is damaged): the log then goes with the file.
void fold_wal(const fs::path& file) {
    std::string problem;
    sqlite3* db = open_connection(file.string(), SQLITE_OPEN_READWRITE, problem);
    if (db) exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
}

}  // namespace

// The tests' build defines this to stop the game between the steps of setting a store aside;
// the game's own build has none and goes straight on.
extern "C" void hoofshot_test_after_aside_step(const char* step) __attribute__((weak));

namespace {

void after_aside_step(const std::string& step) {
    if (hoofshot_test_after_aside_step) hoofshot_test_after_aside_step(step.c_str());
}

constexpr const char* kCompanions[] = {"-wal", "-journal", "-shm"};

// Renames the regular file `file` to "<file><tag><time>" (or "<...>.2" and on if taken) with its
// SQLite companions, so that a kill at any moment leaves the store whole under one of the two
// names: each companion is first linked to its new name, the file is renamed in one step, and
// only then do the companions' old names go. (Where links cannot be made, a companion is renamed
// after the file.) A companion left at the old name by a kill belongs to no file there, and
// SQLite discards it when it makes a new store.
std::optional<fs::path> move_aside(const fs::path& file, const char* tag, std::string& problem) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) {
        problem = "it is no longer a regular file";
        return std::nullopt;
    }
    auto taken = [](const std::string& name) {
        return something_at(name) || std::any_of(std::begin(kCompanions), std::end(kCompanions),
                                                 [&](const char* c) { return something_at(name + c); });
    };
    const std::string base = file.string() + tag + timestamp();
    std::string aside = base;
    for (int n = 2; taken(aside); ++n) aside = base + "." + std::to_string(n);
    std::vector<std::string> linked, unlinked;
    for (const char* companion : kCompanions) {
        const std::string from = file.string() + companion;
        if (!something_at(from)) continue;
        if (::link(from.c_str(), (aside + companion).c_str()) == 0) {
            linked.push_back(companion);
            after_aside_step("link " + std::string(companion));
        } else {
            unlinked.push_back(companion);
        }
    }
    fs::rename(file, aside, ec);
    if (ec) {
        problem = ec.message();
        for (const auto& companion : linked) fs::remove(aside + companion, ec);
        return std::nullopt;
    }
    after_aside_step("rename");
    for (const auto& companion : linked) {
        fs::remove(file.string() + companion, ec);
        after_aside_step("remove " + companion);
    }
    for (const auto& companion : unlinked) {
        fs::rename(file.string() + companion, aside + companion, ec);
        if (ec) {
            problem = "moved it to " + aside;
            problem += " but not its " + companion + ": " + ec.message();
            return std::nullopt;
        }
    }
    return fs::path(aside);
}

// Who holds the lock on `fd`, as the holder wrote it: its process id.
std::string holder(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    return pid > 0 ? " (process " + std::to_string(pid) + ")" : "";
}

#ifdef HOOFSHOT_FAULT_HOOKS
// The tests' builds only. With HOOFSHOT_PREFS_KILL_AT=N in the environment every row handed to
// SQLite is named on stderr with its number, and right after the Nth the game dies of SIGKILL, as
// it would of a crash or a flat battery (0 names the rows and kills nothing). A test finds the
// rows of one purchase in a run and kills the game at each of them in turn.
void row_written(const std::string& key) {
    static const long kill_at = [] {
        const char* n = std::getenv("HOOFSHOT_PREFS_KILL_AT");
        return n ? std::strtol(n, nullptr, 10) : -1;
    }();
    static long rows = 0;
    if (kill_at < 0) return;
    std::fprintf(stderr, "prefs row %ld: %s\n", ++rows, key.c_str());
    if (rows == kill_at) std::raise(SIGKILL);
}
#endif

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
        auto* checkpointer = static_cast<Checkpointer*>(self);
        checkpointer->dirty_.store(true);
        if (wal_pages >= kCheckpointPages) checkpointer->wake();
        return SQLITE_OK;
    }

    // Checkpoints now, on the game thread's word: a write failed, perhaps because the WAL has
    // filled the disk, and a WAL that is all in the database starts over in the room it has.
    void wake() {
        dirty_.store(true);
        if (wake_.load()) return;
        {
            std::lock_guard lock(mutex_);
            wake_.store(true);
        }
        cv_.notify_one();
    }

private:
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

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path file, platform::Log* log, Start start, Place place)
    : file_(std::move(file)), log_(log) {
    if (auto why = refusal(file_)) {
        set_status(Persistence::not_a_store, true, *why + kInMemory);
        return;
    }
    if (auto why = not_ours(file_, place)) {
        set_status(Persistence::not_ours, true, *why + kInMemory);
        return;
    }
    std::error_code ec;
    // SQLite names the -wal and -shm after the file a link leads to; so does everything here.
    if (fs::is_symlink(fs::symlink_status(file_, ec)))
        if (fs::path real = fs::canonical(file_, ec); !ec) file_ = std::move(real);
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    const std::string where = file_.string();
    const std::string in_use = where + " is in use by another copy of the game";
    const std::string neither = "; this copy neither loads nor saves it";

    std::string problem;
    bool busy = false;
    if (!take_lock(problem, busy)) {
        if (busy) {
            set_status(Persistence::in_use, true, in_use + problem + neither);
            return;
        }
    } else if (!hold_file(problem, busy)) {
        set_status(busy ? Persistence::in_use : Persistence::memory_only, true,
                   busy ? in_use + " under another name (a link to the same file)" + neither
                        : "cannot save to " + where + " (" + problem + "); it is left as it is" + kInMemory);
        return;
    } else if (start == Start::afresh && something_at(file_)) {
        if (mark_of(file_) == Mark::ours) fold_wal(file_);
        if (file_fd_ >= 0) ::close(std::exchange(file_fd_, -1));
        const auto old = move_aside(file_, ".reset-", problem);
        if (!old) {
            set_status(Persistence::memory_only, true,
                       "cannot set " + where + " aside to start afresh (" + problem + ")" + kInMemory);
            return;
        }
        report(false, "prefs: started afresh; the progress so far is kept as " + old->string());
    }

    std::vector<std::string> skipped;
    Finding found = lock_fd_ < 0 ? Finding::unavailable : open(values_, skipped, problem);
    // A backup or sync tool reading the file holds it for a moment: worth waiting for.
    for (const auto give_up_at = std::chrono::steady_clock::now() + kStartWait;
         found == Finding::locked && std::chrono::steady_clock::now() < give_up_at;) {
        values_.clear();
        skipped.clear();
        found = open(values_, skipped, problem);
    }
    if (found == Finding::usable) {
        if (file_fd_ < 0 && !hold_file(problem, busy)) report(true, "prefs: " + where + ": " + problem);
        start_checkpointer();
        status_ = {Persistence::saving, "saving to " + where};
        return;
    }
    if (found != Finding::damaged) {
        if (!something_at(file_)) {
            set_status(Persistence::memory_only, true,
                       "cannot create " + where + " (" + problem + ")" + kInMemory);
            return;
        }
        values_.clear();
        skipped.clear();
        // Afresh, the old progress is not shown even when it cannot be set aside.
        const bool read =
            start == Start::resume && read_only_load(found == Finding::locked, values_, skipped);
        report_skipped(skipped);
        // What another program held and let read can be taken back once it lets go.
        if (found == Finding::locked && read && skipped.empty()) {
            held_back_ = values_;
            next_try_ = std::chrono::steady_clock::now() + kRetakePeriod;
        }
        set_status(
            Persistence::memory_only, true,
            "cannot save to " + where + " (" + problem + "); it is left as it is" +
                (values_.empty() ? ""
                                 : " and its " + std::to_string(values_.size()) + " entries are loaded") +
                (held_back_ ? kUntilFree : kInMemory));
        return;
    }

    // Damaged: values_ holds what could be read, if anything; it is carried over to a fresh store.
    report_skipped(skipped);
    const std::string bad = where + " is not a usable preferences store (" + problem + ")";
    std::string move_problem;
    if (file_fd_ >= 0) ::close(std::exchange(file_fd_, -1));
    const auto aside = move_aside(file_, ".bad-", move_problem);
    if (!aside) {
        set_status(Persistence::memory_only, true,
                   bad + " and could not be moved aside (" + move_problem + ")" + kInMemory);
        return;
    }
    std::string fresh_problem;
    Values fresh;
    std::vector<std::string> none;
    if (open(fresh, none, fresh_problem) != Finding::usable) {
        set_status(Persistence::memory_only, true,
                   bad + "; kept it as " + aside->string() + " but cannot start a fresh store (" +
                       fresh_problem + ")" + kInMemory);
        return;
    }
    if (!hold_file(fresh_problem, busy)) report(true, "prefs: " + where + ": " + fresh_problem);
    report(true, "prefs: " + bad + "; kept it as " + aside->string() + " and started a fresh store" +
                     (values_.empty() ? ""
                                      : " with the " + std::to_string(values_.size()) +
                                            " entries that could still be read"));
    status_ = {Persistence::saving, "saving to " + where};
    start_checkpointer();
    if (values_.empty()) return;
    for (const auto& entry : values_) unsaved_.insert(entry.first);
    note_write(write_unsaved());
}

SqlitePrefsStore::~SqlitePrefsStore() {
    commit_group();
    // The file may have come free since the last try.
    if (held_back_) {
        next_try_ = {};
        take_back();
    }
    if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
    // The checkpointer's last checkpoint leaves little for the one SQLite runs when the last
    // connection closes, after which the WAL is removed.
    checkpointer_.reset();
    // Changes a failing disk held back get a last try: the last checkpoint may have made room.
    if (db_ && !unsaved_.empty() && !write_unsaved())
        report(true, "prefs: " + std::to_string(unsaved_.size()) + " changes could not be saved to " +
                         file_.string() + " before the game quit (" + write_error_ + ")");
    close_db(false);
    // Only now: closing any descriptor of the file drops the locks SQLite holds on it.
    if (file_fd_ >= 0) ::close(file_fd_);
    if (lock_fd_ >= 0) ::close(lock_fd_);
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

std::optional<std::string> SqlitePrefsStore::refusal(const std::filesystem::path& file) {
    if (file.empty()) return "the saved-progress path is empty";
    // "saves/" or "saves/." names a folder, there or not.
    if (const fs::path name = file.filename(); name.empty() || name == "." || name == "..")
        return file.string() + " names a folder, not a saved-progress file";
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(file, ec);
    // Nothing there yet, or nothing that can be looked at: opening it says why.
    if (ec || own.type() == fs::file_type::not_found) return std::nullopt;
    const bool link = own.type() == fs::file_type::symlink;
    const fs::file_status target = link ? fs::status(file, ec) : own;
    const char* what;
    switch (target.type()) {
        case fs::file_type::regular:
            return std::nullopt;
        case fs::file_type::not_found:
            what = "nothing";
            break;
        case fs::file_type::directory:
            what = "a folder";
            break;
        case fs::file_type::character:
        case fs::file_type::block:
            what = "a device";
            break;
        case fs::file_type::fifo:
            what = "a FIFO";
            break;
        case fs::file_type::socket:
            what = "a socket";
            break;
        default:
            what = "something other than a file";
    }
    return file.string() + " is " + (link ? "a link to " : "") + what + ", not a saved-progress file";
}

std::optional<std::string> SqlitePrefsStore::not_ours(const std::filesystem::path& file, Place place) {
    std::error_code ec;
    const bool link = fs::is_symlink(fs::symlink_status(file, ec));
    if ((place == Place::own && !link) || !fs::is_regular_file(fs::status(file, ec))) return std::nullopt;
    switch (mark_of(file)) {
        case Mark::empty:
        case Mark::ours:
            return std::nullopt;
        case Mark::unreadable:
            // Opening it says why; nothing is moved.
            return std::nullopt;
        case Mark::other:
            break;
    }
    return file.string() + (link ? " leads to " + fs::canonical(file, ec).string() + ", which" : "") +
           " is not a Hoofshot save; it is left as it is";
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
    save_or_hold(*it);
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
    save_or_hold(*it);
}

std::vector<SqlitePrefsStore::Entry> SqlitePrefsStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back({key, v.is_int, v.int_value, v.text_value});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

// The lock file stays where it is when the game ends: removing it would let two copies starting
// then each lock a file of their own.
bool SqlitePrefsStore::take_lock(std::string& problem, bool& busy) {
    const std::string name = file_.string() + ".lock";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        problem = "cannot open its lock " + name + ": " + std::generic_category().message(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "its lock " + name + " is not a regular file";
        ::close(fd);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        busy = error == EWOULDBLOCK;
        problem = busy ? holder(fd) : "cannot lock " + name + ": " + std::generic_category().message(error);
        ::close(fd);
        return false;
    }
    // Only for the message a second copy shows: a full disk leaves it empty.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) [[maybe_unused]]
        const auto written = pwrite(fd, pid.data(), pid.size(), 0);
    lock_fd_ = fd;
    return true;
}

// A hard link is the same file under another name, with a lock file of its own: a second copy
// starting through it is stopped by a lock on the file itself. It is an flock, which SQLite's
// own locks never meet.
bool SqlitePrefsStore::hold_file(std::string& problem, bool& busy) {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // SQLite creates it, and it is held then
        problem = "cannot open it: " + std::generic_category().message(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
        ::close(fd);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        problem = "cannot lock it: " + std::generic_category().message(errno);
        ::close(fd);
        return false;
    }
    file_fd_ = fd;
    return true;
}

// Another program held the file at the start. Once it lets go, the file is the game's again if
// it still holds what was read then: what the game changed since is written in one commit.
void SqlitePrefsStore::take_back() {
    const auto now = std::chrono::steady_clock::now();
    if (!held_back_ || now < next_try_) return;
    next_try_ = now + kRetakePeriod;
    const std::string where = file_.string();
    std::string problem;
    Values there;
    std::vector<std::string> skipped;
    struct stat held {};
    struct stat named {};
    const bool same_file = file_fd_ >= 0 && fstat(file_fd_, &held) == 0 &&
                           ::stat(file_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                           held.st_ino == named.st_ino;
    const Finding found = same_file ? open(there, skipped, problem, &*held_back_) : Finding::changed;
    if (found == Finding::locked) return;
    const Values before = *std::exchange(held_back_, std::nullopt);
    if (found != Finding::usable) {
        if (!same_file) problem = "another file has taken its place";
        set_status(
            Persistence::memory_only, true,
            "cannot save to " + where + " after all (" + problem + "); it is left as it is" + kInMemory);
        return;
    }
    for (const auto& [key, value] : values_) {
        const auto it = before.find(key);
        if (it == before.end() || !(it->second == value)) unsaved_.insert(key);
    }
    const std::size_t changes = unsaved_.size();
    start_checkpointer();
    if (!unsaved_.empty() && !write_unsaved()) {
        note_write(false);
        return;
    }
    set_status(Persistence::saving, false,
               where + " is free again: saving to it, with the " + std::to_string(changes) +
                   " changes made meanwhile");
}

SqlitePrefsStore::Finding SqlitePrefsStore::open(Values& loaded, std::vector<std::string>& skipped,
                                                 std::string& problem, const Values* expected) {
    db_ = open_connection(file_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, problem);
    if (!db_) return Finding::unavailable;
    // Taking a file back happens on the game thread, between frames: no waiting there.
    sqlite3_busy_handler(db_, expected ? nullptr : &poll_for_lock, nullptr);
    auto give_up = [&](Finding found) {
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        // A file that failed may be another program's or a damaged one: SQLite must not
        // checkpoint its WAL into it on close.
        close_db(true);
        return found;
    };
    auto failed_here = [&] {
        const int rc = sqlite3_extended_errcode(db_);
        problem = describe(db_);
        return give_up(is_damage(rc) ? Finding::damaged
                       : is_lock(rc) ? Finding::locked
                                     : Finding::unavailable);
    };
    if (sqlite3_db_readonly(db_, "main") == 1) {
        problem = "it is read-only";
        return give_up(Finding::unavailable);
    }
    // Every set is a commit that appends one page to the WAL. With 4 KiB pages that frame is 4,120
    // bytes and always spans two of the kernel's 4 KiB cache pages; the store is a few dozen short
    // rows, so small pages cost it nothing. This only shapes a file created by the transaction
    // below (an existing one keeps its page size), and a failure here only costs speed.
    exec(db_, "PRAGMA page_size = 1024");
    if (!exec(db_, "BEGIN IMMEDIATE")) return failed_here();
    const Format format = check_format(db_, !expected || expected->empty(), problem);
    if (expected && format.empty && !expected->empty()) {
        problem = "another program emptied it while the game played in memory";
        return give_up(Finding::changed);
    }
    if (!format.usable) {
        if (!format.damaged)
            return give_up(is_lock(sqlite3_extended_errcode(db_)) ? Finding::locked : Finding::unavailable);
        if (format.ours) {
            std::string ignored;
            load(db_, loaded, skipped, ignored);
        }
        return give_up(Finding::damaged);
    }
    if (!format.empty) {
        if (!load(db_, loaded, skipped, problem)) return failed_here();
        std::string check;
        if (query_text(db_, "PRAGMA quick_check", check) != SQLITE_OK) return failed_here();
        if (check != "ok") {
            problem = "it is damaged: " + one_line(check);
            return give_up(Finding::damaged);
        }
        if (!skipped.empty()) {
            problem = "it has " + std::to_string(skipped.size()) + " malformed entries";
            return give_up(Finding::damaged);
        }
    }
    if (expected && loaded != *expected) {
        problem = "another program changed it while the game played in memory";
        return give_up(Finding::changed);
    }
    if (!exec(db_, "COMMIT")) return failed_here();
    // WAL, where a commit is an append to the WAL and a crash of the process loses no committed
    // transaction. With synchronous=NORMAL the only fsyncs are a checkpoint's and the one of
    // each new WAL's header; the Checkpointer keeps both off the game thread.
    std::string mode;
    if (query_text(db_, "PRAGMA journal_mode=WAL", mode) != SQLITE_OK) return failed_here();
    if (mode != "wal") {
        problem = "it cannot use a write-ahead log";
        return give_up(Finding::unavailable);
    }
    if (!exec(db_, "PRAGMA synchronous=NORMAL") || !prepare(problem)) return failed_here();
    // The first commit, better now than at the first set, also shows that the store can be
    // written: a full disk fails here, not at the first coin. (Not start_wal: its rollback would
    // lose the error.)
    if (!exec(db_, wal_starting_commit())) return failed_here();
    return Finding::usable;
}

// Reads every well-formed row; each malformed one is skipped and described in `skipped`. Rows
// that read before a failure stay in `loaded`. A table without a primary key may hold a key
// more than once: its latest row wins.
bool SqlitePrefsStore::load(sqlite3* db, Values& loaded, std::vector<std::string>& skipped,
                            std::string& problem) const {
    Statement q;
    const std::string select = "SELECT key, kind, int_value, text_value FROM prefs";
    if (sqlite3_prepare_v2(db, (select + " ORDER BY rowid").c_str(), -1, &q.s, nullptr) != SQLITE_OK &&
        sqlite3_prepare_v2(db, select.c_str(), -1, &q.s, nullptr) != SQLITE_OK) {
        problem = describe(db);
        return false;
    }
    auto text = [&q](int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q.s, column));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(q.s, column)));
    };
    int rc;
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        if (sqlite3_column_type(q.s, 0) != SQLITE_TEXT) {
            skipped.push_back("a key that is not text");
            continue;
        }
        std::string key = text(0);
        const int kind_type = sqlite3_column_type(q.s, 1);
        const std::int64_t kind = sqlite3_column_int64(q.s, 1);
        const std::int64_t number = sqlite3_column_int64(q.s, 2);
        Value v;
        if (kind_type == SQLITE_INTEGER && kind == kIntKind &&
            sqlite3_column_type(q.s, 2) == SQLITE_INTEGER &&
            number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            v.int_value = static_cast<std::int32_t>(number);
        } else if (kind_type == SQLITE_INTEGER && kind == kTextKind &&
                   sqlite3_column_type(q.s, 3) == SQLITE_TEXT) {
            v.is_int = false;
            v.text_value = text(3);
        } else {
            skipped.push_back("\"" + key + "\"");
            continue;
        }
        loaded.insert_or_assign(std::move(key), std::move(v));
    }
    if (rc != SQLITE_DONE) {
        problem = describe(db);
        return false;
    }
    return true;
}

// For a store this copy cannot write: what it holds. Where no one holds a lock on it and no
// changes wait in a WAL, it is read as immutable, which takes no lock and creates no -shm file
// (one made now would keep the file's read-only permissions after the player has changed them
// back). Past another program's lock only a locking read is safe: the file may be changing.
bool SqlitePrefsStore::read_only_load(bool locked, Values& loaded, std::vector<std::string>& skipped) const {
    std::error_code ec;
    const auto wal_size = fs::file_size(file_.string() + "-wal", ec);
    const bool immutable = !locked && (ec || wal_size == 0);
    std::string problem;
    sqlite3* db =
        open_connection(read_only_uri(file_, immutable), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, problem);
    if (!db) return false;
    sqlite3_busy_handler(db, &poll_for_lock, nullptr);
    bool read = false;
    if (const Format format = check_format(db, false, problem); format.usable || format.empty) {
        Values rows;
        std::vector<std::string> bad;
        read = format.empty || load(db, rows, bad, problem);
        if (read) {
            loaded = std::move(rows);
            skipped = std::move(bad);
        }
    }
    sqlite3_close(db);
    return read;
}

void SqlitePrefsStore::report_skipped(const std::vector<std::string>& skipped) const {
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedLinesShown; ++i)
        report(true, "prefs: " + file_.string() + ": skipped the malformed entry " + skipped[i]);
    if (skipped.size() > kSkippedLinesShown)
        report(true, "prefs: " + file_.string() + ": skipped " +
                         std::to_string(skipped.size() - kSkippedLinesShown) + " more malformed entries");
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
    sqlite3* own = open_connection(file_.string(), SQLITE_OPEN_READWRITE, problem);
    std::int64_t schema_version = 0;
    if (own && !(exec(own, "PRAGMA synchronous=NORMAL") &&
                 query_int(own, "PRAGMA schema_version", schema_version) == SQLITE_OK)) {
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

void SqlitePrefsStore::save_or_hold(Values::value_type& entry) {
    if (!in_group()) return write_through(entry.first, entry.second);
    if (std::find(held_.begin(), held_.end(), &entry) == held_.end()) held_.push_back(&entry);
    hold();
}

// A group of one is an ordinary set, and so is each of a group while there is no file to write;
// a larger one goes out as a backlog does, in one transaction, and stays unsaved (retried with the
// next change) if that fails.
void SqlitePrefsStore::commit_group() {
    if (held_.empty()) return;
    if (!db_) {
        // The changes are in values_, and so among those taking the file back writes.
        held_.clear();
        take_back();
        return;
    }
    if (held_.size() == 1) {
        write_through(held_.front()->first, held_.front()->second);
        held_.clear();
        return;
    }
    for (auto* entry : held_) unsaved_.insert(entry->first);
    held_.clear();
    const bool ok = write_unsaved();
    if (!ok && checkpointer_) checkpointer_->wake();
    note_write(ok);
}

void SqlitePrefsStore::write_through(const std::string& key, const Value& value) {
    if (!db_) {
        // The change is in values_, and so among those taking the file back writes.
        take_back();
        return;
    }
    bool ok;
    if (unsaved_.empty()) {
        ok = write_row(key, value);
    } else {
        unsaved_.insert(key);
        ok = write_unsaved();
    }
    if (!ok) {
        unsaved_.insert(key);
        if (checkpointer_) checkpointer_->wake();
    }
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
#ifdef HOOFSHOT_FAULT_HOOKS
    if (ok) row_written(key);
#endif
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
        set_status(Persistence::not_saving, true,
                   "cannot save to " + file_.string() + " (" + write_error_ +
                       "); changes are kept in memory and saved with the next one that can be");
    else
        set_status(Persistence::saving, false, "saving to " + file_.string() + " works again");
}

void SqlitePrefsStore::set_status(Persistence state, bool error, std::string message) {
    report(error, "prefs: " + message);
    status_ = {state, std::move(message)};
}

void SqlitePrefsStore::report(bool error, const std::string& line) const {
    if (!log_) return;
    if (error)
        log_->error(line);
    else
        log_->info(line);
}

}  // namespace engine

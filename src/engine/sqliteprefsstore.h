#pragma once
// The saved progress: platform::PrefsStore kept in memory and written through to an SQLite file.
//
// Reads never touch the disk. Each set that changes a value is committed to the file before it
// returns, so it survives the process being killed right after; it costs a write to the WAL and
// no fsync. Within a group (GroupedCommits) the sets wait and go to the file in one commit when
// the outermost group closes. The fsyncs (WAL checkpoints, the start of each new WAL) run on a thread of the
// store's own: a set waits for one only if it comes in the instant the WAL starts over.
//
// One copy of the game at a time owns a store: it holds a lock on "<file>.lock" for as long as
// it lives, and another on the file itself (so a hard link to it is no way round), and checks
// (or creates) the file in one transaction under those locks. A second copy is refused and
// neither reads nor writes the file.
//
// What the store does with what it finds at the path:
// - a folder, device, FIFO, socket, a link to one of those or to nothing, a path ending in a
//   slash, or an empty path: it touches nothing and lives in memory (not_a_store);
// - at a path the player named, or through a link, a file that does not carry the game's mark
//   (the player's own document, another program's database): it touches nothing and lives in
//   memory (not_ours); only the game's own default path is the game's to clear;
// - a regular file found to be no usable store (not SQLite, damaged, another program's
//   database, a table of another shape, malformed entries): renamed with its -wal and -shm to
//   "<file>.bad-<local time>" exactly as it was, and a fresh store takes its place holding every
//   entry that could still be read; a malformed entry is skipped with a log line;
// - a file it cannot open for writing now (locked or busy, read-only, unreadable, a full disk,
//   an I/O error): left as it is, what can be read is loaded, and the progress lives in memory
//   (memory_only). A file that another program holds is waited for a few seconds first; if it
//   could be read, the store tries again with each set (at most once a second) and at the end:
//   once it is free, and only if it still holds what was read at the start, the changes made
//   meanwhile are written in one commit and the store saves again. Otherwise it is never
//   written by this copy.
// A failed write (a full disk) keeps the value in memory, logs one error and is retried with the
// next change (not_saving). Each of these is logged once; nothing here throws into the game.
//
// All members are for one thread, the game's.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/groupedcommits.h"
#include "platform/log.h"
#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePrefsStore final : public platform::PrefsStore, public GroupedCommits {
public:
    struct Entry {
        std::string key;
        bool is_int;
        std::int32_t int_value;  // 0 for a string
        std::string text_value;  // empty for an int
    };

    // Where the progress goes, for the player to see.
    enum class Persistence {
        saving,       // every set reaches the file
        not_saving,   // sets fail for now (a full disk): kept in memory, retried with the next
        memory_only,  // the file could not be opened for saving: left alone, kept in memory only
        not_a_store,  // the path names no file that can be a store: untouched, memory only
        in_use,       // another copy of the game holds the store: untouched, memory only
        not_ours,     // a file there is not a Hoofshot save and the game may not clear it: untouched
    };
    struct Status {
        Persistence state;
        std::string message;  // one line naming the file, and the cause when it is not saving
    };

    // How to treat a store that is already there.
    enum class Start { resume, afresh };
    // Whose the path is: the game's own default one, where nothing but the game writes, or one
    // the player named, which may lead to anything of theirs.
    enum class Place { own, named };

    // Opens or creates the store at `file`, creating its folders. Problems go to `log`. Afresh,
    // an existing store is renamed to "<file>.reset-<local time>" (under the lock) first, its
    // write-ahead log folded into it, so that it is one file to rename back.
    explicit SqlitePrefsStore(std::filesystem::path file, platform::Log* log = nullptr,
                              Start start = Start::resume, Place place = Place::own);
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    // $XDG_DATA_HOME/hoofshot/prefs.sqlite3, else ~/.local/share/hoofshot/prefs.sqlite3, else
    // prefs.sqlite3 in the working folder.
    static std::filesystem::path default_path();
    // Why `file` can never hold a store (the path is empty, or names a folder, a device, ...),
    // as one line naming it; nothing when it can (it may still fail to open).
    static std::optional<std::string> refusal(const std::filesystem::path& file);
    // Why the file at `file` may not be touched: it is there, holds something, and does not carry
    // the game's mark, while the path is the player's or a link. As one line naming it.
    static std::optional<std::string> not_ours(const std::filesystem::path& file, Place place);

    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override;
    void set_int(std::string_view key, std::int32_t value) override;
    std::string get_string(std::string_view key, std::string_view fallback = "") const override;
    void set_string(std::string_view key, std::string_view value) override;
    bool has_key(std::string_view key) const override;

    // Every entry, by key.
    std::vector<Entry> entries() const;
    // The store's file (a link resolved).
    const std::filesystem::path& path() const { return file_; }
    const Status& persistence() const { return status_; }
    // False when the store has no file to write and lives in memory only.
    bool persistent() const { return db_ != nullptr; }

private:
    struct Value {
        bool is_int = true;
        std::int32_t int_value = 0;
        std::string text_value;
        bool operator==(const Value&) const = default;
    };
    // Looked up by string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Values = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    class Checkpointer;
    enum class Finding { usable, damaged, locked, unavailable, changed };

    bool take_lock(std::string& problem, bool& busy);
    bool hold_file(std::string& problem, bool& busy);
    // Taking the file back (`expected`: what it held at the start) it waits for no lock, and the
    // file is `changed` unless it holds exactly that.
    Finding open(Values& loaded, std::vector<std::string>& skipped, std::string& problem,
                 const Values* expected = nullptr);
    bool load(sqlite3* db, Values& loaded, std::vector<std::string>& skipped, std::string& problem) const;
    bool read_only_load(bool locked, Values& loaded, std::vector<std::string>& skipped) const;
    void take_back();
    void report_skipped(const std::vector<std::string>& skipped) const;
    bool prepare(std::string& problem);
    void start_checkpointer();
    void close_db(bool keep_wal);
    void save_or_hold(Values::value_type& entry);
    void commit_group() override;
    void write_through(const std::string& key, const Value& value);
    bool write_row(const std::string& key, const Value& value);
    bool write_unsaved();
    bool step(sqlite3_stmt* statement);
    void note_write(bool ok);
    void set_status(Persistence state, bool error, std::string message);
    void report(bool error, const std::string& line) const;

    std::filesystem::path file_;
    platform::Log* log_;
    Status status_{Persistence::memory_only, {}};
    Values values_;
    // Keys whose last write failed; they go out with the next write.
    std::set<std::string, std::less<>> unsaved_;
    // The entries set in the open group, in the order of their first set.
    std::vector<Values::value_type*> held_;
    bool failing_ = false;
    std::string write_error_;
    int lock_fd_ = -1;
    int file_fd_ = -1;  // holds the lock on the file itself
    // While the store waits to take back a file another program held at the start: what it held
    // then, and when to try next.
    std::optional<Values> held_back_;
    std::chrono::steady_clock::time_point next_try_{};
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace engine

#pragma once
// The saved progress: platform::PrefsStore kept in memory and written through to an SQLite file.
//
// Reads never touch the disk. Each set that changes a value is committed to the file before it
// returns, so it survives the process being killed right after; it costs a write to the WAL and
// no fsync. The fsyncs (WAL checkpoints, the start of each new WAL) run on a thread of the
// store's own: a set waits for one only if it comes in the instant the WAL starts over.
//
// A file that is not a usable store (not SQLite, damaged, another program's database, a folder,
// unreadable) is never overwritten: it is renamed to "<file>.bad-<local time>" with its -wal and
// -shm companions, an error is logged and a fresh store takes its place. Whatever could still be
// read from it (a read-only store, say) is carried over. If even that fails the store lives in
// memory for the session. A failed write (a full disk) keeps the value in memory, logs one
// error and is retried with the next change. Nothing here throws into the game.
//
// All members are for one thread, the game's.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePrefsStore final : public platform::PrefsStore {
public:
    struct Entry {
        std::string key;
        bool is_int;
        std::int32_t int_value;  // 0 for a string
        std::string text_value;  // empty for an int
    };

    // Opens or creates the store at `file`, creating its folders. Problems go to `log`.
    explicit SqlitePrefsStore(std::filesystem::path file, platform::Log* log = nullptr);
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    // $XDG_DATA_HOME/hoofshot/prefs.sqlite3, else ~/.local/share/hoofshot/prefs.sqlite3, else
    // prefs.sqlite3 in the working folder.
    static std::filesystem::path default_path();

    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override;
    void set_int(std::string_view key, std::int32_t value) override;
    std::string get_string(std::string_view key, std::string_view fallback = "") const override;
    void set_string(std::string_view key, std::string_view value) override;
    bool has_key(std::string_view key) const override;

    // Every entry, by key.
    std::vector<Entry> entries() const;
    // False when the store could not get a file and lives in memory only.
    bool persistent() const { return db_ != nullptr; }

private:
    struct Value {
        bool is_int = true;
        std::int32_t int_value = 0;
        std::string text_value;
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

    // Opens and checks file_; on failure `problem` says why and `loaded` keeps any rows read.
    bool open(std::string& problem, Values& loaded);
    bool load(Values& loaded, std::string& problem);
    bool prepare(std::string& problem);
    void start_checkpointer();
    void close_db(bool keep_wal);
    void write_through(const std::string& key, const Value& value);
    bool write_row(const std::string& key, const Value& value);
    bool write_unsaved();
    bool step(sqlite3_stmt* statement);
    void note_write(bool ok);
    void report(bool error, const std::string& line) const;

    std::filesystem::path file_;
    platform::Log* log_;
    Values values_;
    // Keys whose last write failed; they go out with the next write.
    std::set<std::string, std::less<>> unsaved_;
    bool failing_ = false;
    std::string write_error_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace engine

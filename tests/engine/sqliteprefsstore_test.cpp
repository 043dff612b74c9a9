#include "engine/sqliteprefsstore.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/launcher.h"
#include "engine/json.h"
#include "support/gamerun.h"
#include "support/inchild.h"

// Setting a store aside calls this after each of its steps; a child that sets kill_at_aside_step
// dies there.
int kill_at_aside_step = 0;
int aside_steps_taken = 0;
extern "C" void hoofshot_test_after_aside_step(const char*) {
    if (++aside_steps_taken == kill_at_aside_step) raise(SIGKILL);
}

namespace {

namespace fs = std::filesystem;
using engine::SqlitePrefsStore;
using Persistence = SqlitePrefsStore::Persistence;
using testing::HasSubstr;

class RecordingLog final : public platform::Log {
public:
    void info(std::string_view line) override { infos.emplace_back(line); }
    void error(std::string_view line) override { errors.emplace_back(line); }
    std::vector<std::string> infos, errors;
};

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Runs SQL on `file` with plain SQLite, as another program would.
void run_sql(const fs::path& file, const char* sql) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// SQLite's own full integrity check of `file`.
std::string integrity(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return result;
}

void make_store(const fs::path& file, int entries) {
    SqlitePrefsStore store(file);
    for (int i = 0; i < entries; ++i)
        store.set_string("key" + std::to_string(i), std::string(500, static_cast<char>('a' + i % 26)));
    store.set_int("totalcoins", 1234);
}

using testsupport::in_child;
using testsupport::kPlayer;

// The files in `folder` become the player's of in_child (when the tests run as root).
void give_to_player(const fs::path& folder) {
    if (geteuid() != 0) return;
    for (const auto& e : fs::directory_iterator(folder))
        ASSERT_EQ(chown(e.path().c_str(), kPlayer, kPlayer), 0);
}

// A disk that fills up, for a child process: a small tmpfs mounted over `folder` in a mount
// namespace of the child's own where root may mount one, else the file size limit (SIGXFSZ
// ignored), under which every write past the first byte fails as on a full disk.
class FullDisk {
public:
    explicit FullDisk(const fs::path& folder, const char* size = "2m") : filler_(folder / "filler") {
        fs::create_directories(folder);
        const std::string options = std::string("size=") + size;
        mounted_ = unshare(CLONE_NEWNS) == 0 &&
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        std::printf("full disk: %s\n", mounted_ ? ("a tmpfs of " + options).c_str() : "the file size limit");
    }
    void fill() {
        if (mounted_) {
            std::ofstream out(filler_, std::ios::binary);
            const std::string chunk(4096, 'f');
            while (out.write(chunk.data(), chunk.size()) && out.flush()) {
            }
            return;
        }
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // A real file system, where a full disk also stops the WAL from growing.
    bool mounted() const { return mounted_; }
    void free() {
        if (mounted_)
            fs::remove(filler_);
        else
            setrlimit(RLIMIT_FSIZE, &saved_);
    }

private:
    fs::path filler_;
    bool mounted_ = false;
    rlimit saved_{};
};

class SqlitePrefsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = fs::path(testing::TempDir()) / ("hoofshot-prefs-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "saves" / "prefs.sqlite3";
    }
    void TearDown() override {
        std::error_code ec;
        // Not through a link: some tests link to /dev/null.
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            if (!e.is_symlink(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // The one file or folder that a store was set aside as ("<file>.bad-..." or ".reset-...").
    std::optional<fs::path> aside(const char* tag = ".bad-") const {
        std::optional<fs::path> found;
        for (const auto& e : fs::directory_iterator(file.parent_path())) {
            const std::string name = e.path().filename().string();
            if (name.find(tag) == std::string::npos || name.ends_with("-wal") || name.ends_with("-shm"))
                continue;
            EXPECT_FALSE(found) << "two asides: " << *found << " and " << e.path();
            found = e.path();
        }
        return found;
    }

    fs::path dir, file;
    RecordingLog log;
};

TEST_F(SqlitePrefsStoreTest, ValuesRoundTripAndSurviveReopening) {
    using Value = std::variant<std::int32_t, std::string>;
    const std::vector<std::pair<std::string, Value>> cases = {
        {"totalcoins", 0},
        {"heighestscore", std::numeric_limits<std::int32_t>::max()},
        {"lowest", std::numeric_limits<std::int32_t>::min()},
        {"minusone", -1},
        {"name", std::string("Rider")},
        {"empty", std::string()},
        {"utf8", std::string("h\xc3\xa4st \xf0\x9f\x90\x8e")},
        {"long", std::string(100000, 'x')},
        {"nul", std::string("a\0b", 3)},
        {std::string("k\0ey", 4), std::string("nul in the key")},
        {"", 5},
        {"Coins", 7},
        {"coins", 8},
    };
    auto check = [&](const SqlitePrefsStore& store) {
        for (const auto& [key, value] : cases) {
            SCOPED_TRACE("key \"" + key + "\"");
            EXPECT_TRUE(store.has_key(key));
            if (const auto* i = std::get_if<std::int32_t>(&value))
                EXPECT_EQ(store.get_int(key, 99), *i);
            else
                EXPECT_EQ(store.get_string(key, "fallback"), std::get<std::string>(value));
        }
        const auto entries = store.entries();
        ASSERT_EQ(entries.size(), cases.size());
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                                   [](const auto& a, const auto& b) { return a.key < b.key; }));
    };
    {
        SqlitePrefsStore store(file, &log);
        EXPECT_TRUE(store.persistent());
        for (const auto& [key, value] : cases) {
            if (const auto* i = std::get_if<std::int32_t>(&value))
                store.set_int(key, *i);
            else
                store.set_string(key, std::get<std::string>(value));
        }
        check(store);
    }
    EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "closing the store checkpoints and removes the WAL";
    SqlitePrefsStore reopened(file, &log);
    check(reopened);
    EXPECT_THAT(log.errors, testing::IsEmpty());
}

TEST_F(SqlitePrefsStoreTest, OtherTypeReadsAsAbsentAndASetReplacesTheType) {
    {
        SqlitePrefsStore store(file, &log);
        EXPECT_FALSE(store.has_key("missing"));
        EXPECT_EQ(store.get_int("missing", 42), 42);
        EXPECT_EQ(store.get_string("missing", "none"), "none");

        store.set_int("number", 5);
        EXPECT_TRUE(store.has_key("number"));
        EXPECT_EQ(store.get_string("number", "none"), "none");

        store.set_string("word", "five");
        store.set_string("word", "five");
        EXPECT_EQ(store.get_int("word", -3), -3);

        store.set_string("number", "now text");
        store.set_int("word", 6);
    }
    SqlitePrefsStore store(file, &log);
    EXPECT_EQ(store.get_int("number", -1), -1);
    EXPECT_EQ(store.get_string("number"), "now text");
    EXPECT_EQ(store.get_int("word", -1), 6);
    EXPECT_EQ(store.get_string("word", "none"), "none");
    EXPECT_EQ(store.entries().size(), 2u);
}

// Write-heavy runs on one store, each killed at a random moment (opening the store included):
// every coin and key that a set had returned for is there, and the file stays whole. The kill
// also shows that the store's lock dies with its holder.
TEST_F(SqlitePrefsStoreTest, KillsAtRandomMomentsLoseNothing) {
    constexpr int kKills = 60;
    enum Record : std::int32_t { kStarted, kCoin, kRoundKey, kNotSaving };
    struct Message {
        std::int32_t what, value;
    };
    std::mt19937 random(20261223);
    std::int32_t acked_coins = 0;
    std::vector<int> acked_rounds;
    for (int round = 0; round < kKills; ++round) {
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_fds[0]);
            auto say = [&](Record what, std::int32_t value) {
                const Message m{what, value};
                if (write(pipe_fds[1], &m, sizeof m) != sizeof m) _exit(2);
            };
            SqlitePrefsStore store(file);
            if (store.persistence().state != Persistence::saving) say(kNotSaving, 0);
            std::int32_t coins = store.get_int("totalcoins");
            say(kStarted, coins);
            store.set_int("round" + std::to_string(round), round);
            say(kRoundKey, round);
            for (int i = 0;; ++i) {
                store.set_int("totalcoins", ++coins);
                say(kCoin, coins);
                store.set_string("churn" + std::to_string(i % 64),
                                 std::string(static_cast<std::size_t>(i % 900), 'c'));
            }
        }
        close(pipe_fds[1]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution(0, 25'000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
        Message m{};
        while (read(pipe_fds[0], &m, sizeof m) == sizeof m) {
            switch (m.what) {
                case kNotSaving:
                    ADD_FAILURE() << "round " << round << " could not save";
                    break;
                case kStarted:
                    // The coin a set was under way for may be there too.
                    EXPECT_GE(m.value, acked_coins) << "coins lost before round " << round;
                    EXPECT_LE(m.value, acked_coins + 1) << "round " << round;
                    acked_coins = m.value;
                    break;
                case kCoin:
                    acked_coins = m.value;
                    break;
                case kRoundKey:
                    acked_rounds.push_back(m.value);
                    break;
            }
        }
        close(pipe_fds[0]);
    }
    EXPECT_EQ(integrity(file), "ok");
    SqlitePrefsStore store(file, &log);
    EXPECT_THAT(log.errors, testing::IsEmpty());
    EXPECT_GE(store.get_int("totalcoins"), acked_coins);
    EXPECT_LE(store.get_int("totalcoins"), acked_coins + 1);
    EXPECT_GT(acked_coins, 0) << "the kills all came before a single coin";
    for (const int round : acked_rounds) EXPECT_EQ(store.get_int("round" + std::to_string(round), -1), round);
}

// A WAL-sized batch of sets reaches the database file itself while the store is open, and the
// checkpointer then starts the WAL over on its own: its new header (and the fsync that goes
// with it) is not left to the game's next set.
TEST_F(SqlitePrefsStoreTest, CheckpointsInTheBackgroundAndStartsTheWalOver) {
    SqlitePrefsStore store(file, &log);
    for (int i = 0; i < 400; ++i)
        store.set_string("k" + std::to_string(i), std::string(2000, static_cast<char>('a' + i % 26)));
    const fs::path wal = file.string() + "-wal";
    const std::string header = read_bytes(wal).substr(0, 32);
    auto eventually = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    EXPECT_TRUE(eventually([&] { return fs::file_size(file) >= 800'000; }));
    EXPECT_TRUE(eventually([&] { return read_bytes(wal).substr(0, 32) != header; }));
    EXPECT_EQ(store.get_string("k399"), std::string(2000, static_cast<char>('a' + 399 % 26)));
}

// The disk fills while the game runs. On a tmpfs the WAL may still have room for a small
// change, so the first change while full is one far larger than the WAL.
TEST_F(SqlitePrefsStoreTest, FailedWritesAreKeptInMemoryLoggedOnceAndSavedLater) {
    in_child(false, [&] {
        FullDisk disk(dir / "disk");
        file = dir / "disk" / "prefs.sqlite3";
        const std::string big(600'000, 'r');
        {
            SqlitePrefsStore store(file, &log);
            store.set_int("coins", 1);
            disk.fill();
            store.set_string("name", big);
            store.set_int("coins", 2);
            store.set_int("gems", 3);
            store.set_int("gems", 3);
            EXPECT_EQ(store.get_int("coins"), 2);
            EXPECT_EQ(store.get_string("name"), big);
            EXPECT_EQ(store.persistence().state, Persistence::not_saving);
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_THAT(log.errors[0], HasSubstr(file.string()));
            disk.free();
            store.set_int("after", 4);
            EXPECT_EQ(store.persistence().state, Persistence::saving);
            ASSERT_EQ(log.infos.size(), 1u);
            EXPECT_THAT(log.infos[0], HasSubstr("works again"));
        }
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.get_int("coins"), 2);
        EXPECT_EQ(store.get_string("name"), big);
        EXPECT_EQ(store.get_int("gems"), 3);
        EXPECT_EQ(store.get_int("after"), 4);
        EXPECT_EQ(log.errors.size(), 1u);
    });
}

// A group's sets are read at once but reach the file together when the outermost group closes:
// a process killed before then (here it ends with _exit, which runs no destructor) keeps none.
TEST_F(SqlitePrefsStoreTest, AGroupReachesTheFileWholeWhenTheOutermostGroupCloses) {
    const struct {
        int opened, closed;
        bool kept;
    } cases[] = {{1, 0, false}, {2, 1, false}, {1, 1, true}, {2, 2, true}};
    for (const auto& c : cases) {
        fs::remove_all(file.parent_path());
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqlitePrefsStore store(file);
            store.set_int("before", 1);
            for (int i = 0; i < c.opened; ++i) store.open_group();
            store.set_int("totalcoins", 4500);
            store.set_int("horse4", 1);
            store.set_string("note", "bought");
            const bool seen = store.get_int("totalcoins") == 4500 && store.get_string("note") == "bought";
            for (int i = 0; i < c.closed; ++i) store.close_group();
            _exit(seen ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.get_int("before"), 1);
        EXPECT_EQ(store.has_key("totalcoins"), c.kept) << c.opened << " opened, " << c.closed << " closed";
        EXPECT_EQ(store.has_key("horse4"), c.kept);
        EXPECT_EQ(store.has_key("note"), c.kept);
    }
    EXPECT_THAT(log.errors, testing::IsEmpty());
}

// Changes held back by a full disk are saved as the game quits if there is room by then.
TEST_F(SqlitePrefsStoreTest, ChangesHeldBackByAFullDiskGetALastTryAtExit) {
    in_child(false, [&] {
        FullDisk disk(dir / "disk");
        file = dir / "disk" / "prefs.sqlite3";
        const std::string big(600'000, 'r');
        {
            SqlitePrefsStore store(file, &log);
            store.set_int("coins", 1);
            disk.fill();
            store.set_string("name", big);
            store.set_int("coins", 2);
            EXPECT_EQ(store.persistence().state, Persistence::not_saving);
            disk.free();
        }
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.get_string("name"), big);
        EXPECT_EQ(store.get_int("coins"), 2);
        EXPECT_EQ(log.errors.size(), 1u) << testing::PrintToString(log.errors);
    });
}

// The WAL (a page a set) fills a small disk on which the database itself has room: once the
// WAL is all in the database it starts over in the room it has, and nothing is lost.
TEST_F(SqlitePrefsStoreTest, AWalThatFillsTheDiskStartsOverAndLosesNothing) {
    in_child(false, [&] {
        FullDisk disk(dir / "disk", "512k");
        if (!disk.mounted()) GTEST_SKIP() << "needs a small file system of its own";
        file = dir / "disk" / "prefs.sqlite3";
        constexpr int kKeys = 10;
        const std::string padding(100, 'w');
        auto key = [](int i) { return "k" + std::to_string(i % kKeys); };
        int i = 0;
        {
            SqlitePrefsStore store(file, &log);
            // A reader in the middle of a read (a backup tool, say) keeps the WAL from starting
            // over, so the sets fill the disk however quick the checkpointer is (without one the
            // test would race it); the reader lets go once the disk is full.
            sqlite3* reader = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs;", nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(reader);
            for (; store.persistence().state == Persistence::saving && i < 10'000; ++i)
                store.set_string(key(i), std::to_string(i) + padding);
            sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(reader);
            ASSERT_EQ(store.persistence().state, Persistence::not_saving) << "the WAL never filled the disk";
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (; store.persistence().state != Persistence::saving &&
                   std::chrono::steady_clock::now() < deadline;
                 ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                store.set_string(key(i), std::to_string(i) + padding);
            }
            EXPECT_EQ(store.persistence().state, Persistence::saving);
        }
        SqlitePrefsStore store(file, &log);
        for (int k = i - kKeys; k < i; ++k) EXPECT_EQ(store.get_string(key(k)), std::to_string(k) + padding);
    });
}

// A store that cannot be opened for saving now is left as it was: it loads what it can, keeps
// the progress in memory, says so once, and never writes the file, not even once it could.
// `release` takes the cause away while the store is still open.
void expect_left_alone(const fs::path& file, RecordingLog& log, bool loads,
                       const std::function<void()>& release) {
    {
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.persistence().state, Persistence::memory_only);
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.get_int("totalcoins", -1), loads ? 1234 : -1) << testing::PrintToString(log.errors);
        EXPECT_EQ(store.has_key("key2"), loads);
        ASSERT_EQ(log.errors.size(), 1u) << testing::PrintToString(log.errors);
        EXPECT_THAT(log.errors[0], HasSubstr(file.string()));
        EXPECT_THAT(log.errors[0], HasSubstr("left as it is"));
        EXPECT_THAT(log.errors[0], HasSubstr("memory only"));
        EXPECT_THAT(store.persistence().message, HasSubstr(file.string()));
        release();
        store.set_int("totalcoins", 0);
        store.set_string("written", "by the copy in memory");
    }
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_THAT(e.path().filename().string(), testing::Not(HasSubstr(".bad-")));
}

void expect_intact(const fs::path& file) {
    RecordingLog log;
    SqlitePrefsStore store(file, &log);
    EXPECT_EQ(store.persistence().state, Persistence::saving) << store.persistence().message;
    EXPECT_EQ(store.get_int("totalcoins"), 1234);
    EXPECT_EQ(store.get_string("key2"), std::string(500, 'c'));
    EXPECT_FALSE(store.has_key("written"));
    EXPECT_THAT(log.errors, testing::IsEmpty());
}

TEST_F(SqlitePrefsStoreTest, AFullDiskAtStartLeavesTheStoreWhereItIs) {
    in_child(false, [&] {
        FullDisk disk(dir / "disk");
        file = dir / "disk" / "saves" / "prefs.sqlite3";
        make_store(file, 3);
        disk.fill();
        expect_left_alone(file, log, true, [] {});
        disk.free();
        expect_intact(file);
    });
}

// Another program holds an exclusive lock on the store while the game starts and after the
// game's few seconds of waiting: nothing can be read, so nothing is ever written, not even once
// the lock is gone.
TEST_F(SqlitePrefsStoreTest, AStoreLockedByAnotherProgramIsLeftWhereItIs) {
    make_store(file, 3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other,
                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET int_value = 1234 "
                     "WHERE key = 'totalcoins';",
                     nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(other);
    expect_left_alone(file, log, false, [&] {
        EXPECT_THAT(log.errors[0], HasSubstr("locked"));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    expect_intact(file);
}

// A backup or sync tool, in a process of its own, reads the store while the game starts: it
// holds the file `hold` seconds, or with none until let_go(), and then, if `change` is set,
// writes to it before it lets go.
class OtherProgram {
public:
    OtherProgram(const fs::path& file, std::optional<double> hold, const char* change = nullptr) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(go_) != 0) ADD_FAILURE() << "no pipe";
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            char c = 0;
            const char* take = change ? "BEGIN IMMEDIATE; SELECT count(*) FROM prefs;"
                                      : "BEGIN; SELECT count(*) FROM prefs;";
            if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db, take, nullptr, nullptr, nullptr) != SQLITE_OK || write(ready[1], &c, 1) != 1)
                _exit(1);
            if (hold)
                std::this_thread::sleep_for(std::chrono::duration<double>(*hold));
            else if (read(go_[0], &c, 1) != 1)
                _exit(1);
            if (change && sqlite3_exec(db, change, nullptr, nullptr, nullptr) != SQLITE_OK) _exit(1);
            _exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK &&
                          sqlite3_close(db) == SQLITE_OK
                      ? 0
                      : 1);
        }
        char c = 0;
        if (read(ready[0], &c, 1) != 1) ADD_FAILURE() << "the other program did not start";
        close(ready[0]);
        close(ready[1]);
    }
    void let_go() {
        const char c = 0;
        ASSERT_EQ(write(go_[1], &c, 1), 1);
        wait();
    }
    // Waits until it has let go.
    void wait() {
        int status = 0;
        ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        pid_ = -1;
    }
    ~OtherProgram() {
        if (pid_ > 0) let_go();
        close(go_[0]);
        close(go_[1]);
    }

private:
    pid_t pid_ = -1;
    int go_[2] = {-1, -1};
};

TEST_F(SqlitePrefsStoreTest, AStoreHeldAMomentAtTheStartIsWaitedFor) {
    make_store(file, 3);
    OtherProgram reader(file, 1.0);
    SqlitePrefsStore store(file, &log);
    EXPECT_EQ(store.persistence().state, Persistence::saving) << store.persistence().message;
    EXPECT_EQ(store.get_int("totalcoins"), 1234);
    store.set_int("totalcoins", 5);
    EXPECT_THAT(log.errors, testing::IsEmpty());
    reader.wait();
    EXPECT_EQ(store.persistence().state, Persistence::saving);
}

// Held past the start: the game plays in memory and, once the file is free, takes it back with
// what changed meanwhile, but only if no one else changed it.
TEST_F(SqlitePrefsStoreTest, AStoreHeldPastTheStartIsTakenBackUnlessItChanged) {
    struct Case {
        const char* name;
        const char* change;  // what the other program writes before it lets go
        Persistence after;
        const char* said;
        std::int32_t coins, gems;  // in the file afterwards
    };
    const Case cases[] = {
        {"only read", nullptr, Persistence::saving,
         " is free again: saving to it, with the 2 changes made meanwhile", 5, 2},
        {"changed", "UPDATE prefs SET int_value = 4321 WHERE key = 'totalcoins'", Persistence::memory_only,
         "another program changed it while the game played in memory", 4321, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        log = {};
        make_store(file, 3);
        {
            OtherProgram other(file, std::nullopt, c.change);
            SqlitePrefsStore store(file, &log);
            EXPECT_EQ(store.persistence().state, Persistence::memory_only);
            EXPECT_THAT(store.persistence().message, HasSubstr("until the file is free again"));
            EXPECT_EQ(store.get_int("totalcoins"), 1234);
            store.set_int("totalcoins", 5);
            other.let_go();
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            store.set_int("totalgems", 2);
            EXPECT_EQ(store.persistence().state, c.after);
            EXPECT_EQ(store.persistent(), c.after == Persistence::saving);
            EXPECT_THAT(log.infos.size() + log.errors.size(), 2u);
            EXPECT_THAT(store.persistence().message, HasSubstr(c.said));
            store.set_int("totalcoins", 5);
        }
        SqlitePrefsStore reopened(file);
        EXPECT_EQ(reopened.get_int("totalcoins"), c.coins);
        EXPECT_EQ(reopened.get_int("totalgems"), c.gems);
        EXPECT_EQ(reopened.get_string("key2"), std::string(500, 'c'));
    }
}

// Permission bits, which root ignores: the checks run as a player.
TEST_F(SqlitePrefsStoreTest, AStoreThatCannotBeWrittenIsLeftWhereItIs) {
    struct Case {
        const char* name;
        fs::perms file_perms, folder_perms;
        bool player_owns_file;  // a read-only folder with a store the player may write
        bool loads;
    };
    const Case cases[] = {
        {"read-only file", fs::perms(0444), fs::perms(0777), false, true},
        {"unreadable file", fs::perms(0000), fs::perms(0777), false, false},
        {"read-only folder, WAL store", fs::perms(0644), fs::perms(0555), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir, fs::perms(0755));
        if (fs::exists(file.parent_path())) fs::permissions(file.parent_path(), fs::perms(0777));
        fs::remove_all(file.parent_path());
        make_store(file, 3);
        ASSERT_FALSE(fs::exists(file.string() + "-wal"));
        if (c.player_owns_file) give_to_player(file.parent_path());
        fs::permissions(file, c.file_perms);
        fs::permissions(file.parent_path(), c.folder_perms);
        const std::string before = read_bytes(file);
        in_child(true, [&] { expect_left_alone(file, log, c.loads, [] {}); });
        EXPECT_TRUE(read_bytes(file) == before) << "the file has other bytes";
        fs::permissions(file.parent_path(), fs::perms(0777));
        fs::permissions(file, fs::perms(0644));
        expect_intact(file);
    }
}

TEST_F(SqlitePrefsStoreTest, APathThatCannotBeCreatedGivesAStoreInMemory) {
    write_bytes(dir / "afile", "not a folder");
    file = dir / "afile" / "prefs.sqlite3";
    SqlitePrefsStore store(file, &log);
    EXPECT_FALSE(store.persistent());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr(file.string()));
    EXPECT_THAT(log.errors[0], HasSubstr("memory"));
    store.set_int("coins", 3);
    store.set_string("name", "Rider");
    EXPECT_EQ(store.get_int("coins"), 3);
    EXPECT_EQ(store.get_string("name"), "Rider");
    EXPECT_EQ(read_bytes(dir / "afile"), "not a folder");
}

TEST_F(SqlitePrefsStoreTest, ASecondCopyOfTheGameIsRefusedAndTheFirstGoesOn) {
    {
        SqlitePrefsStore first(file, &log);
        first.set_int("totalcoins", 5);
        {
            RecordingLog second_log;
            SqlitePrefsStore second(file, &second_log);
            EXPECT_EQ(second.persistence().state, Persistence::in_use);
            EXPECT_FALSE(second.has_key("totalcoins"));
            ASSERT_EQ(second_log.errors.size(), 1u);
            EXPECT_THAT(second_log.errors[0], HasSubstr(file.string()));
            EXPECT_THAT(second_log.errors[0],
                        HasSubstr("another copy of the game (process " + std::to_string(getpid()) + ")"));
            second.set_int("totalcoins", 0);
        }
        first.set_int("totalgems", 2);
        EXPECT_EQ(first.persistence().state, Persistence::saving);
    }
    SqlitePrefsStore store(file, &log);
    EXPECT_EQ(store.get_int("totalcoins"), 5);
    EXPECT_EQ(store.get_int("totalgems"), 2);
    EXPECT_THAT(log.errors, testing::IsEmpty());
}

// While the game holds the store, another program can neither change it behind the game's back
// nor read it half-written; once the game has quit, the file is an ordinary database again. The
// game runs in a child: SQLite's view of which files this process holds would follow a fork.
TEST_F(SqlitePrefsStoreTest, AnotherProgramCannotTouchTheStoreWhileTheGameHoldsIt) {
    auto other_program = [&](const char* sql) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open(file.c_str(), &db);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    };
    constexpr const char* kCheat = "UPDATE prefs SET int_value = 99999 WHERE key = 'totalcoins'";
    int ready[2], go_on[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go_on), 0);
    std::fflush(nullptr);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        char c = 0;
        SqlitePrefsStore store(file);
        store.set_int("totalcoins", 5);
        if (write(ready[1], &c, 1) != 1 || read(go_on[0], &c, 1) != 1) _exit(2);
        store.set_int("totalcoins", 6);
        _exit(store.persistence().state == Persistence::saving ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(other_program("SELECT count(*) FROM prefs"), SQLITE_BUSY);
    EXPECT_EQ(other_program(kCheat), SQLITE_BUSY);
    ASSERT_EQ(write(go_on[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    for (int fd : {ready[0], ready[1], go_on[0], go_on[1]}) close(fd);
    EXPECT_EQ(other_program(kCheat), SQLITE_OK);
    EXPECT_EQ(SqlitePrefsStore(file).get_int("totalcoins"), 99999);
}

// Copies of the game started at the same instant on a path with no store yet: each either owns
// the new store or is refused, and the store holds what each owner wrote.
TEST_F(SqlitePrefsStoreTest, CopiesStartingTogetherOnANewPathNeverGoWrong) {
    constexpr int kRounds = 50, kCopies = 4;
    enum Exit { kSaved = 0, kRefused = 3, kWrong = 4 };
    int owners = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path store_file = dir / ("round" + std::to_string(round)) / "prefs.sqlite3";
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int copy = 0; copy < kCopies; ++copy) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(go[1]);
                char byte;
                if (read(go[0], &byte, 1) != 0) _exit(kWrong);
                RecordingLog own;
                SqlitePrefsStore store(store_file, &own);
                const auto state = store.persistence().state;
                if (state == Persistence::in_use && own.errors.size() == 1) _exit(kRefused);
                if (state != Persistence::saving || !own.errors.empty()) _exit(kWrong);
                store.set_int("copy" + std::to_string(copy), copy);
                _exit(store.persistence().state == Persistence::saving ? kSaved : kWrong);
            }
            children.push_back(child);
        }
        close(go[0]);
        close(go[1]);
        std::vector<int> saved;
        for (int copy = 0; copy < kCopies; ++copy) {
            int status = 0;
            ASSERT_EQ(waitpid(children[copy], &status, 0), children[copy]);
            ASSERT_TRUE(WIFEXITED(status)) << "round " << round << " copy " << copy << " status " << status;
            ASSERT_NE(WEXITSTATUS(status), kWrong) << "round " << round << " copy " << copy;
            if (WEXITSTATUS(status) == kSaved) saved.push_back(copy);
        }
        ASSERT_FALSE(saved.empty()) << "round " << round;
        owners += static_cast<int>(saved.size());
        refused += kCopies - static_cast<int>(saved.size());
        for (const auto& e : fs::directory_iterator(store_file.parent_path()))
            EXPECT_THAT(e.path().filename().string(), testing::Not(HasSubstr(".bad-")));
        SqlitePrefsStore store(store_file, &log);
        EXPECT_EQ(store.entries().size(), saved.size()) << "round " << round;
        for (const int copy : saved) EXPECT_EQ(store.get_int("copy" + std::to_string(copy), -1), copy);
    }
    EXPECT_THAT(log.errors, testing::IsEmpty());
    std::printf("%d copies owned a store, %d were refused\n", owners, refused);
}

TEST_F(SqlitePrefsStoreTest, StartingAfreshSetsTheOldStoreAsideWithTheTime) {
    make_store(file, 3);
    {
        SqlitePrefsStore fresh(file, &log, SqlitePrefsStore::Start::afresh);
        EXPECT_EQ(fresh.persistence().state, Persistence::saving);
        EXPECT_TRUE(fresh.entries().empty());
        fresh.set_int("totalcoins", 1);
    }
    const auto old = aside(".reset-");
    ASSERT_TRUE(old);
    EXPECT_THAT(old->filename().string(),
                testing::MatchesRegex(R"(prefs\.sqlite3\.reset-[0-9]{8}T[0-9]{6})"));
    ASSERT_EQ(log.infos.size(), 1u);
    EXPECT_THAT(log.infos[0], HasSubstr(old->string()));
    EXPECT_EQ(SqlitePrefsStore(*old).get_int("totalcoins"), 1234);
    EXPECT_EQ(SqlitePrefsStore(file).get_int("totalcoins"), 1);

    // Not under another copy's feet.
    SqlitePrefsStore running(file);
    SqlitePrefsStore refused(file, &log, SqlitePrefsStore::Start::afresh);
    EXPECT_EQ(refused.persistence().state, Persistence::in_use);
    EXPECT_EQ(running.get_int("totalcoins"), 1);
    EXPECT_TRUE(fs::exists(file));
}

// A store whose last changes are still in its write-ahead log: the game was killed.
void make_killed_store(const fs::path& file) {
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqlitePrefsStore store(file);
        store.set_int("totalcoins", 1234);
        store.set_string("name", "Rider");
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

// The old store, renamed back alone, is the whole of it: its log went into it before the move.
TEST_F(SqlitePrefsStoreTest, StartingAfreshKeepsTheOldStoreAsOneFile) {
    make_killed_store(file);
    { SqlitePrefsStore fresh(file, &log, SqlitePrefsStore::Start::afresh); }
    const auto old = aside(".reset-");
    ASSERT_TRUE(old);
    const fs::path back = dir / "back.sqlite3";
    fs::copy_file(*old, back);
    SqlitePrefsStore store(back);
    EXPECT_EQ(store.get_int("totalcoins"), 1234);
    EXPECT_EQ(store.get_string("name"), "Rider");
}

// A kill after any step of setting a store aside leaves it whole under its own name or under the
// new one, its log and index with it; at the next start it is there, or a fresh store is.
TEST_F(SqlitePrefsStoreTest, AKillWhileSettingAStoreAsideLosesNothing) {
    struct Case {
        const char* name;
        SqlitePrefsStore::Start start;
        const char* tag;
        std::function<void(const fs::path&)> make;
        int least_steps;  // the steps there are to kill at
    };
    const Case cases[] = {
        {"damaged, with its log", SqlitePrefsStore::Start::resume, ".bad-",
         [](const fs::path& f) {
             write_bytes(f, "damaged");
             write_bytes(f.string() + "-wal", "its log");
             write_bytes(f.string() + "-shm", "its index");
         },
         5},
        {"reset after a kill", SqlitePrefsStore::Start::afresh, ".reset-", make_killed_store, 1},
    };
    for (const Case& c : cases) {
        int steps = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", killed after step " + std::to_string(step));
            fs::remove_all(file.parent_path());
            c.make(file);
            std::map<std::string, std::string> before;
            for (const auto& e : fs::directory_iterator(file.parent_path()))
                if (!e.path().string().ends_with(".lock"))
                    before[e.path().filename().string().substr(file.filename().string().size())] =
                        read_bytes(e.path());
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                kill_at_aside_step = step;
                aside_steps_taken = 0;
                SqlitePrefsStore store(file, nullptr, c.start);
                _exit(store.persistence().state == Persistence::saving ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (!WIFSIGNALED(status)) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                break;
            }
            ++steps;
            const auto old = aside(c.tag);
            const fs::path kept = old ? *old : file;
            if (c.start == SqlitePrefsStore::Start::afresh) {
                SqlitePrefsStore store(kept);
                EXPECT_EQ(store.get_int("totalcoins"), 1234);
                EXPECT_EQ(store.get_string("name"), "Rider");
            } else {
                for (const auto& [companion, bytes] : before)
                    EXPECT_TRUE(read_bytes(kept.string() + companion) == bytes) << kept << companion;
            }
            if (!old) continue;
            SqlitePrefsStore fresh(file, &log, SqlitePrefsStore::Start::resume);
            EXPECT_EQ(fresh.persistence().state, Persistence::saving);
            EXPECT_FALSE(fresh.has_key("totalcoins"));
        }
        EXPECT_GE(steps, c.least_steps) << c.name;
    }
}

struct NotAStore {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* said;
    bool needs_root = false;
};

void PrintTo(const NotAStore& n, std::ostream* out) {
    *out << n.name;
}

class NotAStoreTest : public SqlitePrefsStoreTest, public testing::WithParamInterface<NotAStore> {};

// Nothing at the path is moved, changed or created: no aside, no lock file.
TEST_P(NotAStoreTest, IsRefusedAndLeftUntouched) {
    const NotAStore& n = GetParam();
    if (n.needs_root && geteuid() != 0) GTEST_SKIP() << "only root makes a device";
    fs::create_directories(file.parent_path());
    n.make(file);
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            names.push_back(e.path().string() + " " +
                            std::to_string(static_cast<int>(e.symlink_status().type())));
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();
    {
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.persistence().state, Persistence::not_a_store);
        EXPECT_FALSE(store.persistent());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_THAT(log.errors[0],
                    HasSubstr(file.string() + " is " + n.said + ", not a saved-progress file"));
        EXPECT_THAT(log.errors[0], HasSubstr("memory only"));
        EXPECT_EQ(SqlitePrefsStore::refusal(file),
                  store.persistence().message.substr(0, store.persistence().message.find(';')));
        store.set_int("totalcoins", 3);
        EXPECT_EQ(store.get_int("totalcoins"), 3);
    }
    EXPECT_EQ(listing(), before);
}

void make_socket(const fs::path& p) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(p.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, p.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    close(fd);
}

const NotAStore kNotStores[] = {
    {"Folder", [](const fs::path& f) { write_bytes(f / "inside", "a file in the folder"); }, "a folder"},
    {"LinkToFolder",
     [](const fs::path& f) {
         write_bytes(f.parent_path() / "real" / "inside", "a file in the folder");
         fs::create_directory_symlink(f.parent_path() / "real", f);
     },
     "a link to a folder"},
    {"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "a FIFO"},
    {"Socket", [](const fs::path& f) { make_socket(f); }, "a socket"},
    {"LinkToNullDevice", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }, "a link to a device"},
    {"LinkToNothing", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone", f); },
     "a link to nothing"},
    {"Device", [](const fs::path& f) { ASSERT_EQ(mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
     "a device", true},
};

INSTANTIATE_TEST_SUITE_P(Prefs, NotAStoreTest, testing::ValuesIn(kNotStores),
                         [](const testing::TestParamInfo<NotAStore>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SqlitePrefsStoreTest, AnEmptyPathIsRefused) {
    SqlitePrefsStore store("", &log);
    EXPECT_EQ(store.persistence().state, Persistence::not_a_store);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr("the saved-progress path is empty"));
}

// The lock can be taken but the folder is read-only: the damaged file stays as it is.
TEST_F(SqlitePrefsStoreTest, ABadFileThatCannotBeMovedIsLeftAloneAndTheStoreLivesInMemory) {
    write_bytes(file, "not a store");
    write_bytes(file.string() + ".lock", "");
    give_to_player(file.parent_path());
    fs::permissions(file.parent_path(), fs::perms(0555));
    in_child(true, [&] {
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.persistence().state, Persistence::memory_only);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_THAT(log.errors[0], HasSubstr("could not be moved aside"));
        store.set_int("coins", 3);
        EXPECT_EQ(store.get_int("coins"), 3);
    });
    EXPECT_EQ(read_bytes(file), "not a store");
}

struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool readable = false;  // its entries are carried over to the fresh store
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class BadFileTest : public SqlitePrefsStoreTest, public testing::WithParamInterface<BadFile> {};

// The bad file is renamed with its bytes intact, the error names both paths, and a working
// store that survives reopening takes its place.
TEST_P(BadFileTest, IsKeptAsideAndReplacedByAFreshStore) {
    const BadFile& bad = GetParam();
    bad.make(file);
    const std::string original = read_bytes(file);
    {
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.persistence().state, Persistence::saving);
        EXPECT_EQ(store.has_key("totalcoins"), bad.readable);
        store.set_int("after", 1);
    }
    const auto kept = aside();
    ASSERT_TRUE(kept);
    EXPECT_THAT(kept->filename().string(), testing::MatchesRegex(R"(prefs\.sqlite3\.bad-[0-9]{8}T[0-9]{6})"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr(file.string()));
    EXPECT_THAT(log.errors[0], HasSubstr(kept->string()));
    EXPECT_TRUE(read_bytes(*kept) == original) << "the kept file has other bytes";

    SqlitePrefsStore reopened(file, &log);
    EXPECT_EQ(log.errors.size(), 1u) << "the fresh store opens cleanly";
    EXPECT_EQ(reopened.get_int("after"), 1);
    EXPECT_EQ(reopened.get_int("totalcoins"), bad.readable ? 1234 : 0);
}

const BadFile kBadFiles[] = {
    {"Garbage",
     [](const fs::path& f) {
         std::string bytes;
         for (int i = 0; i < 10000; ++i) bytes.push_back(static_cast<char>(i * 131 % 251));
         write_bytes(f, bytes);
     }},
    {"TextFile", [](const fs::path& f) { write_bytes(f, "totalcoins=1234\n"); }},
    {"TruncatedStore",
     [](const fs::path& f) {
         make_store(f, 300);
         fs::resize_file(f, fs::file_size(f) / 2);
     }},
    {"DamagedFreeList",
     [](const fs::path& f) {
         make_store(f, 300);
         run_sql(f, "DELETE FROM prefs WHERE key LIKE 'key1%';");
         // The header's first free-list page, pointed past the end of the file: the rows all
         // read fine, only an integrity check sees it.
         std::string bytes = read_bytes(f);
         const std::size_t page_size =
             std::size_t{static_cast<unsigned char>(bytes[16])} << 8 | static_cast<unsigned char>(bytes[17]);
         const std::uint32_t past_end = static_cast<std::uint32_t>(bytes.size() / page_size + 50);
         for (int i = 0; i < 4; ++i) bytes[32 + i] = static_cast<char>(past_end >> (24 - 8 * i));
         write_bytes(f, bytes);
     },
     true},
    {"ForeignDatabase",
     [](const fs::path& f) {
         run_sql(f,
                 "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 10);");
     }},
    {"OurMarkOtherColumns",
     [](const fs::path& f) {
         run_sql(f,
                 "PRAGMA application_id = 1215262566; PRAGMA user_version = 1;"
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                 "INSERT INTO prefs VALUES('totalcoins', 1234);");
     }},
    // Every save would add a row: the latest of each key is what is carried over.
    {"NoPrimaryKey",
     [](const fs::path& f) {
         run_sql(f,
                 "PRAGMA application_id = 1215262566; PRAGMA user_version = 1;"
                 "CREATE TABLE prefs(key TEXT NOT NULL, kind INTEGER NOT NULL, int_value INTEGER, text_value "
                 "TEXT);"
                 "INSERT INTO prefs VALUES('totalcoins', 0, 5, NULL), ('totalcoins', 0, 1234, NULL);");
     },
     true},
    {"KeyNotText",
     [](const fs::path& f) {
         run_sql(f,
                 "PRAGMA application_id = 1215262566; PRAGMA user_version = 1;"
                 "CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER,"
                 " text_value TEXT) WITHOUT ROWID; INSERT INTO prefs VALUES('totalcoins', 0, 1234, NULL);");
     },
     true},
    {"PrefsIsAView",
     [](const fs::path& f) {
         run_sql(f,
                 "PRAGMA application_id = 1215262566; PRAGMA user_version = 1;"
                 "CREATE VIEW prefs AS SELECT 'totalcoins' AS key, 0 AS kind, 1234 AS int_value, NULL AS "
                 "text_value;");
     },
     true},
    {"NewerFormat",
     [](const fs::path& f) {
         make_store(f, 3);
         run_sql(f, "PRAGMA user_version = 2;");
     }},
};

INSTANTIATE_TEST_SUITE_P(Prefs, BadFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) {
                             return std::string(info.param.name);
                         });

// Each malformed row is skipped with a line of its own, every good one is carried over to the
// fresh store, and the original is kept as it was.
TEST_F(SqlitePrefsStoreTest, MalformedEntriesAreSkippedAndTheGoodOnesKept) {
    make_store(file, 3);
    run_sql(file,
            "INSERT INTO prefs VALUES"
            " ('text_for_int', 0, 'seven', NULL), ('null_int', 0, NULL, NULL), ('float', 0, 1.5, NULL),"
            " ('unknown_kind', 9, 1, NULL), ('kind_as_text', 'int', 1, NULL), ('null_text', 1, NULL, NULL),"
            " ('blob_text', 1, NULL, x'00ff'), ('too_big', 0, 4294967296, NULL), (x'6b6579', 0, 1, NULL),"
            " ('good_text', 1, NULL, 'kept');");
    const std::string original = read_bytes(file);
    {
        SqlitePrefsStore store(file, &log);
        EXPECT_EQ(store.persistence().state, Persistence::saving);
        EXPECT_EQ(store.get_int("totalcoins"), 1234);
        EXPECT_EQ(store.get_string("good_text"), "kept");
        EXPECT_EQ(store.get_string("key2"), std::string(500, 'c'));
        EXPECT_EQ(store.entries().size(), 5u);
    }
    const std::vector<std::string> bad = {"text_for_int", "null_int",  "float",     "unknown_kind",
                                          "kind_as_text", "null_text", "blob_text", "too_big"};
    ASSERT_EQ(log.errors.size(), bad.size() + 2) << testing::PrintToString(log.errors);
    for (const auto& key : bad)
        EXPECT_THAT(log.errors, testing::Contains(HasSubstr("skipped the malformed entry \"" + key + "\"")));
    EXPECT_THAT(log.errors,
                testing::Contains(HasSubstr("skipped the malformed entry a key that is not text")));
    EXPECT_THAT(log.errors.back(), HasSubstr("with the 5 entries that could still be read"));
    const auto kept = aside();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(read_bytes(*kept) == original);
    SqlitePrefsStore reopened(file, &log);
    EXPECT_EQ(reopened.get_int("totalcoins"), 1234);
    EXPECT_EQ(reopened.entries().size(), 5u);
    EXPECT_EQ(log.errors.size(), bad.size() + 2);
}

// The stored text stays as it was; only the dump, which must be JSON, shows U+FFFD for each
// byte that is not part of well-formed UTF-8.
TEST_F(SqlitePrefsStoreTest, TextThatIsNotUtf8ShowsAsReplacementsInTheDumpOnly) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"h\xC3\xA4st \xF0\x9F\x90\x8E", "h\xC3\xA4st \xF0\x9F\x90\x8E"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\x80", r},
        {"\xC0\xAF", r + r},                  // overlong '/'
        {"\xE0\x80\xAF", r + r + r},          // overlong
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xE2\x82", r + r},                  // cut short
        {"\xE2\x82\xAC\xE2", "\xE2\x82\xAC" + r},
    };
    for (const auto& [text, shown] : cases) {
        engine::JsonWriter j;
        j.begin_object().field(text, text).end_object();
        EXPECT_EQ(j.str(), "{\"" + shown + "\":\"" + shown + "\"}") << testing::PrintToString(text);
    }

    const std::string stored = "Rider \xFF\xC3";
    {
        SqlitePrefsStore store(file);
        store.set_string("name", stored);
        store.set_int("bad\xFEkey", 1);
    }
    auto run = testing_support::run_game(file, {"--seconds", "0", "--dump-at", "0"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.at(0)["prefs"]["name"], "Rider " + r + r);
    EXPECT_EQ(run.at(0)["prefs"]["bad" + r + "key"], 1);
    EXPECT_EQ(SqlitePrefsStore(file).get_string("name"), stored);
}

// What the command line makes of the saved-progress path.
TEST_F(SqlitePrefsStoreTest, TheCommandLineRefusesWhatCannotBeAStore) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> make;
        const char* said;
    };
    const fs::path folder = dir / "saves";
    const Case cases[] = {
        {"empty", {"--prefs", ""}, [] {}, "--prefs: the saved-progress path is empty"},
        {"folder",
         {"--prefs", folder.string()},
         [&] { write_bytes(folder / "inside", "kept"); },
         "is a folder"},
        {"null device",
         {"--prefs", (dir / "null").string()},
         [&] { fs::create_symlink("/dev/null", dir / "null"); },
         "is a link to a device"},
        {"folder path", {"--prefs", (dir / "newdir/").string()}, [] {}, "newdir/ names a folder"},
        {"folder path with a dot", {"--prefs", (dir / "newdir" / ".").string()}, [] {}, "names a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        auto run = testing_support::run_game(file, c.args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_THAT(run.err, HasSubstr(c.said));
        EXPECT_TRUE(run.dumps.empty());
    }
    EXPECT_EQ(read_bytes(folder / "inside"), "kept");
    EXPECT_TRUE(fs::is_symlink(dir / "null"));
    EXPECT_FALSE(fs::exists(dir / "newdir"));
    EXPECT_FALSE(fs::exists(dir / "hoofshot.log")) << "nothing is written beside a refused path";
}

// The running copy's own path, and a hard link to its file: the same store under another name.
TEST_F(SqlitePrefsStoreTest, TheCommandLineRefusesAStoreInUse) {
    SqlitePrefsStore running(file, &log);
    running.set_int("totalcoins", 7);
    const fs::path link = dir / "linked.sqlite3";
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0) << std::strerror(errno);
    for (const auto& [path, said] : {std::pair{file, ""}, std::pair{link, " under another name"}}) {
        SCOPED_TRACE(path);
        auto run = testing_support::run_game(path, {"--seconds", "1"});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_THAT(run.err, HasSubstr(path.string() + " is in use by another copy of the game" + said));
        EXPECT_TRUE(run.dumps.empty());
    }
    EXPECT_FALSE(fs::exists(link.string() + "-wal")) << "the link was never opened";
    running.set_int("totalcoins", 8);
    EXPECT_EQ(running.persistence().state, Persistence::saving);
    EXPECT_THAT(log.errors, testing::IsEmpty());
    EXPECT_EQ(running.get_int("totalcoins"), 8);
}

// A file that is not the game's, at a path the player named or behind a link at the game's own
// path, is the player's: it is refused and nothing beside it is touched, resetting or not.
TEST_F(SqlitePrefsStoreTest, AFileNotOursIsRefusedUntouchedWhereThePlayerPutIt) {
    struct Foreign {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Foreign files[] = {
        {"a document", [](const fs::path& f) { write_bytes(f, "Chapter 1\nIt was a dark night.\n"); }},
        {"a short file", [](const fs::path& f) { write_bytes(f, "x"); }},
        {"another program's database",
         [](const fs::path& f) {
             run_sql(f, "CREATE TABLE scores(player TEXT); INSERT INTO scores VALUES('ann');");
         }},
        {"another program's mark",
         [](const fs::path& f) { run_sql(f, "PRAGMA application_id = 7; CREATE TABLE prefs(key TEXT);"); }},
    };
    const fs::path docs = dir / "docs";
    const fs::path thesis = docs / "thesis.txt";
    for (const Foreign& foreign : files) {
        for (const bool through_link : {false, true}) {
            for (const auto start : {SqlitePrefsStore::Start::resume, SqlitePrefsStore::Start::afresh}) {
                SCOPED_TRACE(std::string(foreign.name) + (through_link ? ", through a link" : ", named") +
                             (start == SqlitePrefsStore::Start::afresh ? ", afresh" : ""));
                fs::remove_all(dir);
                fs::create_directories(file.parent_path());
                foreign.make(thesis);
                if (through_link) fs::create_symlink(thesis, file);
                const fs::path path = through_link ? file : thesis;
                const auto place =
                    through_link ? SqlitePrefsStore::Place::own : SqlitePrefsStore::Place::named;
                auto listing = [&] {
                    std::vector<std::string> names;
                    for (const auto& e : fs::recursive_directory_iterator(dir))
                        names.push_back(e.path().string());
                    std::sort(names.begin(), names.end());
                    return names;
                };
                const auto before = listing();
                const std::string bytes = read_bytes(thesis);
                RecordingLog own;
                {
                    SqlitePrefsStore store(path, &own, start, place);
                    EXPECT_EQ(store.persistence().state, Persistence::not_ours);
                    EXPECT_FALSE(store.persistent());
                    ASSERT_EQ(own.errors.size(), 1u);
                    EXPECT_THAT(own.errors[0], HasSubstr(" is not a Hoofshot save; it is left as it is"));
                    EXPECT_THAT(own.errors[0], HasSubstr(path.string()));
                    EXPECT_EQ(SqlitePrefsStore::not_ours(path, place),
                              store.persistence().message.substr(0, store.persistence().message.find(';')) +
                                  "; it is left as it is");
                    store.set_int("totalcoins", 1);
                }
                EXPECT_EQ(listing(), before);
                EXPECT_TRUE(read_bytes(thesis) == bytes);
            }
        }
    }
    // The same file at the game's own path is set aside; so is a damaged store of the game's at a
    // path the player named.
    fs::remove_all(dir);
    files[0].make(file);
    EXPECT_EQ(SqlitePrefsStore(file).persistence().state, Persistence::saving);
    EXPECT_TRUE(aside());
    make_store(thesis, 300);
    fs::resize_file(thesis, fs::file_size(thesis) / 2);
    EXPECT_FALSE(SqlitePrefsStore::not_ours(thesis, SqlitePrefsStore::Place::named));
    {
        SqlitePrefsStore store(thesis, &log, SqlitePrefsStore::Start::resume, SqlitePrefsStore::Place::named);
        EXPECT_EQ(store.persistence().state, Persistence::saving);
    }
    EXPECT_THAT(log.errors.back(), HasSubstr("kept it as " + thesis.string() + ".bad-"));
}

TEST_F(SqlitePrefsStoreTest, TheCommandLineRefusesAFileNotOurs) {
    const fs::path thesis = dir / "docs" / "thesis.txt";
    write_bytes(thesis, "Chapter 1\n");
    for (const auto& args :
         {std::vector<std::string>{"--seconds", "1"}, std::vector<std::string>{"--reset"}}) {
        auto run = testing_support::run_game(thesis, args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_THAT(run.err, HasSubstr("hoofshot: --prefs: " + thesis.string() +
                                       " is not a Hoofshot save; it is left as it is"));
    }
    // Behind a link at the game's own path.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> xdg = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    fs::create_directories(dir / "hoofshot");
    fs::create_symlink(thesis, dir / "hoofshot" / "prefs.sqlite3");
    const char* argv[] = {"hoofshot", "--headless", "--reset", "--seconds", "0.5"};
    std::ostringstream out, err;
    const int code = app::run(5, argv, out, err, {});
    if (xdg)
        setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(code, 2);
    EXPECT_THAT(err.str(), HasSubstr("leads to " + thesis.string() + ", which is not a Hoofshot save"));
    EXPECT_EQ(read_bytes(thesis), "Chapter 1\n");
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"docs", "hoofshot", "prefs.sqlite3", "thesis.txt"}));
}

// Names that SQLite would take for a URI or for a database in memory are files like any other.
TEST_F(SqlitePrefsStoreTest, ANameIsAlwaysAFileName) {
    const char* names[] = {"file:prefs?mode=memory", "file:prefs?vfs=memdb",
                           ":memory:", "file:saves/p?mode=ro&cache=shared"};
    in_child(false, [&] {
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::int32_t coins = 0;
        for (const char* name : names) {
            SCOPED_TRACE(name);
            {
                SqlitePrefsStore store(name, &log);
                EXPECT_EQ(store.persistence().state, Persistence::saving) << store.persistence().message;
                store.set_int("totalcoins", ++coins);
            }
            EXPECT_TRUE(fs::is_regular_file(dir / name));
            EXPECT_EQ(SqlitePrefsStore(name).get_int("totalcoins"), coins);
            EXPECT_EQ(integrity(dir / name), "ok");
        }
        EXPECT_THAT(log.errors, testing::IsEmpty());
    });
}

TEST_F(SqlitePrefsStoreTest, TheCommandLineResetsWithoutAsking) {
    make_store(file, 3);
    auto run = testing_support::run_game(file, {"--reset", "--seconds", "0", "--dump-at", "0"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_FALSE(run.at(0)["prefs"].contains("totalcoins"));
    const auto old = aside(".reset-");
    ASSERT_TRUE(old);
    EXPECT_EQ(SqlitePrefsStore(*old).get_int("totalcoins"), 1234);
}

// The default path names a folder: the game plays in memory and says so once.
TEST_F(SqlitePrefsStoreTest, ADefaultPathThatIsNoStorePlaysInMemory) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> xdg = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    write_bytes(dir / "hoofshot" / "prefs.sqlite3" / "inside", "kept");
    const char* argv[] = {"hoofshot", "--headless", "--seconds", "0.5"};
    std::ostringstream out, err;
    const int code = app::run(4, argv, out, err, {});
    if (xdg)
        setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(code, 0) << err.str();
    const std::string text = err.str();
    const auto said = text.find("progress is kept in memory only");
    ASSERT_NE(said, std::string::npos) << text;
    EXPECT_EQ(text.find("progress is kept in memory only", said + 1), std::string::npos) << "said once";
    EXPECT_EQ(read_bytes(dir / "hoofshot" / "prefs.sqlite3" / "inside"), "kept");
}

TEST(SqlitePrefsStoreDefaultPath, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/hoofshot/prefs.sqlite3"},
        {nullptr, "/home/p", "/home/p/.local/share/hoofshot/prefs.sqlite3"},
        {"", "/home/p", "/home/p/.local/share/hoofshot/prefs.sqlite3"},
        {"relative", "/home/p", "/home/p/.local/share/hoofshot/prefs.sqlite3"},
        {nullptr, nullptr, "prefs.sqlite3"},
    };
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(SqlitePrefsStore::default_path(), fs::path(c.expected))
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    }
    put("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace

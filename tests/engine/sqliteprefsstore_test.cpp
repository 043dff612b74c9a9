#include "engine/sqliteprefsstore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::SqlitePrefsStore;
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

void make_store(const fs::path& file, int entries) {
    SqlitePrefsStore store(file);
    for (int i = 0; i < entries; ++i)
        store.set_string("key" + std::to_string(i), std::string(500, static_cast<char>('a' + i % 26)));
    store.set_int("totalcoins", 1234);
}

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
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // The one file or folder that a bad store was moved to.
    std::optional<fs::path> aside() const {
        std::optional<fs::path> found;
        for (const auto& e : fs::directory_iterator(file.parent_path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".bad-") == std::string::npos || name.ends_with("-wal") || name.ends_with("-shm"))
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

TEST_F(SqlitePrefsStoreTest, KillingTheProcessRightAfterASetLosesNothing) {
    constexpr int kRounds = 3, kKeys = 200;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            SqlitePrefsStore store(file);
            for (int i = 0; i < kKeys; ++i)
                store.set_int("r" + std::to_string(round) + "k" + std::to_string(i), i * 7);
            store.set_string("r" + std::to_string(round) + "last", "written");
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(2);
            // Writing on, so that the kill lands in a commit or a checkpoint.
            for (int i = 0; i < 10'000'000; ++i) store.set_int("churn" + std::to_string(i % 100), i);
            _exit(0);
        }
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        kill(child, SIGKILL);
        close(ready[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    }
    SqlitePrefsStore store(file, &log);
    EXPECT_THAT(log.errors, testing::IsEmpty());
    for (int round = 0; round < kRounds; ++round) {
        const std::string prefix = "r" + std::to_string(round);
        EXPECT_EQ(store.get_string(prefix + "last"), "written") << "round " << round;
        for (int i = 0; i < kKeys; ++i)
            ASSERT_EQ(store.get_int(prefix + "k" + std::to_string(i), -1), i * 7)
                << "round " << round << " key " << i;
    }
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

// Lowers the largest file this process may write, which makes SQLite's writes fail as on a
// full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t old_handler_;
};

TEST_F(SqlitePrefsStoreTest, FailedWritesAreKeptInMemoryLoggedOnceAndSavedLater) {
    {
        SqlitePrefsStore store(file, &log);
        store.set_int("coins", 1);
        {
            FileSizeLimit full(1);
            store.set_int("coins", 2);
            store.set_string("name", "Rider");
            store.set_int("gems", 3);
            store.set_int("gems", 3);
            EXPECT_EQ(store.get_int("coins"), 2);
            EXPECT_EQ(store.get_string("name"), "Rider");
        }
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_THAT(log.errors[0], HasSubstr(file.string()));
        store.set_int("after", 4);
        ASSERT_EQ(log.infos.size(), 1u);
        EXPECT_THAT(log.infos[0], HasSubstr("works again"));
    }
    SqlitePrefsStore store(file, &log);
    EXPECT_EQ(store.get_int("coins"), 2);
    EXPECT_EQ(store.get_string("name"), "Rider");
    EXPECT_EQ(store.get_int("gems"), 3);
    EXPECT_EQ(store.get_int("after"), 4);
    EXPECT_EQ(log.errors.size(), 1u);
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

TEST_F(SqlitePrefsStoreTest, ABadFileThatCannotBeMovedIsLeftAloneAndTheStoreLivesInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    write_bytes(file, "not a store");
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    SqlitePrefsStore store(file, &log);
    EXPECT_FALSE(store.persistent());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr("could not be moved aside"));
    store.set_int("coins", 3);
    EXPECT_EQ(store.get_int("coins"), 3);
    EXPECT_EQ(read_bytes(file), "not a store");
}

struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::optional<fs::perms> perms = std::nullopt;  // root reads and writes through these
    bool readable = false;                          // its entries are carried over to the fresh store
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class BadFileTest : public SqlitePrefsStoreTest, public testing::WithParamInterface<BadFile> {};

// The bad file is renamed with its bytes intact, the error names both paths, and a working
// store that survives reopening takes its place.
TEST_P(BadFileTest, IsKeptAsideAndReplacedByAFreshStore) {
    const BadFile& bad = GetParam();
    if (bad.perms && geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    bad.make(file);
    const bool folder = fs::is_directory(file);
    const std::string original = folder ? std::string() : read_bytes(file);
    if (bad.perms) fs::permissions(file, *bad.perms);
    {
        SqlitePrefsStore store(file, &log);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.has_key("totalcoins"), bad.readable);
        store.set_int("after", 1);
    }
    const auto kept = aside();
    ASSERT_TRUE(kept);
    EXPECT_THAT(kept->filename().string(), testing::MatchesRegex(R"(prefs\.sqlite3\.bad-[0-9]{8}T[0-9]{6})"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr(file.string()));
    EXPECT_THAT(log.errors[0], HasSubstr(kept->string()));
    if (folder) {
        EXPECT_EQ(read_bytes(*kept / "inside"), "a file in the folder");
    } else {
        fs::permissions(*kept, fs::perms::owner_read, fs::perm_options::add);
        EXPECT_TRUE(read_bytes(*kept) == original) << "the kept file has other bytes";
    }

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
         const std::uint32_t past_end = static_cast<std::uint32_t>(bytes.size() / 4096 + 50);
         for (int i = 0; i < 4; ++i) bytes[32 + i] = static_cast<char>(past_end >> (24 - 8 * i));
         write_bytes(f, bytes);
     }},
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
    {"NewerFormat",
     [](const fs::path& f) {
         make_store(f, 3);
         run_sql(f, "PRAGMA user_version = 2;");
     }},
    {"MalformedEntry",
     [](const fs::path& f) {
         make_store(f, 3);
         run_sql(f, "UPDATE prefs SET kind = 0, int_value = 'text' WHERE key = 'key1';");
     }},
    {"OutOfRangeInt",
     [](const fs::path& f) {
         make_store(f, 3);
         run_sql(f, "UPDATE prefs SET kind = 0, int_value = 4294967296 WHERE key = 'key1';");
     }},
    {"Folder", [](const fs::path& f) { write_bytes(f / "inside", "a file in the folder"); }},
    {"NoReadPermission", [](const fs::path& f) { make_store(f, 3); }, fs::perms::none},
    {"ReadOnlyStore", [](const fs::path& f) { make_store(f, 3); }, fs::perms::owner_read, true},
};

INSTANTIATE_TEST_SUITE_P(Prefs, BadFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) {
                             return std::string(info.param.name);
                         });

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

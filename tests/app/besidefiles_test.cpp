// The files the game keeps beside the saved progress, met with what else may stand at their
// names: the log is written only into a regular file of its own, the store's lock never waits on
// a FIFO, and a file-size limit leaves the game playing in memory instead of killing it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_game;
using testing_support::TempDir;

std::string bytes(const fs::path& file) {
    std::stringstream s;
    s << std::ifstream(file, std::ios::binary).rdbuf();
    return s.str();
}

TEST(LogFile, IsAppendedToAndKeepsWhatItHeld) {
    TempDir dir;
    std::ofstream(dir.path() / "hoofshot.log") << "info: an earlier launch\n";
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string log = bytes(dir.path() / "hoofshot.log");
    EXPECT_EQ(log.rfind("info: an earlier launch\ninfo: ", 0), 0u) << log;
}

// Anything else at the log's name is refused with one line, and the game plays on without it.
TEST(LogFile, AnythingButARegularFileOfItsOwnIsRefusedWithOneLine) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& log, const fs::path& other)> make;
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO", [](auto& l, auto&) { ASSERT_EQ(mkfifo(l.c_str(), 0644), 0); }, "it is not a regular file"},
        {"a link to a file", [](auto& l, auto& o) { fs::create_symlink(o, l); }, "it is a symbolic link"},
        {"a link to nothing yet", [](auto& l, auto& o) { fs::create_symlink(o.string() + ".new", l); },
         "it is a symbolic link"},
        {"a link to /dev/full", [](auto& l, auto&) { fs::create_symlink("/dev/full", l); },
         "it is a symbolic link"},
        {"a folder", [](auto& l, auto&) { fs::create_directory(l); }, "it is a folder"},
        {"a hard link", [](auto& l, auto& o) { fs::create_hard_link(o, l); },
         "it has another name (a hard link)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto log = dir.path() / "hoofshot.log";
        const auto other = dir.path() / "notes.txt";
        std::ofstream(other) << "the player's own notes\n";
        c.make(log, other);
        auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "1"}, "0.5 dump\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        int refusals = 0;
        for (const auto& line : r.log_lines())
            if (line.rfind("cannot write the log to", 0) == 0) {
                ++refusals;
                EXPECT_EQ(line, "cannot write the log to \"" + log.string() + "\": " + c.why);
            }
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(bytes(other), "the player's own notes\n");
        EXPECT_FALSE(fs::exists(other.string() + ".new"));
    }
}

TEST(StoreLock, AFifoInItsPlaceIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() / "prefs.sqlite3.lock").c_str(), 0644), 0);
    auto r = run_game(dir.path() / "prefs.sqlite3", {"--seconds", "1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("progress not saved"), std::string::npos) << r.err;
}

// The game itself in a child process under a file-size limit of 1 KiB, which every file of the
// store passes at its first commit. The child starts with SIGXFSZ as the system sets it, so only
// the game's own start can set it aside.
TEST(FileSizeLimit, TheGamePlaysOnInMemoryAndSaysItCannotSave) {
    TempDir dir;
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(err[0]);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
        const std::string prefs = (dir.path() / "prefs.sqlite3").string();
        execl(HOOFSHOT_BINARY, HOOFSHOT_BINARY, "--headless", "--prefs", prefs.c_str(), "--seconds", "2",
              static_cast<char*>(nullptr));
        _exit(121);
    }
    close(err[1]);
    std::string said;
    char chunk[4096];
    for (ssize_t n; (n = read(err[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status) << "\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("prefs: cannot save to " + (dir.path() / "prefs.sqlite3").string()),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("2.00 s played"), std::string::npos) << said;
}

}  // namespace

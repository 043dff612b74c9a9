// The installed game, wherever its tree ends up: installed into one prefix and moved to another,
// or unpacked from its .deb anywhere, it plays the data installed beside it, keeps the player's
// progress under XDG_DATA_HOME and rides exactly as the game in the build tree does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct Ran {
    int status = -1;  // the exit code; -1 when the program did not exit by itself
    std::string out, err;
};

std::string bytes(const fs::path& file) {
    std::stringstream s;
    s << std::ifstream(file, std::ios::binary).rdbuf();
    return s.str();
}

// Runs `args` with this process's environment but for `env` ("NAME=value" each), its output in
// files of `scratch`.
Ran run(std::vector<std::string> args, const fs::path& scratch, const std::vector<std::string>& env = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& mine : env)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    Ran r;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = bytes(out);
    r.err = bytes(err);
    return r;
}

// A short ride, as the installed game and the build tree's each play it with a progress of its
// own: the player's progress is found through XDG_DATA_HOME. The last dump is of the last frame,
// so the coins it shows are the coins the ride saved.
const std::vector<std::string> kRide = {"--headless", "--scene",   "Town", "--autopilot", "--seconds",
                                        "6",          "--dump-at", "2",    "--dump-at",   "6"};

Ran ride(const fs::path& program, const fs::path& home, const fs::path& scratch,
         const std::vector<std::string>& options = kRide) {
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), options.begin(), options.end());
    return run(args, scratch, {"XDG_DATA_HOME=" + (home / "data").string(), "HOME=" + home.string()});
}

// The width and height a PNG file's header gives; 0 × 0 when it is no PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& file) {
    const std::string b = bytes(file);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto be = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    return {be(16), be(20)};
}

class InstalledGame : public ::testing::Test {
protected:
    TempDir dir;
    const fs::path scratch = dir.path();

    // The build tree's own ride, for the installed game to match.
    Ran build_tree_ride() {
        fs::create_directories(dir.path() / "build-home");
        return ride(HOOFSHOT_BINARY, dir.path() / "build-home", scratch);
    }

    // Installs the game into a prefix, then moves the prefix elsewhere; the moved prefix.
    fs::path install_and_move() {
        const Ran installed = run({HOOFSHOT_CMAKE, "--install", HOOFSHOT_BUILD_DIR, "--prefix",
                                   (dir.path() / "first").string(), "--component", "game"},
                                  scratch);
        EXPECT_EQ(installed.status, 0) << installed.out << installed.err;
        const fs::path moved = dir.path() / "elsewhere" / "prefix";
        fs::create_directories(moved.parent_path());
        fs::rename(dir.path() / "first", moved);
        return moved;
    }
};

TEST_F(InstalledGame, AMovedPrefixPlaysItsOwnDataLikeTheBuildTreeAndKeepsProgressUnderXdgDataHome) {
    const fs::path prefix = install_and_move();
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    const Ran expected = build_tree_ride();
    ASSERT_EQ(expected.status, 0) << expected.err;
    const Ran installed = ride(prefix / "games" / "hoofshot", home, scratch);
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, expected.out) << "the same ride, dump for dump";
    ASSERT_TRUE(fs::is_regular_file(home / "data" / "hoofshot" / "prefs.sqlite3"));
    EXPECT_FALSE(fs::exists(home / ".local")) << "XDG_DATA_HOME rules where the progress goes";

    // The next launch plays on with what the ride saved.
    const auto last_dump = [](const std::string& out) {
        return nlohmann::json::parse(out.substr(out.rfind('\n', out.size() - 2) + 1));
    };
    const int coins = last_dump(installed.out)["prefs"]["totalcoins"];
    ASSERT_GT(coins, 0) << "the ride earns coins";
    const Ran again = ride(prefix / "games" / "hoofshot", home, scratch,
                           {"--headless", "--scene", "Town", "--seconds", "0.5", "--dump-at", "0"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(last_dump(again.out)["prefs"]["totalcoins"], coins);

    // What it plays is the data beside it, wherever that went: a file gone from there is missed.
    const fs::path street = prefix / "share" / "hoofshot" / "content" / "town.street";
    ASSERT_TRUE(fs::remove(street));
    const Ran damaged = ride(prefix / "games" / "hoofshot", home, scratch);
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.err, "hoofshot: the installed game lacks " + street.string() + ": reinstall it\n");
}

TEST_F(InstalledGame, PutsTheMenuEntryIconsMetainfoAndManualPageWhereTheDesktopLooks) {
    const fs::path share = install_and_move() / "share";
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string n = std::to_string(size);
        const auto [w, h] =
            png_size(share / "icons" / "hicolor" / (n + "x" + n) / "apps" / "com.hoofshot.game.png");
        EXPECT_EQ(w, static_cast<std::uint32_t>(size)) << n;
        EXPECT_EQ(h, static_cast<std::uint32_t>(size)) << n;
    }
    const fs::path entry = share / "applications" / "com.hoofshot.game.desktop";
    const Ran desktop = run({"/usr/bin/desktop-file-validate", entry.string()}, scratch);
    EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err
                                 << " (scripts/setup installs desktop-file-utils)";
    EXPECT_NE(bytes(entry).find("\nIcon=com.hoofshot.game\n"), std::string::npos);
    const Ran metainfo = run({"/usr/bin/appstreamcli", "validate", "--no-net", "--pedantic",
                              (share / "metainfo" / "com.hoofshot.game.metainfo.xml").string()},
                             scratch);
    EXPECT_EQ(metainfo.status, 0) << metainfo.out << metainfo.err;

    const Ran manual =
        run({"/usr/bin/gzip", "-dc", (share / "man" / "man6" / "hoofshot.6.gz").string()}, scratch);
    ASSERT_EQ(manual.status, 0) << manual.err;
    for (const char* part : {".TH HOOFSHOT \"6\"", "\\fB\\-\\-headless\\fR", "controls:", "swipe up",
                             ".SH FILES", "$XDG_DATA_HOME/hoofshot/prefs.sqlite3"})
        EXPECT_NE(manual.out.find(part), std::string::npos) << part;
}

TEST_F(InstalledGame, TheDebUnpackedAnywherePlaysLikeTheBuildTreeAndNamesWhatItNeeds) {
    // Not compressed: the test's package is the whole debugging build.
    const Ran packed =
        run({HOOFSHOT_CPACK, "--config", std::string(HOOFSHOT_BUILD_DIR) + "/CPackConfig.cmake", "-B",
             (dir.path() / "pack").string(), "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"},
            scratch);
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
    // The game's package, and the leaderboard server's of its own when the build has a server.
    std::map<std::string, fs::path> debs;
    for (const auto& e : fs::directory_iterator(dir.path() / "pack"))
        if (e.path().extension() == ".deb")
            debs[e.path().filename().string().substr(0, e.path().filename().string().find('_'))] = e.path();
    ASSERT_EQ(debs.count("hoofshot"), 1u);
    EXPECT_EQ(debs.size(), debs.count("hoofshot-server") + 1) << "no package but the game's and the server's";
    const std::string deb = debs["hoofshot"].string();
    const auto contents = [&](const fs::path& package) {
        return run({"/usr/bin/dpkg-deb", "--contents", package.string()}, scratch).out;
    };
    EXPECT_EQ(contents(deb).find("hoofshot-server"), std::string::npos)
        << "the server is a package of its own";
    if (debs.count("hoofshot-server")) {
        const auto server = debs["hoofshot-server"];
        const auto files = contents(server);
        EXPECT_NE(files.find("./usr/bin/hoofshot-server"), std::string::npos) << files;
        EXPECT_EQ(files.find("./usr/games/"), std::string::npos) << files;
        const Ran needs = run({"/usr/bin/dpkg-deb", "--field", server.string(), "Depends"}, scratch);
        for (const std::string package : {"hoofshot (= ", "libpqxx", "libsqlite3-0"})
            EXPECT_NE(needs.out.find(package), std::string::npos) << package << " in " << needs.out;
    }

    const Ran depends = run({"/usr/bin/dpkg-deb", "--field", deb, "Depends"}, scratch);
    ASSERT_EQ(depends.status, 0) << depends.err;
    for (const char* package :
         {"libsdl2-2.0-0", "libepoxy0", "libopenal1", "libsqlite3-0", "fonts-dejavu-core"})
        EXPECT_NE((", " + depends.out).find(", " + std::string(package)), std::string::npos)
            << package << " in " << depends.out;

    const Ran unpacked =
        run({"/usr/bin/dpkg-deb", "--extract", deb, (dir.path() / "root").string()}, scratch);
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    const fs::path root = dir.path() / "somewhere" / "else";
    fs::create_directories(root.parent_path());
    fs::rename(dir.path() / "root", root);
    ASSERT_TRUE(fs::is_directory(root / "usr" / "share" / "hoofshot" / "content"));

    const Ran expected = build_tree_ride();
    ASSERT_EQ(expected.status, 0) << expected.err;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    const Ran installed = ride(root / "usr" / "games" / "hoofshot", home, scratch);
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, expected.out);
    EXPECT_TRUE(fs::is_regular_file(home / "data" / "hoofshot" / "prefs.sqlite3"));
}

}  // namespace

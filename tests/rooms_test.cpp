// The house rule, read off the sources: every #include in src/ stays inside what its room may see.
// Game scripts and scenes see only the platform layer (and each other) and the standard library,
// so they run on any runtime; the renderer and the sound never see SDL or the game, so the browser
// reuses them; the engine never sees the game or the SDK stand-ins, which hook into its frame.
// Only the rooms that put a game together (app/, and later replay/ and server/) see everything.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What an include names, besides the rooms of src/: the standard library is always in sight.
constexpr const char* kSystem = "system libraries";  // POSIX, SQLite, OpenGL, OpenAL, stb, glm...
constexpr const char* kSdl = "SDL";
constexpr const char* kEverything = "*";

// The content layer builds scenes from files through the same facilities as the scenes' code.
const std::vector<std::string> kGame = {"core",     "run",   "actors", "menu",   "ads",
                                        "services", "promo", "scenes", "content"};

// Each room, and the rooms it may include from (its own always).
std::map<std::string, std::set<std::string>> room_map() {
    std::set<std::string> game(kGame.begin(), kGame.end());
    game.insert("platform");
    std::map<std::string, std::set<std::string>> rooms;
    for (const auto& g : kGame) rooms[g] = game;
    rooms["platform"] = {};
    rooms["engine"] = {"platform", kSystem};
    rooms["sdk"] = {"platform", "engine", kSystem};
    rooms["render"] = {"platform", "engine", kSystem};
    rooms["sound"] = {"platform", "engine", kSystem};
    rooms["backends"] = {"platform", "engine", "sdk", "render", "sound", kSystem, kSdl};
    for (const char* whole : {"app", "replay", "server", "main.cpp"}) rooms[whole] = {kEverything};
    return rooms;
}

// Crossings the house still has, each with its reason: {file, included name} -> why. None today.
const std::map<std::pair<std::string, std::string>, std::string> kKnownCrossings = {};

struct Include {
    std::string file;  // relative to src/
    int line;
    std::string target;
    bool angled;
};

std::vector<Include> includes_in(const fs::path& src) {
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, directive))
                found.push_back({fs::relative(entry.path(), src).generic_string(), n, m[2], m[1] == "<"});
        }
    }
    std::sort(found.begin(), found.end(), [](const Include& a, const Include& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return found;
}

std::string first_part(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// The room an include reaches into; "" for the standard library. A quoted name without a folder is
// a neighbour in the including file's own room.
std::string room_of(const Include& inc, const std::string& own_room) {
    if (inc.angled) {
        const bool standard =
            inc.target.find('.') == std::string::npos &&
            (inc.target.find('/') == std::string::npos || inc.target.starts_with("experimental/"));
        if (standard) return "";
        return inc.target.starts_with("SDL") ? kSdl : kSystem;
    }
    if (inc.target.find('/') == std::string::npos) return own_room;
    return first_part(inc.target);
}

TEST(Rooms, EveryIncludeStaysInsideWhatItsRoomMaySee) {
    const auto rooms = room_map();
    const auto includes = includes_in(fs::path(HOOFSHOT_SOURCE_DIR) / "src");
    ASSERT_GT(includes.size(), 500u) << "src/ was not read";

    std::vector<std::string> crossings;
    for (const auto& inc : includes) {
        const std::string room = first_part(inc.file);
        const auto sees = rooms.find(room);
        const std::string where = "src/" + inc.file + ":" + std::to_string(inc.line);
        if (sees == rooms.end()) {
            crossings.push_back(where + ": room " + room + "/ is not on the room map: say what it may see");
            continue;
        }
        const std::string target = room_of(inc, room);
        if (target.empty() || target == room || sees->second.count(kEverything) ||
            sees->second.count(target) || kKnownCrossings.count({inc.file, inc.target}))
            continue;
        crossings.push_back(where + ": " + room + "/ includes " + inc.target + ", from " + target +
                            (target == kSdl || target == kSystem ? "" : "/"));
    }
    std::string all;
    for (const auto& c : crossings) all += c + "\n";
    EXPECT_TRUE(crossings.empty()) << all;
}

}  // namespace

#pragma once
// Runs the game in this process the way the command line does, with its own saved-progress file,
// and hands back what a player would see: the dumps, the printed lines, the log.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenes/menu.h"
#include "scenes/town.h"

namespace testing_support {

// A fresh directory for one test's saved progress, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct GameRun {
    int exit_code = 0;
    std::string out, err;
    std::vector<nlohmann::json> dumps;  // every JSON line of the output, in order

    int fps = 60;
    // The dump of the frame that clock t falls on (the first frame at or after t), as --dump-at
    // picks it; throws (failing the test) when there is none.
    const nlohmann::json& at(double t) const;
    // Every log line of every dump, in order.
    std::vector<std::string> log_lines() const;
};

// Scenario lines asking for a dump on every frame (60 per second) from `from` to `to` seconds,
// or every `step` seconds.
std::string dump_every_frame(double from, double to);
std::string dumps_every(double step, double from, double to);

// "Town" with nothing in reach of the rider: three coins per segment stand off the road, so none
// is collected and every recycle shows in the clone count.
scenes::TownSettings quiet_town();

// hoofshot --headless --prefs <prefs> --scene Town <args...>, with `scenario` as the --input
// script if given (a --scene in args picks another first scene).
GameRun run_game(const std::filesystem::path& prefs, std::vector<std::string> args,
                 const std::string& scenario = {}, const scenes::TownSettings& town = {},
                 const scenes::MenuSettings& menu = {});

}  // namespace testing_support

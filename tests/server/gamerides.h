#pragma once
// The game binary itself as the server's client in a test: headless rides with --services-url,
// the leaderboard screen they show, and the account they registered.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "server/serverfixtures.h"

namespace server_tests {

// The game binary run with `args` (shell words), its stdout and stderr together.
std::string run_game(const std::string& args);

// A ride in "Town" whose autopilot gives up after `give_up_at` seconds, to its final panel, with
// its progress at `prefs`; the score its summary line gives, or -1.
struct Ride {
    std::int64_t score = -1;
    std::string output;
};
Ride ride_to_the_end(const std::filesystem::path& prefs, int port, int give_up_at);

// The labels of the game's leaderboard screen, opened from the menu of a headless run with its
// progress at `prefs` and the server at `port`.
nlohmann::json leaderboard_labels(const std::filesystem::path& prefs, int port);

// The install the game registered beside the progress at `prefs`.
Install account_of(const std::filesystem::path& prefs);

}  // namespace server_tests

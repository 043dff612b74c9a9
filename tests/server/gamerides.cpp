/*
 * Launches the game binary through a shell and reads the results back from its captured output
 * (the score, the last dumped labels) or from the account file beside the prefs; a launch that
 * gives no output ends as a score of -1 or null labels.
 */
#include "server/gamerides.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace server_tests {

namespace fs = std::filesystem;

namespace {

std::string services(const fs::path& prefs, int port) {
    return " --prefs '" + prefs.string() + "' --services-url http://127.0.0.1:" + std::to_string(port);
}

}  // namespace

std::string run_game(const std::string& args) {
    FILE* out = popen(("'" + std::string(HOOFSHOT_BINARY) + "' " + args + " 2>&1").c_str(), "r");
    if (!out) return {};
    std::string text;
    char buf[4096];
    // Blocks until the game closes its output; fread then returns 0.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
    pclose(out);
    return text;
}

Ride ride_to_the_end(const fs::path& prefs, int port, int give_up_at) {
    // The rider falls a few seconds after giving up; the final panel follows.
    Ride r;
    // Giving up at 3 makes an 18 second run, which leaves 15 for the fall and the final panel.
    r.output = run_game("--headless --scene Town --seconds " + std::to_string(give_up_at + 15) +
                        " --autopilot --give-up-at " + std::to_string(give_up_at) + services(prefs, port));
    std::smatch m;
    if (std::regex_search(r.output, m, std::regex("played: score (\\d+),"))) r.score = std::stoll(m[1]);
    return r;
}

nlohmann::json leaderboard_labels(const fs::path& prefs, int port) {
    const auto script = prefs.parent_path() / "lb.txt";
    std::ofstream(script) << "1 click leaderboardbutton\n2 dump\n";
    const auto text = run_game("--headless --scene Menu --seconds 3 --input '" + script.string() + "'" +
                               services(prefs, port));
    nlohmann::json labels;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Lines that are not JSON parse to a discarded value instead of throwing, and that is no
        // object.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("labels")) labels = j["labels"];
    }
    return labels;
}

Install account_of(const fs::path& prefs) {
    std::ifstream in(prefs.parent_path() / "leaderboard-account");
    std::string line;
    std::getline(in, line);
    const auto colon = line.find(':');
    // A missing file leaves the line empty, so it too ends here.
    if (colon == std::string::npos) return {};
    return {line.substr(0, colon), line.substr(colon + 1)};
}

}  // namespace server_tests

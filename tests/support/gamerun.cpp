/*
 * Passes a built command line to app::run, captures both output streams in memory and parses the
 * JSON lines into dumps that can be looked up by time. The dump helpers write scenario text, which
 * run_game saves beside the prefs file, so that file's directory, typically a TempDir, must exist
 * first and outlive the run.
 */
#include "support/gamerun.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "app/launcher.h"

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("hoofshot-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A directory left by an earlier process with the same pid would otherwise leak old progress
    // into this test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

const nlohmann::json& GameRun::at(double t) const {
    // The small subtraction absorbs rounding: a product a hair above 3 stays frame 3, while 1.01 s
    // at 60 fps gives 60.6 and so frame 61.
    const auto frame = static_cast<std::int64_t>(std::ceil(t * fps - 1e-6));
    for (const auto& d : dumps)
        if (std::llround(d["t"].get<double>() * fps) == frame) return d;
    // Thrown rather than failed softly: reading fields of a missing dump would only cascade.
    throw std::runtime_error("no dump at t = " + std::to_string(t));
}

std::vector<std::string> GameRun::log_lines() const {
    std::vector<std::string> lines;
    for (const auto& d : dumps)
        for (const auto& l : d["log"]) lines.push_back(l["text"].get<std::string>());
    return lines;
}

std::string dump_every_frame(double from, double to) {
    std::ostringstream s;
    s << std::setprecision(12);
    // Counting whole frames avoids drift and includes both ends: 2.9 to 5 runs from frame 174 to
    // 300.
    for (long f = std::lround(from * 60); f <= std::lround(to * 60); ++f)
        s << static_cast<double>(f) / 60 << " dump\n";
    return s.str();
}

std::string dumps_every(double step, double from, double to) {
    std::ostringstream s;
    s << std::setprecision(12);
    // The step must be positive, or the loop never passes the end; the 1e-9 keeps a last moment
    // that rounding pushed just over.
    for (int i = 0; from + i * step <= to + 1e-9; ++i) s << from + i * step << " dump\n";
    return s.str();
}

scenes::TownSettings quiet_town() {
    scenes::TownSettings t;
    for (auto& seg : t.street.segments) seg = {{scenes::StreetItem::Kind::Coins, 4, 50, 3, 20}};
    return t;
}

GameRun run_game(const std::filesystem::path& prefs, std::vector<std::string> args,
                 const std::string& scenario, const scenes::TownSettings& town,
                 const scenes::MenuSettings& menu) {
    std::vector<std::string> argv{"hoofshot", "--headless", "--prefs", prefs.string(), "--scene", "Town"};
    std::filesystem::path script;
    if (!scenario.empty()) {
        script = prefs.parent_path() / ("scenario-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(script) << scenario;
        argv.push_back("--input");
        argv.push_back(script.string());
    }
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers borrow from argv, which must not change until app::run returns.
    std::vector<const char*> cargv;
    for (auto& a : argv) cargv.push_back(a.c_str());
    std::ostringstream out, err;
    GameRun r;
    for (std::size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == "--fps") r.fps = std::stoi(argv[i + 1]);
    r.exit_code = app::run(static_cast<int>(cargv.size()), cargv.data(), out, err, town, menu);
    r.out = out.str();
    r.err = err.str();
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') r.dumps.push_back(nlohmann::json::parse(line));
    return r;
}

}  // namespace testing_support

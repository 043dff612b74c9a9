#pragma once
// The game's options, one table for every way of launching it: the desktop's command line and
// --help, and the browser build's arguments and page parameters. Each option names the builds
// that know it; an option a build does not know is refused there as unknown.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// The local time a fixed-step run sees at launch unless told otherwise.
inline constexpr const char* kFixedWallclock = "2026-01-01T12:00:00";

// Which builds know an option.
enum class Build : unsigned { desktop = 1, browser = 2, both = 3 };

// An option that ends the reading of the command line where it stands.
enum class Stop { none, help, version, build_id };

// What the options ask for; each field keeps its default unless an option sets it.
struct Options {
    Stop stop = Stop::none;
    bool headless = false;
    bool fixed = false;
    bool narrate = false;
    bool dump_ahead = false;
    bool dump_widgets = false;
    bool autopilot = false;
    bool sound = false;
    bool consent_required = false;
    bool reset = false;
    bool read_only = false;  // the game is open in another tab
    double give_up_at = 1e18;
    std::string scene = "Menu";
    std::string wallclock = kFixedWallclock;
    std::uint64_t seed = 1;
    bool seeded = false;  // --seed asked for this one
    int fps = 60;
    std::optional<double> seconds;
    std::optional<std::string> prefs;
    std::string content;  // a folder of content files to read and watch instead of the built-in ones
    std::optional<std::string> input;
    std::vector<double> dump_at;
    struct Shot {
        std::string file;
        double at = 0;  // seconds of clock
    };
    std::vector<Shot> shots;
    bool shot_waits_for_at = false;
    std::optional<std::pair<int, int>> size;
    std::array<float, 4> safe_area{};   // --safe-area: left, top, right, bottom, in pixels
    std::string services_url;           // the shared leaderboard's server; empty: the local stand-in only
    std::optional<std::string> verify;  // a replay to prove
    std::optional<std::string> replay;  // a replay to ride headless
    std::optional<std::string> keep_replays;  // under node: the folder the session's replays go to
    // In a page: share the leaderboard through the hoofshot-server that serves the page.
    bool own_server = false;
};

struct Option {
    enum class Kind { flag, value, stop };
    // Takes the option's value (a flag's is empty) into its field: empty when taken, else why not,
    // in the words that follow "hoofshot: ".
    using Take = std::string (*)(Options&, std::string_view name, const std::string& value);

    std::string_view name;  // "--seed"
    Kind kind;
    std::string_view value;  // the value as --help names it ("N"); empty for a flag
    std::string_view needs;  // what a missing value is called ("a number")
    Build builds;
    std::string_view page;  // the page parameter that stands for it; empty when none does
    Take take;
    std::string_view help;  // lines after the first are indented under it in --help
};

// Every option, in the order --help lists them.
std::span<const Option> option_table();

// The first argument refused, and why in the desktop's words.
struct Refusal {
    std::size_t at;  // index into the arguments
    std::string why;
};

// Reads `args` into `o` with the options `build` knows, up to the end or an option that stops
// the reading; nothing when every argument read was taken.
std::optional<Refusal> parse_options(const std::vector<std::string>& args, Build build, Options& o);

// The arguments the page's parameters stand for, in the page's order: a flag is on unless its
// parameter is "0", and a parameter no option stands for is left alone.
std::vector<std::string> page_arguments(const std::vector<std::pair<std::string, std::string>>& params);

// The lines of the desktop's --help that list its options.
std::string option_help();

// The seed a launch plays with: the one --seed asks for; the fixed default when the run must come
// out the same every time (`replays`: headless, screenshots, a page's fixed step); else one drawn
// from the platform's entropy (32 bits, which any JSON reader keeps exactly), so the street and
// the daily reward differ from launch to launch.
struct LaunchSeed {
    std::uint64_t value;
    bool drawn;
};
LaunchSeed launch_seed(const Options& o, bool replays, std::uint32_t (*entropy)());

// The line the log shows for a seed drawn at launch, telling how to play the same again.
std::string drawn_seed_line(std::uint64_t seed);

}  // namespace app

#pragma once
// Scenario scripts: the input a headless run replays, one command per line,
// "<seconds> <command> [args]", '#' starting a comment. See docs/scenarios.md.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/sdkcommands.h"
#include "platform/input.h"

namespace headless {

// The latest clock time a run, a command or a dump may name: far beyond any run anyone waits
// for, and small enough that its frame number fits any frame rate the runner takes.
inline constexpr double kMaxSeconds = 1'000'000;

// A time that can name a frame: finite, from 0 to kMaxSeconds.
bool valid_time(double seconds);

struct Command {
    enum class Kind { Swipe, Key, Touch, Click, SignIn, Wallclock, Dump, Quit, Sdk, Watch };
    double at = 0;  // seconds of the unscaled clock
    int line = 0;
    Kind kind = Kind::Dump;
    platform::SwipeDirection direction = platform::SwipeDirection::None;
    platform::Key key = platform::Key::Left;
    platform::TouchPhase phase = platform::TouchPhase::Began;
    float x = 0, y = 0;
    std::string name;                     // click; watch: the replay's control
    bool succeeds = true;                 // services signin
    SdkAction sdk;                        // ad, app, consent, deps
    std::optional<std::string> argument;  // click NAME ARG
    // wallclock: set to `ticks` (local 100-ns ticks since 0001-01-01), or else advance by `seconds`.
    std::optional<std::uint64_t> ticks;
    double seconds = 0;
    std::string words;  // the command and its arguments as written, one space apart, for a replay
};

// How far one `wallclock advance` may move the clock: more than the whole tick range.
inline constexpr double kMaxWallclockStep = 2e12;

// The commands in time order (stable for equal times), or nothing with `error` set to
// "line N: what is wrong" (the line's own bytes that are not printable shown as '?').
std::optional<std::vector<Command>> parse_scenario(std::istream& in, std::string& error);

// A script is a few hundred lines; a device or a file without end must not fill the memory.
inline constexpr std::size_t kMaxScenarioBytes = 4 << 20;

// Reads the script at `path`, a regular file or a pipe of at most kMaxScenarioBytes, and parses
// it; or nothing with `error` set to one line naming the path.
std::optional<std::vector<Command>> load_scenario(const std::string& path, std::string& error);

}  // namespace headless

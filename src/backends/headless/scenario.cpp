/*
 * Turns a script into a time-ordered list of commands, or into a single error message.
 * load_scenario checks the path, reads a bounded number of bytes into memory and hands them to
 * parse_scenario, which gives each line to read_line. That cuts off the comment, checks the time
 * and looks the command word up in kRules, whose reader fills in the Command. Errors travel back
 * as strings in which empty means success, and the first one ends the parse. Nothing is played
 * here: commands for the SDKs are stored as actions to be called later.
 */
#include "backends/headless/scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>

#include "engine/facilities.h"
#include "platform/numbers.h"

namespace headless {

namespace {

template <class T>
using Names = std::map<std::string, T, std::less<>>;

const Names<platform::SwipeDirection> kSwipes = {
    {"left", platform::SwipeDirection::Left},
    {"right", platform::SwipeDirection::Right},
    {"up", platform::SwipeDirection::Up},
    {"down", platform::SwipeDirection::Down},
    {"up-left", platform::SwipeDirection::UpLeft},
    {"up-right", platform::SwipeDirection::UpRight},
    {"down-left", platform::SwipeDirection::DownLeft},
    {"down-right", platform::SwipeDirection::DownRight},
};
const Names<platform::Key> kKeys = {
    {"left", platform::Key::Left}, {"right", platform::Key::Right}, {"up", platform::Key::Up},
    {"down", platform::Key::Down}, {"a", platform::Key::A},         {"b", platform::Key::B},
    {"f", platform::Key::F},       {"l", platform::Key::L},
};
const Names<platform::TouchPhase> kPhases = {{"begin", platform::TouchPhase::Began},
                                             {"move", platform::TouchPhase::Moved},
                                             {"end", platform::TouchPhase::Ended}};

// A touch far off any screen is a typing slip; the bound also keeps the float conversion defined.
constexpr double kMaxPixels = 1'000'000;

bool parse_number(const std::string& word, double& out) {
    return platform::parse_number(word, out);
}

// The words after the command.
using Args = std::vector<std::string>;
// Reads a command's arguments into `c`; returns what is wrong with them, or "" when they are fine.
using Reader = std::string (*)(const Args& args, Command& c);

// One row per command. A new command is a row here, a Kind, and its case in the runner.
struct Rule {
    std::string_view name;
    Reader read;
};

// Leaves `out` as it was when the word is not in the table. `what` only words the message: looking
// up "q" in kKeys with `what` set to "key" gives: unknown key "q".
template <class T>
std::string pick(const Names<T>& names, const std::string& word, const char* what, T& out) {
    auto it = names.find(word);
    if (it == names.end()) return std::string("unknown ") + what + " \"" + word + "\"";
    out = it->second;
    return {};
}

// The readers capture nothing, which is what lets them convert to the plain function pointer in
// Rule. Their argument counts leave out the time and the command word. A reader may set `kind` and
// then still return an error; that does no harm, because parse_scenario drops the whole list on
// the first error.
const Rule kRules[] = {
    {"swipe",
     [](const Args& a, Command& c) -> std::string {
         if (a.size() != 1) return "swipe takes one direction";
         c.kind = Command::Kind::Swipe;
         return pick(kSwipes, a[0], "swipe direction", c.direction);
     }},
    {"key",
     [](const Args& a, Command& c) -> std::string {
         if (a.size() != 1) return "key takes one key";
         c.kind = Command::Kind::Key;
         return pick(kKeys, a[0], "key", c.key);
     }},
    {"touch",
     [](const Args& a, Command& c) -> std::string {
         if (a.size() != 3) return "touch takes begin|move|end X Y";
         c.kind = Command::Kind::Touch;
         if (auto why = pick(kPhases, a[0], "touch phase", c.phase); !why.empty()) return why;
         double x, y;
         if (!parse_number(a[1], x) || !parse_number(a[2], y)) return "touch needs numeric X and Y";
         // The test is a negated `<=` so that NaN, which fails every comparison, is refused along
         // with the infinities. Negative positions down to the same bound pass.
         if (!(std::abs(x) <= kMaxPixels && std::abs(y) <= kMaxPixels))
             return "touch X and Y must be finite and within 1000000 pixels";
         c.x = static_cast<float>(x);
         c.y = static_cast<float>(y);
         return {};
     }},
    {"click",
     [](const Args& a, Command& c) -> std::string {
         if (a.empty() || a.size() > 2) return "click takes a name and, for an operation, its argument";
         c.kind = Command::Kind::Click;
         c.name = a[0];
         // Without a second word `argument` stays empty, which keeps a plain click apart from one
         // that carries an argument.
         if (a.size() == 2) c.argument = a[1];
         return {};
     }},
    {"services",
     [](const Args& a, Command& c) -> std::string {
         if (a.size() != 2 || a[0] != "signin" || (a[1] != "fail" && a[1] != "ok"))
             return "services takes signin fail|ok";
         c.kind = Command::Kind::SignIn;
         c.succeeds = a[1] == "ok";
         return {};
     }},
    {"wallclock",
     [](const Args& a, Command& c) -> std::string {
         c.kind = Command::Kind::Wallclock;
         if (a.size() == 2 && a[0] == "set") {
             // Set and advance share one Kind, and a filled `ticks` is what tells them apart. The
             // check below asks whether the optional holds a value, not whether the tick count is
             // above zero.
             c.ticks = engine::ticks_from_iso(a[1]);
             return c.ticks ? ""
                            : "wallclock set needs a local time YYYY-MM-DDTHH:MM:SS, got \"" + a[1] + "\"";
         }
         if (a.size() == 2 && a[0] == "advance") {
             // A negative step is accepted and NaN is refused by the negated comparison. `ticks`
             // is left empty, which marks the command as an advance.
             if (!parse_number(a[1], c.seconds) || !(std::abs(c.seconds) <= kMaxWallclockStep))
                 return "wallclock advance needs seconds within 2e12 either way, got \"" + a[1] + "\"";
             return {};
         }
         return "wallclock takes set YYYY-MM-DDTHH:MM:SS or advance SECONDS";
     }},
    {"dump",
     [](const Args& a, Command& c) -> std::string {
         c.kind = Command::Kind::Dump;
         return a.empty() ? "" : "dump takes no arguments";
     }},
    {"watch",
     [](const Args& a, Command& c) -> std::string {
         c.kind = Command::Kind::Watch;
         if (a.size() != 1 ||
             (a[0] != "pause" && a[0] != "x1" && a[0] != "x2" && a[0] != "x4" && a[0] != "back"))
             return "watch takes pause, x1, x2, x4 or back";
         c.name = a[0];
         return {};
     }},
    {"quit",
     [](const Args& a, Command& c) -> std::string {
         c.kind = Command::Kind::Quit;
         return a.empty() ? "" : "quit takes no arguments";
     }},
    {"ad", [](const Args& a, Command& c) { return c.kind = Command::Kind::Sdk, read_ad(a, c.sdk); }},
    {"app", [](const Args& a, Command& c) { return c.kind = Command::Kind::Sdk, read_app(a, c.sdk); }},
    {"consent",
     [](const Args& a, Command& c) { return c.kind = Command::Kind::Sdk, read_consent(a, c.sdk); }},
    {"deps", [](const Args& a, Command& c) { return c.kind = Command::Kind::Sdk, read_deps(a, c.sdk); }},
    {"overlay",
     [](const Args& a, Command& c) { return c.kind = Command::Kind::Sdk, read_overlay(a, c.sdk); }},
};

// What is wrong with one line, or "" when it holds a command (or nothing) and `c` is filled.
std::string read_line(std::string text, Command& c, bool& empty) {
    // This comes before the comment is cut off, so a NUL inside a comment is refused too. Columns
    // count from 1.
    if (auto nul = text.find('\0'); nul != std::string::npos)
        return "a NUL byte at column " + std::to_string(nul + 1);
    // The mark ends the line wherever it stands, even inside a word: "1 click a#b" is read as "1
    // click a".
    if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    Args w;
    // Words are split at whitespace and there is no quoting, so a name with a space in it would
    // arrive as two arguments.
    for (std::string s; words >> s;) w.push_back(s);
    // A blank line or one with only a comment is no error; the flag tells parse_scenario to add no
    // command for it.
    empty = w.empty();
    if (empty) return {};
    if (!parse_number(w[0], c.at) || !valid_time(c.at))
        return "expected a time in seconds from 0 to 1000000, got \"" + w[0] + "\"";
    if (w.size() < 2) return "missing command after the time";
    const std::string& name = w[1];
    // Starts at 1 to leave the time out: "2  swipe   left # go" is kept as "swipe left".
    for (std::size_t i = 1; i < w.size(); ++i) c.words += (i > 1 ? " " : "") + w[i];
    auto rule =
        std::find_if(std::begin(kRules), std::end(kRules), [&](const Rule& r) { return r.name == name; });
    if (rule == std::end(kRules)) return "unknown command \"" + name + "\"";
    // At least two words are present here, so begin() + 2 is at most end() and a command without
    // arguments gets an empty list.
    return rule->read(Args(w.begin() + 2, w.end()), c);
}

}  // namespace

bool valid_time(double seconds) {
    return seconds >= 0 && seconds <= kMaxSeconds;  // false for NaN too
}

// All or nothing: one bad line discards the commands read before it. A script without commands
// gives an empty list, which is not a failure.
std::optional<std::vector<Command>> parse_scenario(std::istream& in, std::string& error) {
    std::vector<Command> out;
    std::string text;
    // The number goes up for blank and comment lines as well, so it matches what an editor shows.
    for (int line_no = 1; std::getline(in, text); ++line_no) {
        Command c;
        c.line = line_no;
        bool empty = false;
        if (auto why = read_line(text, c, empty); !why.empty()) {
            // The message can quote words from the script, so it is made printable before it
            // leaves here.
            error = "line " + std::to_string(line_no) + ": " + engine::shown_safely(why, 400);
            return std::nullopt;
        }
        if (!empty) out.push_back(std::move(c));
    }
    // getline ends the loop both at the end of the input and on a read failure; only bad() tells
    // the two apart, and without it a cut-off script would pass as a whole one.
    if (in.bad()) {
        error = "the script could not be read to its end";
        return std::nullopt;
    }
    // Lines may stand in any order in the script. Times 2, 1, 2 come out as 1, then the first 2,
    // then the second, so commands due together keep their written order.
    std::stable_sort(out.begin(), out.end(), [](const Command& a, const Command& b) { return a.at < b.at; });
    return out;
}

std::optional<std::vector<Command>> load_scenario(const std::string& path, std::string& error) {
    const std::string named = "the scenario \"" + engine::shown_safely(path) + "\"";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read " + named + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = named + " is a folder, not a file";
        return std::nullopt;
    }
    // stat follows links, so a link to a regular file passes. Devices and sockets are turned away
    // before open is called on them.
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        error = named + " is neither a file nor a pipe; scripts are read from those only";
        return std::nullopt;
    }
    // Opening a named pipe waits here until something opens it for writing. The close-on-exec flag
    // keeps the descriptor out of programs started by exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + named + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char chunk[65536];
    ssize_t n = 0;
    // A read of 0 bytes is the end, and a read broken off by a signal is tried again. The loop
    // also stops once the text has passed the limit, so at most one chunk more than
    // kMaxScenarioBytes is held; the size check below then reports it.
    while (text.size() <= kMaxScenarioBytes &&
           ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) text.append(chunk, static_cast<std::size_t>(n));
    // Saved before close, which may change errno. When the loop stopped on size, `n` is positive
    // and no read error is noted.
    const int read_error = n < 0 ? errno : 0;
    ::close(fd);
    if (read_error) {
        error = "cannot read " + named + ": " + std::strerror(read_error);
        return std::nullopt;
    }
    if (text.size() > kMaxScenarioBytes) {
        // The shift turns bytes into MiB: 4194304 >> 20 is 4.
        error = named + " is larger than " + std::to_string(kMaxScenarioBytes >> 20) +
                " MiB; scripts are read up to that size";
        return std::nullopt;
    }
    std::istringstream in(text);
    std::string why;
    auto commands = parse_scenario(in, why);
    if (!commands) error = engine::shown_safely(path) + ": " + why;
    return commands;
}

}  // namespace headless

/*
 * Turns launch arguments into an Options by looking names up in one table, whose rows carry a
 * function that checks a value and stores it. parse_options walks the arguments in order and stops
 * at the first refusal, signalled by a take function returning non-empty text. page_arguments
 * translates page parameters into the same argument form, without checking their values, and
 * option_help prints the table's desktop rows. The screenshot options share state between calls
 * through shot_waits_for_at, so their order on the command line matters. launch_seed works on the
 * filled Options, so it comes after parsing.
 */
#include "app/options.h"

#include <algorithm>
#include <array>

#include "backends/headless/scenario.h"
#include "engine/facilities.h"
#include "platform/numbers.h"

namespace app {

namespace {

using Kind = Option::Kind;

// The result is never empty, which is what makes parse_options treat it as a refusal. The value
// goes through shown_safely because it is the user's own text.
std::string bad(std::string_view name, const std::string& v) {
    return "bad value for " + std::string(name) + ": \"" + engine::shown_safely(v) + "\"";
}

std::string bad_time(std::string_view name, const std::string& v) {
    return bad(name, v) + " (seconds from 0 to 1000000)";
}

// Empty text means the number was taken. The type of `out` picks the range: the seed is read as 64
// unsigned bits, not through a double.
template <class T>
std::string number(std::string_view name, const std::string& v, T& out) {
    return platform::parse_number(v, out) ? "" : bad(name, v);
}

// The range check reads `out`, so it must come after the parse has succeeded; the && keeps that
// order.
std::string time(std::string_view name, const std::string& v, double& out) {
    return platform::parse_number(v, out) && headless::valid_time(out) ? "" : bad_time(name, v);
}

// "1280x720" as a width and a height, each 16..8192.
std::optional<std::pair<int, int>> parse_size(const std::string& s) {
    // Splits at the first x: "1280x720" gives "1280" and "720". The npos test must come first,
    // since npos + 1 wraps to 0 and the second substr would take the whole text.
    const auto x = s.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !platform::parse_number(s.substr(0, x), w) ||
        !platform::parse_number(s.substr(x + 1), h))
        return std::nullopt;
    // Both bounds are included: 16x8192 passes and 15x720 does not.
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return std::nullopt;
    return std::pair{w, h};
}

// Reads the last shot, so there must be one; shot_waits_for_at is set only after a shot has been
// pushed.
std::string shot_needs_at(const Options& o) {
    return "--screenshot " + o.shots.back().file + " needs its --at T";
}

using O = Options;
using V = const std::string&;
using N = std::string_view;

// The field is a template argument rather than a capture, so every instance is a plain function
// that fits the Take pointer. It can only switch a field on.
template <bool Options::*field>
std::string flag(Options& o, N, V) {
    o.*field = true;
    return {};
}

// `auto` lets one template fill both std::string and std::optional<std::string> fields. An empty
// value is accepted and still engages an optional, and a repeated option replaces the earlier
// value.
template <auto field>
std::string text(Options& o, N, V v) {
    o.*field = v;
    return {};
}

// This only records which stop was asked for. The reading ends because the row's kind is
// Kind::stop, so a row using this function needs that kind too.
template <Stop at>
std::string stop(Options& o, N, V) {
    o.stop = at;
    return {};
}

// The width of an option and its value in --help, before the two spaces and the help.
constexpr std::size_t kHelpColumn = 18;

// Rows are filled by position in the order of Option's fields: name, kind, value, needs, builds,
// page, take, help. The lambdas must stay without captures, or they no longer convert to the Take
// pointer.
const std::array kOptions = {
    Option{"--headless", Kind::flag, "", "", Build::desktop, "", flag<&O::headless>,
           "run without a window on a fixed step and print what happens"},
    Option{"--scene", Kind::value, "NAME", "a scene name", Build::both, "scene", text<&O::scene>,
           "the first scene (default \"Menu\")"},
    Option{"--seed", Kind::value, "N", "a number", Build::both, "seed",
           [](O& o, N n, V v) {
               // Remembers that the seed was asked for, because the number alone can't tell:
               // "--seed 1" equals the default, yet launch_seed must keep it instead of drawing
               // one.
               o.seeded = true;
               return number(n, v, o.seed);
           },
           "seed of the run's random numbers (default: 1 with --headless and\n"
           "--screenshot, else a new one each launch, shown in the log)"},
    Option{"--fps", Kind::value, "N", "a number", Build::desktop, "",
           [](O& o, N n, V v) {
               // The number lands in o.fps before its range is tested, so a refused 20000 stays
               // there; Options is not to be used after a refusal.
               return platform::parse_number(v, o.fps) && o.fps >= 1 && o.fps <= 10000 ? "" : bad(n, v);
           },
           "frames per second of the fixed step (default 60)"},
    Option{"--seconds", Kind::value, "S", "seconds", Build::both, "seconds",
           [](O& o, N n, V v) {
               // time() needs a plain double, while the field is an optional whose being set tells
               // "asked for" from "use the default of this kind of run".
               double s = 0;
               auto why = time(n, v, s);
               o.seconds = s;
               return why;
           },
           "stop after S seconds of clock, or earlier at a quit (default: 600 with\n"
           "--headless; a window plays until it is closed; a plain launch with no\n"
           "display watches 60)"},
    Option{"--content", Kind::value, "DIR", "a folder", Build::desktop, "", text<&O::content>,
           "read the scene files from DIR (the repository's content/) and rebuild the\n"
           "current scene whenever one of them changes: for whoever edits them"},
    Option{"--prefs", Kind::value, "PATH", "a path", Build::desktop, "", text<&O::prefs>,
           "the saved-progress file (default $XDG_DATA_HOME/hoofshot/prefs.sqlite3)"},
    Option{"--reset", Kind::flag, "", "", Build::desktop, "", flag<&O::reset>,
           "start with no progress: the old file is kept beside it, named with the time"},
    Option{"--input", Kind::value, "FILE", "a file", Build::desktop, "", text<&O::input>,
           "a scenario script to replay (see docs/scenarios.md)"},
    Option{"--dump-at", Kind::value, "T", "seconds", Build::both, "",
           [](O& o, N n, V v) {
               double t = 0;
               auto why = time(n, v, t);
               // Times are kept in the order given, repeats included; nothing here sorts them.
               o.dump_at.push_back(t);
               return why;
           },
           "print a JSON dump of the game after the frame at T seconds (repeatable;\n"
           "a dump the run never reaches is an error)"},
    Option{"--dump-ahead", Kind::flag, "", "", Build::desktop, "", flag<&O::dump_ahead>,
           "add to every dump the section ahead: the obstacles, enemies and pickups\n"
           "within 200 units of the rider, each with its lane, distance and kind"},
    Option{"--dump-widgets", Kind::flag, "", "", Build::both, "", flag<&O::dump_widgets>,
           "add to every dump the section widgets: every shown widget as drawn, with\n"
           "its parent widget, the panel it is drawn on and whether it may stand outside"},
    Option{"--narrate", Kind::flag, "", "", Build::desktop, "", flag<&O::narrate>,
           "print every change of a shown label (at most one line a second each)"},
    Option{"--autopilot", Kind::flag, "", "", Build::both, "autopilot", flag<&O::autopilot>,
           "a simple player rides: it dodges, jumps, shoots and revives with gems"},
    Option{"--give-up-at", Kind::value, "S", "seconds", Build::both, "giveup",
           [](O& o, N n, V v) { return time(n, v, o.give_up_at); },
           "the autopilot lets go after S seconds of clock and gives up at the next crash"},
    Option{"--sound", Kind::flag, "", "", Build::desktop, "", flag<&O::sound>,
           "play the game's sound (a headless run then keeps to real time)"},
    Option{"--consent-required", Kind::flag, "", "", Build::desktop, "", flag<&O::consent_required>,
           "play as a player whose region asks for consent to adverts: the consent\n"
           "form comes up until it is answered (the answer is kept beside the progress)"},
    // A screenshot and its time come in pairs, each --screenshot before its own --at.
    Option{"--screenshot", Kind::value, "FILE", "a file", Build::desktop, "",
           [](O& o, N, V v) {
               // --at fills in only the last shot, so a second --screenshot would leave the first
               // without a time. "--screenshot a.png --screenshot b.png" is refused naming a.png,
               // as b.png has not been pushed yet.
               if (o.shot_waits_for_at) return shot_needs_at(o);
               // The 0 holds the place until --at overwrites it.
               o.shots.push_back({v, 0});
               o.shot_waits_for_at = true;
               return std::string();
           },
           "save the frame at the next --at T as a PNG and exit (repeatable pairs);"},
    Option{"--at", Kind::value, "T", "seconds", Build::desktop, "",
           [](O& o, N n, V v) {
               // Besides enforcing the order, this guards shots.back() below, which needs a shot
               // to exist. A second --at after one screenshot is refused here as well.
               if (!o.shot_waits_for_at) return std::string("--at comes after a --screenshot FILE");
               double t = 0;
               if (!platform::parse_number(v, t) || t < 0 || t > 1e6) return bad(n, v);
               o.shots.back().at = t;
               o.shot_waits_for_at = false;
               return std::string();
           },
           "drawn on the fixed step, the same picture for the same seed and input"},
    Option{"--size", Kind::value, "WxH", "WxH", Build::desktop, "",
           [](O& o, N n, V v) { return (o.size = parse_size(v)) ? "" : bad(n, v); },
           "the window's or the screenshot's size in pixels (default 1280x720); a\n"
           "headless run lays its screen out at that size (default 1920x1080)"},
    Option{"--safe-area", Kind::value, "INSETS", "L,T,R,B: four numbers of pixels, each 0..8192, joined by commas",
           Build::desktop, "",
           [](O& o, N n, V v) {
               // Collected in a local array so that o.safe_area changes only once all four numbers
               // have passed.
               std::array<float, 4> in{};
               std::size_t at = 0;
               for (std::size_t i = 0; i < in.size(); ++i) {
                   // The first three numbers end at a comma and the last runs to the end of the
                   // text. For "0,44,0,34" the ends are 1, 4, 6 and 9, giving 0, 44, 0 and 34.
                   // With too few commas, find returns npos and the value is refused.
                   const std::size_t comma = i + 1 < in.size() ? v.find(',', at) : v.size();
                   double d = 0;
                   // The range is tested as a negated "inside", so a NaN, which fails every
                   // comparison, is refused too.
                   if (comma == std::string::npos || !platform::parse_number(v.substr(at, comma - at), d) ||
                       !(d >= 0 && d <= 8192))
                       return bad(n, v);
                   in[i] = static_cast<float>(d);
                   // At most v.size(), even when the text ends in a comma, so the next substr
                   // yields an empty piece instead of throwing.
                   at = comma + 1;
               }
               o.safe_area = in;
               return std::string();
           },
           "L,T,R,B: a phone's notch and corners, how many pixels in from the left,\n"
           "top, right and bottom edges the counters, buttons and panels keep"},
    Option{"--wallclock", Kind::value, "T|now", "a local time YYYY-MM-DDTHH:MM:SS or now", Build::desktop, "",
           [](O& o, N n, V v) {
               // Only the form is checked; the text itself is stored, so "now" remains a word for
               // the launch to interpret.
               if (v != "now" && !engine::ticks_from_iso(v)) return bad(n, v);
               o.wallclock = v;
               return std::string();
           },
           "the local date and time the game sees at launch, YYYY-MM-DDTHH:MM:SS\n"
           "(headless and screenshot default 2026-01-01T12:00:00; now: the real\n"
           "local time)"},
    Option{"--services-url", Kind::value, "URL", "an address http://HOST:PORT", Build::desktop, "",
           [](O& o, N n, V v) {
               if (v.rfind("http://", 0) != 0 || v.size() <= 7) return bad(n, v);
               o.services_url = v;
               return std::string();
           },
           "share the leaderboard through hoofshot-server at URL (scores go with\n"
           "their replays; the account is kept beside the saved progress)"},
    Option{"--replay", Kind::value, "FILE", "a file", Build::desktop, "",
           [](O& o, N, V v) {
               o.replay = v;
               return std::string();
           },
           "ride a replay (.hsr) headless, printing the dumps of its --dump-at times"},
    Option{"--verify", Kind::value, "FILE", "a file", Build::both, "",
           [](O& o, N, V v) {
               o.verify = v;
               return std::string();
           },
           "ride a replay again headless and print whether its run is as it claims\n"
           "(exit 0 agree, 1 disagree, 2 unreadable or another build's; docs/replays.md)"},
    Option{"--build-id", Kind::stop, "", "", Build::both, "", stop<Stop::build_id>,
           "the id a replay of this build carries"},
    Option{"--help", Kind::stop, "", "", Build::desktop, "", stop<Stop::help>, "this text"},
    Option{"--version", Kind::stop, "", "", Build::desktop, "", stop<Stop::version>, "the version"},
    Option{"--keep-replays", Kind::value, "DIR", "a folder", Build::browser, "", text<&O::keep_replays>,
           "under node: write the session's replays (last.hsr, best.hsr) into DIR"},
    Option{"--fixed", Kind::flag, "", "", Build::browser, "fixed", flag<&O::fixed>,
           "play on a fixed step of 60 frames a second, seeing the fixed wall clock"},
    // The page passes it itself when the game is already open in another tab.
    Option{"--read-only", Kind::flag, "", "", Build::browser, "", flag<&O::read_only>,
           "play without saving progress"},
    // The page passes it itself when hoofshot-server answers on the page's own origin.
    Option{"--own-server", Kind::flag, "", "", Build::browser, "", flag<&O::own_server>,
           "share the leaderboard through the hoofshot-server that serves the page"},
};

// Build values are bits: both (3) shares a bit with desktop (1) and with browser (2), while
// desktop and browser share none.
bool knows(Build build, const Option& option) {
    return (static_cast<unsigned>(build) & static_cast<unsigned>(option.builds)) != 0;
}

}  // namespace

// The span points into a table with static lifetime, so callers may keep it.
std::span<const Option> option_table() {
    return kOptions;
}

// Options taken before a refusal stay in `o`, which is neither reset at the start nor rolled back.
std::optional<Refusal> parse_options(const std::vector<std::string>& args, Build build, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The whole argument must equal the name, so "--seed=5" is unknown. An option of another
        // build gets the same answer as a misspelt one.
        const auto option = std::find_if(kOptions.begin(), kOptions.end(),
                                         [&](const Option& x) { return x.name == a && knows(build, x); });
        if (option == kOptions.end())
            return Refusal{i, "unknown option \"" + engine::shown_safely(a) + "\" (see --help)"};
        // Kept because `i` moves on to the value below; a bad value is reported at its option's
        // index.
        const std::size_t at = i;
        std::string value;
        if (option->kind == Kind::value) {
            // Whatever follows is taken as the value, even if it looks like an option: "--scene
            // --seed" asks for a scene called "--seed".
            if (i + 1 >= args.size()) return Refusal{at, a + " needs " + std::string(option->needs)};
            value = args[++i];
        }
        if (auto why = option->take(o, option->name, value); !why.empty()) return Refusal{at, why};
        // Arguments after a stop are not looked at, so "--version --nonsense" is accepted on the
        // desktop.
        if (option->kind == Kind::stop) break;
    }
    return std::nullopt;
}

// For example autopilot=1, seed=7 and an unlisted foo=x become "--autopilot", "--seed", "7".
std::vector<std::string> page_arguments(const std::vector<std::pair<std::string, std::string>>& params) {
    std::vector<std::string> args;
    for (const auto& [name, value] : params) {
        const Option* option = nullptr;
        // Options without a page parameter have an empty `page`; skipping them keeps a parameter
        // with an empty name from matching one.
        for (const Option& x : kOptions)
            if (!x.page.empty() && x.page == name) option = &x;
        if (!option) continue;
        if (option->kind != Kind::value) {
            // Only the exact text "0" turns it off; a parameter with no value counts as on.
            if (value != "0") args.emplace_back(option->name);
        } else {
            args.emplace_back(option->name);
            args.push_back(value);
        }
    }
    return args;
}

std::string option_help() {
    std::string lines;
    for (const Option& x : kOptions) {
        if (!knows(Build::desktop, x)) continue;
        std::string head(x.name);
        if (!x.value.empty()) head += " " + std::string(x.value);
        // Taking the larger size pads short heads and never cuts a long one. "--scene NAME" grows
        // from 12 to 18 characters, and "--services-url URL" fills the 18 exactly.
        head.resize(std::max(head.size(), kHelpColumn), ' ');
        lines += "  " + head + "  ";
        // Continuation lines are indented by 2 + 18 + 2 = 22 spaces, the column where the first
        // help line starts.
        for (const char c : x.help)
            lines += c == '\n' ? "\n  " + std::string(kHelpColumn, ' ') + "  " : std::string(1, c);
        lines += "\n";
    }
    return lines;
}

// `entropy` is called only when a seed is really drawn. A repeatable run without --seed gets the 1
// that Options starts with.
LaunchSeed launch_seed(const Options& o, bool replays, std::uint32_t (*entropy)()) {
    if (o.seeded || replays) return {o.seed, false};
    return {entropy(), true};
}

std::string drawn_seed_line(std::uint64_t seed) {
    return "seed " + std::to_string(seed) + " drawn at launch (--seed " + std::to_string(seed) +
           " plays the same again)";
}

}  // namespace app

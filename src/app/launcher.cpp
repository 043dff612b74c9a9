#include "app/launcher.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/autopilot.h"
#include "app/game.h"
#include "app/runsummary.h"
#include "backends/headless/headlessrunner.h"
#include "backends/window/screenshots.h"
#include "backends/window/surface.h"
#include "backends/window/windowrunner.h"
#include "content/contentfiles.h"
#include "content/contentwatcher.h"
#include "core/runwidevalues.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "run/gamemanager.h"
#include "sound/soundsystem.h"

namespace app {

namespace {

constexpr const char* kUsage = R"(usage: hoofshot [options]

  (no options)        play in a window; with no display, watch a narrated headless ride
  --headless          run without a window on a fixed step and print what happens
  --scene NAME        the first scene (default "Menu")
  --seed N            seed of the run's random numbers (default 1)
  --fps N             frames per second of the fixed step (default 60)
  --seconds S         stop after S seconds of clock, or earlier at a quit (default: 600 with
                      --headless; a window plays until it is closed; a plain launch with no
                      display watches 60)
  --content DIR       read the scene files from DIR (the repository's content/) and rebuild the
                      current scene whenever one of them changes: for whoever edits them
  --prefs PATH        the saved-progress file (default $XDG_DATA_HOME/hoofshot/prefs.sqlite3)
  --reset             start with no progress: the old file is kept beside it, named with the time
  --input FILE        a scenario script to replay (see docs/scenarios.md)
  --dump-at T         print a JSON dump of the game after the frame at T seconds (repeatable;
                      a dump the run never reaches is an error)
  --narrate           print every change of a shown label (at most one line a second each)
  --autopilot         a simple player rides: it dodges, jumps, shoots and revives with gems
  --give-up-at S      the autopilot lets go after S seconds of clock and gives up at the next crash
  --sound             play the game's sound (a headless run then keeps to real time)
  --consent-required  play as a player whose region asks for consent to adverts: the consent
                      form comes up until it is answered (the answer is kept beside the progress)
  --screenshot FILE   save the frame at the next --at T as a PNG and exit (repeatable pairs);
  --at T              drawn on the fixed step, the same picture for the same seed and input
  --size WxH          the window's or the screenshot's size in pixels (default 1280x720)
  --wallclock T|now   the local date and time the game sees at launch, YYYY-MM-DDTHH:MM:SS
                      (headless and screenshot default 2026-01-01T12:00:00; now: the real
                      local time)
  --help              this text
  --version           the version

Times are seconds from 0 to 1000000. Exit codes: 0 a run that did all it was asked, 1 a run that
could not (a click with no button to press, a dump never reached), 2 bad input before the run.

controls:
  left / right arrow, d-pad left / right, swipe left / right     change lane
  Space, W, controller A, d-pad up, swipe up                     jump
  S, controller X, d-pad down, swipe down                        shoot
  down arrow                                                     shoot (the rider's own key)
  up arrow                                                       the jump animation, on the spot
  mouse or touch drag                                            a swipe, the moment it is long enough
  click or tap                                                   press a button
  Escape, P, controller Start                                    pause (also when the window loses focus)
  F11                                                            full screen
  F3                                                             frame rate, draw calls and timings
  closing the window                                             quit
)";

template <class T>
bool parse(const std::string& s, T& out);
constexpr const char* kHeadlessWallclock = "2026-01-01T12:00:00";

struct Options {
    bool headless = false;
    bool narrate = false;
    bool autopilot = false;
    bool sound = false;
    bool consent_required = false;
    bool reset = false;
    double give_up_at = 1e18;
    std::string scene = "Menu";
    std::string wallclock = kHeadlessWallclock;
    std::uint64_t seed = 1;
    int fps = 60;
    std::optional<double> seconds;
    std::optional<std::string> prefs;
    std::string content;  // a folder of content files to read and watch instead of the built-in ones
    std::optional<std::string> input;
    std::vector<double> dump_at;
    std::vector<window::Shot> shots;
    bool shot_waits_for_at = false;
    std::optional<std::pair<int, int>> size;
};

// "1280x720" as a width and a height, each 16..8192.
std::optional<std::pair<int, int>> parse_size(const std::string& s) {
    const auto x = s.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !parse(s.substr(0, x), w) || !parse(s.substr(x + 1), h))
        return std::nullopt;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return std::nullopt;
    return std::pair{w, h};
}

template <class T>
bool parse(const std::string& s, T& out) {
    return platform::parse_number(s, out);
}

bool parse_time(const std::string& s, double& out) {
    return parse(s, out) && headless::valid_time(out);
}

std::string seconds(double t) {
    std::ostringstream text;
    text << t;
    return text.str();
}

// The first scenario line that can never run: timed after the end of the run, or after a quit.
std::optional<std::string> never_run(const headless::RunOptions& run) {
    const headless::Command* quit = nullptr;
    for (const auto& c : run.commands) {
        const std::string at = "line " + std::to_string(c.line) + ": at " + seconds(c.at) + " s";
        if (quit) return at + ", after the quit on line " + std::to_string(quit->line);
        if (headless::frame_at(c.at, run.fps) > headless::frame_at(run.seconds, run.fps))
            return at + ", after the end of the run at " + seconds(run.seconds) + " s";
        if (c.kind == headless::Command::Kind::Quit) quit = &c;
    }
    return std::nullopt;
}

// The first line that a run of `frames` frames, which the game quit by itself, did not reach.
std::optional<std::string> not_reached(const std::vector<headless::Command>& commands, std::int64_t frames,
                                       int fps) {
    for (const auto& c : commands) {
        if (headless::frame_at(c.at, fps) >= frames)
            return "line " + std::to_string(c.line) + ": the game quit by itself at " +
                   seconds(headless::last_clock(frames, fps)) + " s, before this line's " + seconds(c.at) +
                   " s";
    }
    return std::nullopt;
}

// A copy started from the desktop may have no terminal to read: it says why it will not play in
// its own window, for a few seconds or until the player closes it.
void tell_in_window(window::Surface& surface, engine::LogSink& log, const std::string& message) {
    engine::MemoryPrefsStore nothing;
    engine::World world({}, nothing, log);
    world.register_scene("Refused", [](platform::Runtime&) {});
    world.load_now("Refused");
    window::PlayOptions play;
    play.seconds = 8;
    play.warning = [&message] { return message; };
    window::WindowRunner(world, surface, std::move(play)).run();
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const scenes::TownSettings& town, const scenes::MenuSettings& menu) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                err << "hoofshot: " << a << " needs " << what << "\n";
                return std::nullopt;
            }
            return args[++i];
        };
        auto bad = [&](const std::string& v) {
            err << "hoofshot: bad value for " << a << ": \"" << engine::shown_safely(v) << "\"\n";
            return 2;
        };
        auto bad_time = [&](const std::string& v) {
            err << "hoofshot: bad value for " << a << ": \"" << engine::shown_safely(v)
                << "\" (seconds from 0 to 1000000)\n";
            return 2;
        };
        if (a == "--help") {
            out << kUsage;
            return 0;
        } else if (a == "--version") {
            out << "hoofshot " << HOOFSHOT_VERSION << "\n";
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--narrate") {
            o.narrate = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--sound") {
            o.sound = true;
        } else if (a == "--consent-required") {
            o.consent_required = true;
        } else if (a == "--reset") {
            o.reset = true;
        } else if (a == "--give-up-at") {
            auto v = value("seconds");
            if (!v) return 2;
            if (!parse_time(*v, o.give_up_at)) return bad_time(*v);
        } else if (a == "--scene") {
            auto v = value("a scene name");
            if (!v) return 2;
            o.scene = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return 2;
            if (!parse(*v, o.seed)) return bad(*v);
        } else if (a == "--fps") {
            auto v = value("a number");
            if (!v) return 2;
            if (!parse(*v, o.fps) || o.fps < 1 || o.fps > 10000) return bad(*v);
        } else if (a == "--seconds") {
            auto v = value("seconds");
            double s;
            if (!v) return 2;
            if (!parse_time(*v, s)) return bad_time(*v);
            o.seconds = s;
        } else if (a == "--content") {
            auto v = value("a folder");
            if (!v) return 2;
            o.content = *v;
        } else if (a == "--prefs") {
            auto v = value("a path");
            if (!v) return 2;
            o.prefs = *v;
        } else if (a == "--input") {
            auto v = value("a file");
            if (!v) return 2;
            o.input = *v;
        } else if (a == "--wallclock") {
            auto v = value("a local time YYYY-MM-DDTHH:MM:SS or now");
            if (!v) return 2;
            if (*v != "now" && !engine::ticks_from_iso(*v)) return bad(*v);
            o.wallclock = *v;
        } else if (a == "--dump-at") {
            auto v = value("seconds");
            double t;
            if (!v) return 2;
            if (!parse_time(*v, t)) return bad_time(*v);
            o.dump_at.push_back(t);
        } else if (a == "--screenshot") {
            auto v = value("a file");
            if (!v) return 2;
            if (o.shot_waits_for_at) {
                err << "hoofshot: --screenshot " << o.shots.back().file << " needs its --at T\n";
                return 2;
            }
            o.shots.push_back({*v, 0});
            o.shot_waits_for_at = true;
        } else if (a == "--at") {
            auto v = value("seconds");
            double t;
            if (!v) return 2;
            if (!o.shot_waits_for_at) {
                err << "hoofshot: --at comes after a --screenshot FILE\n";
                return 2;
            }
            if (!parse(*v, t) || t < 0 || t > 1e6) return bad(*v);
            o.shots.back().at = t;
            o.shot_waits_for_at = false;
        } else if (a == "--size") {
            auto v = value("WxH");
            if (!v) return 2;
            o.size = parse_size(*v);
            if (!o.size) return bad(*v);
        } else {
            err << "hoofshot: unknown option \"" << engine::shown_safely(a) << "\" (see --help)\n";
            return 2;
        }
    }

    if (o.shot_waits_for_at) {
        err << "hoofshot: --screenshot " << o.shots.back().file << " needs its --at T\n";
        return 2;
    }
    const bool shooting = !o.shots.empty();
    if (o.input && !o.headless && !shooting) {
        err << "hoofshot: --input replays with --headless or --screenshot\n";
        return 2;
    }

    headless::RunOptions run;
    run.fps = o.fps;
    run.dump_at = o.dump_at;
    if (o.seconds) run.seconds = *o.seconds;
    if (o.input) {
        std::string why;
        auto commands = headless::load_scenario(*o.input, why);
        if (!commands) {
            err << "hoofshot: " << why << "\n";
            return 2;
        }
        run.commands = std::move(*commands);
    }
    std::unique_ptr<window::Surface> surface;
    if (!o.headless) {
        window::SurfaceOptions so;
        if (o.size) std::tie(so.width, so.height) = *o.size;
        so.hidden = shooting;
        window::OpenFailure failure;
        std::string why;
        surface = window::Surface::open(so, failure, why);
        if (!surface && (shooting || failure != window::OpenFailure::NoDisplay)) {
            err << "hoofshot: " << why << "\n";
            return 1;
        }
        if (!surface) {
            // A server has no screen: a plain launch watches the autopilot ride a headless run.
            err << "hoofshot: " << why << "; watching the autopilot ride headless instead\n";
            run.narrate = true;
            o.autopilot = true;
            if (!o.seconds) run.seconds = 60;
        }
    }
    if (shooting && !o.seconds) {
        run.seconds = 0;
        for (const auto& shot : o.shots) run.seconds = std::max(run.seconds, shot.at);
    }
    run.narrate = run.narrate || o.narrate;
    for (double t : run.dump_at)
        if (headless::frame_at(t, run.fps) > headless::frame_at(run.seconds, run.fps)) {
            err << "hoofshot: --dump-at " << t << " is after the end of the run at " << run.seconds << " s\n";
            return 2;
        }
    if (const auto why = never_run(run)) {
        err << "hoofshot: " << engine::shown_safely(*o.input) << ": " << *why << "\n";
        return 2;
    }

    if (std::find(kSceneNames.begin(), kSceneNames.end(), o.scene) == kSceneNames.end()) {
        err << "hoofshot: no scene named \"" << engine::shown_safely(o.scene) << "\"\n";
        return 2;
    }

    // Everything asked has been checked: only now is the saved progress touched.
    // A path given that can never be a store is an error; the default one plays in memory.
    using Store = engine::SqlitePrefsStore;
    if (o.prefs)
        if (const auto why = Store::refusal(*o.prefs)) {
            err << "hoofshot: --prefs: " << *why << "\n";
            return 2;
        }
    const std::filesystem::path prefs_path =
        o.prefs ? std::filesystem::path(*o.prefs) : Store::default_path();
    const auto place = o.prefs ? Store::Place::named : Store::Place::own;
    if (const auto why = Store::not_ours(prefs_path, place)) {
        err << "hoofshot: " << (o.prefs ? "--prefs: " : "") << *why << "\n";
        return 2;
    }
    engine::LogSink log(&err);
    log.open_file(prefs_path.parent_path() / "hoofshot.log");
    Store prefs(prefs_path, &log, o.reset ? Store::Start::afresh : Store::Start::resume, place);
    // The store has said which copy holds it; two copies must never both play on it. A file
    // that is not the game's (it changed since the check above) is refused as well.
    if (const auto state = prefs.persistence().state;
        state == Store::Persistence::in_use || state == Store::Persistence::not_ours) {
        if (surface && !shooting) tell_in_window(*surface, log, prefs.persistence().message);
        return 2;
    }
    engine::WorldConfig config;
    config.seed = o.seed;
    config.fresh_start = reset_run_wide_values;
    // The first scene is built knowing the screen it is drawn on: scripts read its size when they
    // are created (the full-screen promotion card keeps it for good).
    const auto shot_size = o.size.value_or(std::pair{1280, 720});
    int screen_w = shot_size.first, screen_h = shot_size.second;
    if (surface && !shooting) surface->drawable_size(screen_w, screen_h);
    if (surface) {
        config.screen_width = static_cast<float>(screen_w);
        config.screen_height = static_cast<float>(screen_h);
    }
    config.sdks.consent_file = prefs_path.parent_path() / "consent";
    config.sdks.region_requires_consent = o.consent_required;
    config.sdks.log = &log;
    engine::World world(config, prefs, log);
    world.game_services_client().open(prefs_path.parent_path() / "gameservices.sqlite3");
    register_scenes(world, town, menu);
    // A headless run or a screenshot sees the same wall clock every time unless told otherwise,
    // so the daily reward's countdown replays exactly and a picture comes out the same.
    if ((o.headless || shooting) && o.wallclock != "now")
        world.app_state().set_wall_clock(*engine::ticks_from_iso(o.wallclock));
    if (!o.content.empty()) content::ContentFiles::instance().read_from(o.content);
    world.load_now(o.scene);
    if (!o.content.empty()) {
        platform::SceneObject& watcher = world.create("contentwatcher");
        watcher.add<content::ContentWatcher>();
        world.keep_across_loads(watcher);
    }
    Autopilot autopilot(world, o.give_up_at);
    RunSummary summary(world);
    headless::HeadlessRunner::Pilot pilot = [&](double clock) {
        if (o.autopilot) autopilot.before_frame(clock);
        summary.before_frame();
    };
    std::optional<sound::SoundSystem> sound;
    // The window's banner while the progress is not being saved.
    const auto unsaved = [&prefs] {
        const auto& status = prefs.persistence();
        if (status.state == engine::SqlitePrefsStore::Persistence::saving) return std::string();
        return "Progress is not being saved: " + status.message;
    };
    if (surface && !shooting) {
        window::PlayOptions play;
        if (o.seconds) play.seconds = *o.seconds;
        play.pilot = pilot;
        play.sound = &sound.emplace(log);
        play.warning = unsaved;
        // Only a player's own window hands web pages to the desktop; screenshots never do.
        world.app_state().use_system_opener(true);
        window::WindowRunner player(world, *surface, std::move(play));
        player.run();
        world.quit();
        err << summary.line(world.clock().unscaled_time(), prefs, prefs_path) << "\n";
        return 0;
    }
    std::optional<window::Screenshots> shots;
    if (shooting) {
        shots.emplace(world, *surface, o.fps, o.shots, shot_size.first, shot_size.second, err, unsaved);
        if (!shots->ready()) return 1;
    }
    headless::HeadlessRunner::AfterFrame after_frame;
    if (o.sound) {
        sound.emplace(log);
        run.paced = true;
    }
    if (sound || shots)
        after_frame = [&] {
            if (sound) sound->update(world);
            if (shots) shots->after_frame();
        };
    const std::vector<headless::Command> commands = run.commands;
    const int fps = run.fps;
    headless::HeadlessRunner runner(
        world, std::move(run), out,
        [&](engine::JsonWriter& j) { write_game_sections(j, world, prefs.entries()); }, pilot, after_frame);
    const auto frames = runner.run();
    const bool quit_by_itself = world.app_state().quit_requested();
    world.quit();
    err << summary.line(headless::last_clock(frames, o.fps), prefs, prefs_path) << "\n";
    if (const auto& failed = runner.failure(); !failed.what.empty()) {
        err << "hoofshot: ";
        // What failed may quote the script's own words.
        if (failed.line > 0) err << engine::shown_safely(*o.input) << ": line " << failed.line << ": ";
        err << engine::shown_safely(failed.what, 400) << "\n";
        return 1;
    }
    if (const auto why = quit_by_itself ? not_reached(commands, frames, fps) : std::nullopt) {
        err << "hoofshot: " << engine::shown_safely(*o.input) << ": " << *why << "\n";
        return 1;
    }
    if (shots) return shots->finish();
    return 0;
}

}  // namespace app

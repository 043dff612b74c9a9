#include "app/launcher.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/autopilot.h"
#include "app/game.h"
#include "app/installeddata.h"
#include "app/options.h"
#include "app/runsummary.h"
#include "backends/headless/headlessrunner.h"
#include "backends/window/screenshots.h"
#include "backends/window/surface.h"
#include "backends/window/windowrunner.h"
#include "content/contentfiles.h"
#include "content/contentwatcher.h"
#include "content/shapes.h"
#include "core/runwidevalues.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "replay/buildid.h"
#include "replay/ghost.h"
#include "replay/recorder.h"
#include "replay/verify.h"
#include "replay/watch.h"
#include "run/gamemanager.h"
#include "sdk/onlineboard.h"
#include "sdk/standinhooks.h"
#include "sound/soundsystem.h"

namespace app {

namespace {

// --help: the options' own lines come from the option table, between these two.
constexpr const char* kUsageHead = R"(usage: hoofshot [options]

  (no options)        play in a window; with no display, watch a narrated headless ride
)";

constexpr const char* kUsageTail = R"(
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

// What the checks settle before the store is touched: the run, and the window when there is one.
struct Launch {
    headless::RunOptions run;
    std::unique_ptr<window::Surface> surface;
    bool shooting = false;
};

// The saved progress and the log beside it.
struct Progress {
    explicit Progress(std::ostream& err) : log(&err) {}

    std::filesystem::path path;
    engine::LogSink log;
    std::optional<engine::SqlitePrefsStore> prefs;
};

// Whether the options go together, and the scenario they name; an exit code when they do not.
std::optional<int> check_options(const Options& o, Launch& launch, std::ostream& err) {
    if (o.shot_waits_for_at) {
        err << "hoofshot: --screenshot " << o.shots.back().file << " needs its --at T\n";
        return 2;
    }
    launch.shooting = !o.shots.empty();
    if (o.input && !o.headless && !launch.shooting) {
        err << "hoofshot: --input replays with --headless or --screenshot\n";
        return 2;
    }
    launch.run.fps = o.fps;
    launch.run.dump_at = o.dump_at;
    if (o.seconds) launch.run.seconds = *o.seconds;
    if (o.input) {
        std::string why;
        auto commands = headless::load_scenario(*o.input, why);
        if (!commands) {
            err << "hoofshot: " << why << "\n";
            return 2;
        }
        launch.run.commands = std::move(*commands);
    }
    return std::nullopt;
}

// The window a run plays or draws in; with no display a plain launch becomes a narrated ride.
std::optional<int> open_screen(Options& o, Launch& launch, std::ostream& err) {
    // Pictures are drawn in a hidden window on the fixed step, --headless or not.
    if (o.headless && !launch.shooting) return std::nullopt;
    window::SurfaceOptions so;
    if (o.size) std::tie(so.width, so.height) = *o.size;
    so.hidden = launch.shooting;
    // The renderer is made once, so the shapes are read once: from the folder being edited, if any.
    if (!o.content.empty()) content::ContentFiles::instance().read_from(o.content);
    so.shapes = content::shapes();
    window::OpenFailure failure;
    std::string why;
    launch.surface = window::Surface::open(so, failure, why);
    if (!launch.surface && (launch.shooting || failure != window::OpenFailure::NoDisplay)) {
        err << "hoofshot: " << why << "\n";
        return 1;
    }
    if (!launch.surface) {
        // A server has no screen: a plain launch watches the autopilot ride a headless run.
        err << "hoofshot: " << why << "; watching the autopilot ride headless instead\n";
        launch.run.narrate = true;
        o.autopilot = true;
        if (!o.seconds) launch.run.seconds = 60;
    }
    return std::nullopt;
}

// Whether the run, now that its length is known, can do all it is asked, in the first scene.
std::optional<int> check_run(const Options& o, Launch& launch, std::ostream& err) {
    headless::RunOptions& run = launch.run;
    if (launch.shooting && !o.seconds) {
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
    return std::nullopt;
}

// The saved progress, refused when it can never be ours or another copy plays on it. A path
// given that can never be a store is an error; the default one plays in memory.
std::optional<int> open_store(const Options& o, const Launch& launch, Progress& progress, std::ostream& err) {
    using Store = engine::SqlitePrefsStore;
    if (o.prefs)
        if (const auto why = Store::refusal(*o.prefs)) {
            err << "hoofshot: --prefs: " << *why << "\n";
            return 2;
        }
    progress.path = o.prefs ? std::filesystem::path(*o.prefs) : Store::default_path();
    const auto place = o.prefs ? Store::Place::named : Store::Place::own;
    if (const auto why = Store::not_ours(progress.path, place)) {
        err << "hoofshot: " << (o.prefs ? "--prefs: " : "") << *why << "\n";
        return 2;
    }
    progress.log.open_file(progress.path.parent_path() / "hoofshot.log");
    const Store& prefs = progress.prefs.emplace(progress.path, &progress.log,
                                                o.reset ? Store::Start::afresh : Store::Start::resume, place);
    // The store has said which copy holds it; two copies must never both play on it. A file
    // that is not the game's (it changed since the check above) is refused as well.
    if (const auto state = prefs.persistence().state;
        state == Store::Persistence::in_use || state == Store::Persistence::not_ours) {
        if (launch.surface && !launch.shooting)
            tell_in_window(*launch.surface, progress.log, prefs.persistence().message);
        return 2;
    }
    return std::nullopt;
}

// The size of the screen the first scene is built for: scripts read it when they are created
// (the full-screen promotion card keeps it for good).
std::pair<int, int> screen_size(const Options& o, const Launch& launch) {
    auto size = o.size.value_or(std::pair{1280, 720});
    if (launch.surface && !launch.shooting) launch.surface->drawable_size(size.first, size.second);
    return size;
}

std::uint32_t entropy() {
    return std::random_device{}();
}

engine::WorldConfig world_config(const Options& o, const Launch& launch, Progress& progress) {
    engine::WorldConfig config;
    const auto seed = launch_seed(o, o.headless || launch.shooting, entropy);
    config.seed = seed.value;
    if (seed.drawn) progress.log.info(drawn_seed_line(seed.value));
    config.fresh_start = reset_run_wide_values;
    // A headless run lays its screen out as a window of --size would, so its dumps tell where
    // each button would be drawn.
    if (launch.surface || o.size) {
        const auto [w, h] = screen_size(o, launch);
        config.screen_width = static_cast<float>(w);
        config.screen_height = static_cast<float>(h);
    }
    config.safe_area = {o.safe_area[0], o.safe_area[1], o.safe_area[2], o.safe_area[3]};
    config.sdks.consent_file = progress.path.parent_path() / "consent";
    config.sdks.region_requires_consent = o.consent_required;
    config.sdks.log = &progress.log;
    return config;
}

// What the session stands on as it starts: what a replay of any of its runs begins from.
replay::Header session_header(engine::World& world, const Options& o, const Progress& progress) {
    replay::Header h;
    h.build_id = replay::build_id();
    h.seed = world.seed();  // the one in use, drawn at launch or asked for
    h.wall_clock_set = true;
    h.wall_ticks = world.app_state().local_ticks();
    h.screen_width = world.ui().screen_width();
    h.screen_height = world.ui().screen_height();
    h.first_scene = o.scene;
    h.region_requires_consent = o.consent_required;
    std::string why;
    if (auto consent = replay::read_replay_bytes(progress.path.parent_path() / "consent", why))
        h.consent_file = std::move(*consent);
    for (const auto& e : progress.prefs->entries())
        h.saved.push_back({e.key, e.is_int, e.int_value, e.text_value});
    return h;
}

// The game's services and scenes in the world, and the first scene loaded.
void build_world(engine::World& world, const Options& o, const Launch& launch, Progress& progress,
                 const scenes::TownSettings& town, const scenes::MenuSettings& menu,
                 std::optional<replay::Recorder>& recorder) {
    sdk::game_services_client(world).open(progress.path.parent_path() / "gameservices.sqlite3");
    if (!o.services_url.empty())
        sdk::game_services_client(world).share_scores(std::make_unique<sdk::OnlineBoard>(
            o.services_url, progress.path.parent_path(), world.log(), o.headless || launch.shooting));
    register_scenes(world, town, menu);
    // A headless run or a screenshot sees the same wall clock every time unless told otherwise,
    // so the daily reward's countdown replays exactly and a picture comes out the same.
    if ((o.headless || launch.shooting) && o.wallclock != "now")
        world.app_state().set_wall_clock(*engine::ticks_from_iso(o.wallclock));
    if (!o.content.empty()) content::ContentFiles::instance().read_from(o.content);
    // Every wall clock follows the world's from launch on, a window's and "now" too, as a
    // recording needs: the daily reward's countdown then replays as it was seen.
    world.app_state().set_wall_clock(world.app_state().local_ticks());
    recorder.emplace(world, session_header(world, o, progress), progress.path.parent_path() / "replays",
                     progress.log);
    // The final panel's and the menu's replays play in the window, the page and a scenario alike.
    const auto kept = progress.path.parent_path() / "replays";
    world.app_state().set_replay_keeper([&recorder, kept](std::string_view which) {
        return which == "last" ? recorder->last().has_value()
                               : which == "best" && std::filesystem::is_regular_file(kept / "best.hsr");
    });
    world.set_theatre_maker([&recorder, kept](std::string_view which) -> std::unique_ptr<engine::Theatre> {
        const auto file = replay::kept_replay(recorder->last(), kept, which);
        if (!file) return nullptr;
        return std::make_unique<replay::Watch>(*file);
    });
    world.load_now(o.scene);
    if (!o.content.empty()) {
        platform::SceneObject& watcher = world.create("contentwatcher");
        watcher.add<content::ContentWatcher>();
        world.keep_across_loads(watcher);
    }
}

// Plays the world in the window, or runs it on the fixed step headless or for screenshots.
int play(engine::World& world, const Options& o, Launch& launch, Progress& progress,
         const replay::Recorder& recorder, std::ostream& out, std::ostream& err) {
    engine::SqlitePrefsStore& prefs = *progress.prefs;
    const std::filesystem::path& prefs_path = progress.path;
    Autopilot autopilot(world, o.give_up_at);
    RunSummary summary(world);
    headless::HeadlessRunner::Pilot pilot = [&](double clock) {
        if (o.autopilot) autopilot.before_frame(clock);
        summary.before_frame();
    };
    std::optional<sound::SoundSystem> sound;
    replay::Ghost ghost(world, recorder.watch(), prefs, prefs_path.parent_path() / "replays");
    const auto ghost_meshes = [&ghost](render::DrawList& list, const render::MeshLibrary& meshes) {
        ghost.add(list, meshes);
    };
    // The window's banner while the progress is not being saved.
    const auto unsaved = [&prefs] {
        const auto& status = prefs.persistence();
        if (status.state == engine::SqlitePrefsStore::Persistence::saving) return std::string();
        return "Progress is not being saved: " + status.message;
    };
    if (launch.surface && !launch.shooting) {
        window::PlayOptions play;
        if (o.seconds) play.seconds = *o.seconds;
        play.pilot = pilot;
        play.sound = &sound.emplace(progress.log);
        play.warning = unsaved;
        play.more_meshes = ghost_meshes;
        // Only a player's own window hands web pages to the desktop; screenshots never do.
        world.app_state().use_system_opener(true);
        window::WindowRunner player(world, *launch.surface, std::move(play));
        player.run();
        world.quit();
        err << summary.line(world.clock().unscaled_time(), prefs, prefs_path) << "\n";
        return 0;
    }
    std::optional<window::Screenshots> shots;
    if (launch.shooting) {
        const auto [w, h] = screen_size(o, launch);
        std::vector<window::Shot> asked;
        for (const auto& shot : o.shots) asked.push_back({shot.file, shot.at});
        shots.emplace(world, *launch.surface, o.fps, asked, w, h, err, unsaved, ghost_meshes);
        if (!shots->ready()) return 1;
    }
    headless::RunOptions& run = launch.run;
    headless::HeadlessRunner::AfterFrame after_frame;
    if (o.sound) {
        sound.emplace(progress.log);
        run.paced = true;
    }
    if (sound || shots)
        after_frame = [&] {
            if (sound) sound->update(world.on_screen());
            if (shots) shots->after_frame();
        };
    const std::vector<headless::Command> commands = run.commands;
    const int fps = run.fps;
    headless::HeadlessRunner runner(
        world, std::move(run), out,
        [&](engine::JsonWriter& j) {
            write_game_sections(j, world, prefs.entries(),
                                {.ahead = o.dump_ahead, .widgets = o.dump_widgets});
        },
        pilot, after_frame);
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

// --replay FILE, headless, and its screenshots drawn in a hidden window at the size the replay
// was recorded for (a picture of another size would judge its swipes by another screen).
int replay(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.shot_waits_for_at) {
        err << "hoofshot: --screenshot " << o.shots.back().file << " needs its --at T\n";
        return 2;
    }
    if (o.shots.empty()) return replay::replay_headless(*o.replay, o.dump_at, out, err);
    window::SurfaceOptions so;
    so.hidden = true;
    window::OpenFailure failure;
    std::string why;
    const auto surface = window::Surface::open(so, failure, why);
    if (!surface) {
        err << "hoofshot: " << why << "\n";
        return 1;
    }
    std::vector<window::Shot> asked;
    replay::Onlooker onlooker;
    for (const auto& shot : o.shots) {
        asked.push_back({shot.file, shot.at});
        onlooker.until = std::max(onlooker.until, shot.at);
    }
    std::optional<window::Screenshots> shots;
    onlooker.built = [&](engine::World& world, const replay::Header& header) {
        const auto [w, h] = o.size.value_or(
            std::pair{static_cast<int>(header.screen_width), static_cast<int>(header.screen_height)});
        shots.emplace(world, *surface, o.fps, asked, w, h, err);
    };
    onlooker.after_frame = [&] {
        if (shots && shots->ready()) shots->after_frame();
    };
    const int code = replay::replay_headless(*o.replay, o.dump_at, out, err, onlooker);
    if (code != 0 || !shots) return code;
    return shots->ready() ? shots->finish() : 1;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const scenes::TownSettings& town, const scenes::MenuSettings& menu) {
    Options o;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto refused = parse_options(args, Build::desktop, o)) {
        err << "hoofshot: " << refused->why << "\n";
        return 2;
    }
    if (o.stop == Stop::help) {
        out << kUsageHead << option_help() << kUsageTail;
        return 0;
    }
    if (o.stop == Stop::version) {
        out << "hoofshot " << HOOFSHOT_VERSION << "\n";
        return 0;
    }
    if (o.stop == Stop::build_id) {
        out << replay::build_id() << "\n";
        return 0;
    }
    if (o.verify) return replay::verify(*o.verify, out);
    if (o.replay) return replay(o, out, err);
    // Every option, the scenario and the first scene are checked before the store is touched.
    // The window opens amid the checks: without a display a plain launch rides for 60 seconds,
    // and the run's length decides whether a dump or a scenario line can be reached.
    Launch launch;
    if (const auto code = check_options(o, launch, err)) return *code;
    if (const auto code = open_screen(o, launch, err)) return *code;
    if (const auto code = check_run(o, launch, err)) return *code;
    if (const auto damaged = o.content.empty() ? use_installed_content() : std::nullopt) {
        err << "hoofshot: " << *damaged << "\n";
        return 2;
    }
    Progress progress(err);
    if (const auto code = open_store(o, launch, progress, err)) return *code;
    engine::World world(world_config(o, launch, progress), *progress.prefs, progress.log);
    std::optional<replay::Recorder> recorder;
    build_world(world, o, launch, progress, town, menu, recorder);
    return play(world, o, launch, progress, *recorder, out, err);
}

}  // namespace app

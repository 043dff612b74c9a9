// The browser build's entry. In a page the game plays on the canvas, its parameters standing for
// options of the option table (?fixed=1 is --fixed, seed=N --seed N, giveup=S --give-up-at S), and
// the page's script reaches the dump and the scenario commands through Module.hoofshot; under
// node the same build runs headless on the fixed step and prints the dumps asked for with
// --dump-at, as the desktop's --headless does.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/game.h"
#include "app/options.h"
#include "backends/headless/headlessrunner.h"
#include "backends/web/localstorageprefsstore.h"
#include "backends/web/pageboard.h"
#include "backends/web/pageitems.h"
#include "backends/web/webrunner.h"
#include "content/shapes.h"
#include "core/runwidevalues.h"
#include "engine/base64.h"
#include "engine/facilities.h"
#include "engine/world.h"
#include "replay/buildid.h"
#include "replay/ghost.h"
#include "replay/recorder.h"
#include "replay/verify.h"
#include "replay/watch.h"
#include "sdk/gameservicesclient.h"
#include "sdk/standinhooks.h"
#include "sound/soundsystem.h"

namespace {

using app::Options;

// The arguments, or nothing with `why` naming the one at fault and the argument after it.
std::optional<Options> parse_arguments(const std::vector<std::string>& args, std::string& why) {
    Options o;
    const auto refused = app::parse_options(args, app::Build::browser, o);
    if (!refused) return o;
    const std::size_t at = refused->at;
    why = "bad argument \"" + args[at] + "\"" + (at + 1 < args.size() ? " " + args[at + 1] : "");
    return std::nullopt;
}

// The page's parameters, decoded as the browser reads them from the address.
std::vector<std::pair<std::string, std::string>> page_parameters() {
    constexpr const char* kParams = "[...new URLSearchParams(location.search)]";
    std::vector<std::pair<std::string, std::string>> params;
    const int count = emscripten_run_script_int((std::string(kParams) + ".length").c_str());
    for (int i = 0; i < count; ++i) {
        const std::string at = std::string(kParams) + "[" + std::to_string(i) + "]";
        std::string name = emscripten_run_script_string((at + "[0]").c_str());
        params.emplace_back(std::move(name), emscripten_run_script_string((at + "[1]").c_str()));
    }
    return params;
}

// 32 bits from the browser's cryptographic random numbers.
EM_JS(std::uint32_t, page_entropy, (), { return crypto.getRandomValues(new Uint32Array(1))[0]; });

// One page's game: everything lives as long as the page does.
struct Session {
    Session(const Options& options, bool browser)
        : o(options), prefs(log, options.read_only), world(config(options, browser, log), prefs, log) {}

    // In a page the first scene is built knowing the canvas's size in pixels, as the runner will
    // fit it (scripts read the screen when they are created); under node there is no screen.
    static engine::WorldConfig config(const Options& o, bool browser, engine::LogSink& log) {
        engine::WorldConfig c;
        const auto seed = app::launch_seed(o, o.fixed || !browser, page_entropy);
        c.seed = seed.value;
        if (seed.drawn) log.info(app::drawn_seed_line(seed.value));
        c.fresh_start = reset_run_wide_values;
        if (browser) {
            double css_w = 0, css_h = 0;
            emscripten_get_element_css_size("#canvas", &css_w, &css_h);
            const auto size = web::WebRunner::canvas_size(css_w, css_h, emscripten_get_device_pixel_ratio());
            c.screen_width = static_cast<float>(size.width);
            c.screen_height = static_cast<float>(size.height);
        }
        return c;
    }

    Options o;
    engine::LogSink log{&std::cerr};
    web::LocalStoragePrefsStore prefs;
    engine::World world;
    std::optional<replay::Recorder> recorder;  // the session's replays, in the build's own files
    std::optional<replay::Ghost> ghost;
    std::optional<app::Autopilot> autopilot;
    std::ostringstream unused;   // the page reads dumps through Module.hoofshot, not a stream
    bool widgets_asked = false;  // the page's dump at hand asks for the widgets section
    std::unique_ptr<headless::HeadlessRunner> commands;
    std::optional<sound::SoundSystem> sound;
    std::unique_ptr<web::WebRunner> runner;
};

// Under node: the file at `path` on the computer's disk, copied to `to` in the build's own files;
// nothing is copied when it cannot be read.
void copy_in(const std::string& path, const char* to) {
    EM_ASM(
        {
            let data;
            try {
                data = require("fs").readFileSync(UTF8ToString($0));
            } catch (e) {
                return;
            }
            FS.writeFile(UTF8ToString($1), data);
        },
        path.c_str(), to);
}

// Under node: the session's replays from the build's own files into `folder` on the disk.
void copy_out(const char* from, const std::string& folder) {
    EM_ASM(
        {
            // A comma outside brackets would end the macro's argument: none is used.
            const fs = require("fs");
            const path = require("path");
            const from = UTF8ToString($0);
            const to = UTF8ToString($1);
            fs.mkdirSync(to, {recursive : true});
            for (const name of("last.hsr best.hsr".split(" ")))
                if (FS.analyzePath(from + "/" + name).exists)
                    fs.writeFileSync(path.join(to, name), FS.readFile(from + "/" + name));
        },
        from, folder.c_str());
}

// The page keeps its replays in its own storage beside the progress, as base64 under keys of
// their own; the game rides and watches them from the build's files, where they are copied at
// start. A store that refuses one (full, or switched off) costs that replay only.
constexpr const char* kReplays = "/replays";
constexpr const char* kReplayNames[] = {"last.hsr", "best.hsr"};

std::string replay_key(const char* name) {
    return std::string("hoofshot-replay-") + name;
}

// The page's stored replays into the build's files, before the recorder looks at them.
void bring_stored_replays(engine::LogSink& log) {
    std::error_code ec;
    std::filesystem::create_directories(kReplays, ec);
    for (const char* name : kReplayNames) {
        const auto text = web::page_items::read(replay_key(name));
        if (!text) continue;
        const auto bytes = engine::base64_decode(*text);
        if (!bytes) {
            log.error(std::string("replay: the page's stored ") + name + " is damaged; it is dropped");
            web::page_items::remove(replay_key(name));
            continue;
        }
        std::ofstream(std::filesystem::path(kReplays) / name, std::ios::binary | std::ios::trunc) << *bytes;
    }
}

// A stored replay the recorder found damaged was set aside from the build's files: the page's
// copy goes too, or every start would find it again.
void forget_set_aside_replays() {
    std::error_code ec;
    for (const char* name : kReplayNames)
        if (!std::filesystem::exists(std::filesystem::path(kReplays) / name, ec))
            web::page_items::remove(replay_key(name));
}

// What a session stands on as it starts, for its replays.
replay::Header session_header(Session& s) {
    replay::Header h;
    h.build_id = replay::build_id();
    h.seed = s.world.seed();  // the one in use, drawn at launch or asked for
    h.wall_clock_set = true;
    h.wall_ticks = s.world.app_state().local_ticks();
    h.screen_width = s.world.ui().screen_width();
    h.screen_height = s.world.ui().screen_height();
    h.first_scene = s.o.scene;
    for (const auto& e : s.prefs.entries()) h.saved.push_back({e.key, e.is_int, e.int_value, e.text_value});
    return h;
}

// The page's one game, reached by the page's script (Module.hoofshot.replay reads its replays).
Session* g_session = nullptr;

bool in_browser() {
    return EM_ASM_INT({ return typeof window != "undefined" && typeof document != "undefined"; }) != 0;
}

// Why the game cannot start, in the log and, in a page, on the page in place of "Starting…".
int refuse(const std::string& why, int code) {
    std::cerr << "hoofshot: " << why << "\n";
    EM_ASM(
        {
            if (typeof Module != "undefined" && Module.onFailure) Module.onFailure(UTF8ToString($0));
        },
        why.c_str());
    return code;
}

}  // namespace

extern "C" {

// The JSON dump, as a headless run prints it, with the widgets section when `widgets` is not 0;
// the caller frees it.
EMSCRIPTEN_KEEPALIVE char* hoofshot_dump(int widgets) {
    if (!g_session) return strdup("{}");
    g_session->widgets_asked = widgets != 0;
    char* dump = strdup(g_session->commands->dump().c_str());
    g_session->widgets_asked = false;
    return dump;
}

// Seconds of the launch clock (running on behind an advert): how far the game has come, without
// taking the events a dump hands over (log lines, advert loads, opened addresses).
EMSCRIPTEN_KEEPALIVE double hoofshot_clock() {
    return g_session ? g_session->world.clock().launch_time() : 0;
}

// Carries out one scenario command now ("swipe left", "click Play"); "" when it was carried
// out, else what is wrong. The caller frees the answer.
EMSCRIPTEN_KEEPALIVE char* hoofshot_command(const char* line) {
    if (!g_session) return strdup("the game has not started");
    std::istringstream in("0 " + std::string(line));
    std::string why;
    auto parsed = headless::parse_scenario(in, why);
    if (!parsed) return strdup(why.c_str());
    for (const auto& c : *parsed)
        if (!g_session->commands->apply(c)) return strdup(g_session->commands->failure().what.c_str());
    return strdup("");
}
}

int main(int argc, char** argv) {
    // In a page its parameters come first, as the options they stand for, then what the page's
    // script adds itself.
    const bool browser = in_browser();
    std::vector<std::string> args =
        browser ? app::page_arguments(page_parameters()) : std::vector<std::string>{};
    args.insert(args.end(), argv + 1, argv + argc);
    std::string why;
    auto options = parse_arguments(args, why);
    if (!options) return refuse(why, 2);
    if (options->stop == app::Stop::build_id) {
        std::cout << replay::build_id() << "\n";
        return 0;
    }
    if (options->verify && !browser) {
        copy_in(*options->verify, "/verify.hsr");
        return replay::verify("/verify.hsr", std::cout);
    }
    auto* s = new Session(*options, browser);  // kept for the page's life
    g_session = s;
    engine::World& world = s->world;
    app::register_scenes(world, {});
    if (!world.has_scene(s->o.scene)) return refuse("no scene named \"" + s->o.scene + "\"", 2);
    if (s->o.fixed || !browser)
        world.app_state().set_wall_clock(*engine::ticks_from_iso(app::kFixedWallclock));
    // The wall clock follows the world's from launch on, as a recording needs.
    world.app_state().set_wall_clock(world.app_state().local_ticks());
    if (browser && s->o.own_server)
        sdk::game_services_client(world).share_scores(std::make_unique<web::PageBoard>(world.log()));
    if (browser) bring_stored_replays(s->log);
    s->recorder.emplace(world, session_header(*s), kReplays, s->log);
    if (browser) {
        forget_set_aside_replays();
        s->recorder->on_kept([s](const char* name, const std::string& bytes) {
            if (s->o.read_only) return;
            // A copy the storage refused is removed, never left stale.
            if (!web::page_items::write(replay_key(name), engine::base64_encode(bytes))) {
                web::page_items::remove(replay_key(name));
                s->log.error(std::string("replay: the page's storage refused ") + name +
                             "; it is kept for this page only");
            }
        });
    }
    // The final panel's and the menu's replays play in the page as in the window.
    world.app_state().set_replay_keeper([s](std::string_view which) {
        return which == "last"
                   ? s->recorder->last().has_value()
                   : which == "best" &&
                         std::filesystem::is_regular_file(std::filesystem::path(kReplays) / "best.hsr");
    });
    world.set_theatre_maker([s](std::string_view which) -> std::unique_ptr<engine::Theatre> {
        const auto file = replay::kept_replay(s->recorder->last(), kReplays, which);
        if (!file) return nullptr;
        return std::make_unique<replay::Watch>(*file);
    });
    world.load_now(s->o.scene);
    s->autopilot.emplace(world, s->o.give_up_at);
    auto pilot = [s](double clock) {
        if (s->o.autopilot) s->autopilot->before_frame(clock);
    };
    // A page's rectangles are in CSS pixels, as its events are.
    auto sections = [s](engine::JsonWriter& j) {
        const float per_css = s->runner ? static_cast<float>(s->runner->pixels_per_css()) : 1.0f;
        app::write_game_sections(
            j, s->world, s->prefs.entries(),
            {.pixels_per_unit = per_css, .widgets = s->o.dump_widgets || s->widgets_asked});
    };

    if (!browser) {
        headless::RunOptions run;
        run.dump_at = s->o.dump_at;
        if (s->o.seconds) run.seconds = *s->o.seconds;
        headless::HeadlessRunner runner(world, std::move(run), std::cout, sections, pilot);
        runner.run();
        world.quit();
        if (s->o.keep_replays) copy_out("/replays", *s->o.keep_replays);
        if (!runner.failure().what.empty()) {
            std::cerr << "hoofshot: " << runner.failure().what << "\n";
            return 1;
        }
        return 0;
    }

    headless::RunOptions commands;
    commands.steady = s->o.fixed;
    s->commands = std::make_unique<headless::HeadlessRunner>(world, std::move(commands), s->unused, sections);
    web::PlayOptions play;
    if (s->o.fixed) play.fixed_step = 1.0 / 60;
    if (s->o.seconds) play.seconds = *s->o.seconds;
    play.pilot = pilot;
    play.sound = &s->sound.emplace(s->log);
    play.shapes = content::shapes();
    s->ghost.emplace(world, s->recorder->watch(), s->prefs, kReplays);
    play.more_meshes = [s](render::DrawList& list, const render::MeshLibrary& meshes) {
        s->ghost->add(list, meshes);
    };
    s->runner = web::WebRunner::open(world, std::move(play), why);
    if (!s->runner) return refuse(why, 1);
    s->runner->start();
    return 0;
}

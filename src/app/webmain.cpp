// The browser build's entry: the page passes its parameters as arguments (?fixed=1 is --fixed,
// seed=N --seed N, scene=NAME --scene NAME, autopilot=1 --autopilot, giveup=S --give-up-at S,
// seconds=S --seconds S). In a page the game plays on the canvas and the page's script reaches
// the dump and the scenario commands through Module.hoofshot; under node the same build runs
// headless on the fixed step and prints the dumps asked for with --dump-at, as the desktop's
// --headless does.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/game.h"
#include "backends/headless/headlessrunner.h"
#include "backends/web/localstorageprefsstore.h"
#include "backends/web/webrunner.h"
#include "core/runwidevalues.h"
#include "engine/facilities.h"
#include "engine/world.h"
#include "platform/numbers.h"
#include "sound/soundsystem.h"

namespace {

// The local time a fixed-step run sees at launch, as a headless desktop run does.
constexpr const char* kFixedWallclock = "2026-01-01T12:00:00";

struct Options {
    bool fixed = false;
    bool autopilot = false;
    bool read_only = false;  // the game is open in another tab
    std::uint64_t seed = 1;
    std::string scene = "Menu";
    double give_up_at = 1e18;
    std::optional<double> seconds;
    std::vector<double> dump_at;
};

// The arguments, or nothing with `why` naming the one at fault.
std::optional<Options> parse_arguments(int argc, char** argv, std::string& why) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](auto& out) {
            if (!v || !platform::parse_number(v, out)) return false;
            ++i;
            return true;
        };
        auto time = [&](double& out) { return number(out) && headless::valid_time(out); };
        bool ok = true;
        if (a == "--fixed") {
            o.fixed = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--read-only") {
            o.read_only = true;
        } else if (a == "--seed") {
            ok = number(o.seed);
        } else if (a == "--scene" && v) {
            o.scene = v;
            ++i;
        } else if (a == "--give-up-at") {
            ok = time(o.give_up_at);
        } else if (a == "--seconds") {
            double s = 0;
            ok = time(s);
            o.seconds = s;
        } else if (a == "--dump-at") {
            double t = 0;
            ok = time(t);
            o.dump_at.push_back(t);
        } else {
            ok = false;
        }
        if (!ok) {
            why = "bad argument \"" + a + "\"" + (v ? std::string(" ") + v : "");
            return std::nullopt;
        }
    }
    return o;
}

// One page's game: everything lives as long as the page does.
struct Session {
    Session(const Options& options, bool browser)
        : o(options), prefs(log, options.read_only), world(config(options, browser), prefs, log) {}

    // In a page the first scene is built knowing the canvas's size in pixels, as the runner will
    // fit it (scripts read the screen when they are created); under node there is no screen.
    static engine::WorldConfig config(const Options& o, bool browser) {
        engine::WorldConfig c;
        c.seed = o.seed;
        c.fresh_start = reset_run_wide_values;
        if (browser) {
            double css_w = 0, css_h = 0;
            emscripten_get_element_css_size("#canvas", &css_w, &css_h);
            const double ratio = emscripten_get_device_pixel_ratio();
            c.screen_width = static_cast<float>(std::max(16L, std::lround(css_w * ratio)));
            c.screen_height = static_cast<float>(std::max(16L, std::lround(css_h * ratio)));
        }
        return c;
    }

    Options o;
    engine::LogSink log{&std::cerr};
    web::LocalStoragePrefsStore prefs;
    engine::World world;
    std::optional<app::Autopilot> autopilot;
    std::ostringstream unused;  // the page reads dumps through Module.hoofshot, not a stream
    std::unique_ptr<headless::HeadlessRunner> commands;
    std::optional<sound::SoundSystem> sound;
    std::unique_ptr<web::WebRunner> runner;
};

// The page's one game, reached by the page's script.
Session* g_session = nullptr;

bool in_browser() {
    return EM_ASM_INT({ return typeof window != "undefined" && typeof document != "undefined"; }) != 0;
}

}  // namespace

extern "C" {

// The JSON dump, as a headless run prints it; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* hoofshot_dump() {
    if (!g_session) return strdup("{}");
    return strdup(g_session->commands->dump().c_str());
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
    std::string why;
    auto options = parse_arguments(argc, argv, why);
    if (!options) {
        std::cerr << "hoofshot: " << why << "\n";
        return 2;
    }
    const bool browser = in_browser();
    auto* s = new Session(*options, browser);  // kept for the page's life
    g_session = s;
    engine::World& world = s->world;
    app::register_scenes(world, {});
    if (!world.has_scene(s->o.scene)) {
        std::cerr << "hoofshot: no scene named \"" << s->o.scene << "\"\n";
        return 2;
    }
    if (s->o.fixed || !browser) world.app_state().set_wall_clock(*engine::ticks_from_iso(kFixedWallclock));
    world.load_now(s->o.scene);
    s->autopilot.emplace(world, s->o.give_up_at);
    auto pilot = [s](double clock) {
        if (s->o.autopilot) s->autopilot->before_frame(clock);
    };
    auto sections = [s](engine::JsonWriter& j) { app::write_game_sections(j, s->world, s->prefs.entries()); };

    if (!browser) {
        headless::RunOptions run;
        run.dump_at = s->o.dump_at;
        if (s->o.seconds) run.seconds = *s->o.seconds;
        headless::HeadlessRunner runner(world, std::move(run), std::cout, sections, pilot);
        runner.run();
        world.quit();
        if (!runner.failure().what.empty()) {
            std::cerr << "hoofshot: " << runner.failure().what << "\n";
            return 1;
        }
        return 0;
    }

    s->commands =
        std::make_unique<headless::HeadlessRunner>(world, headless::RunOptions{}, s->unused, sections);
    web::PlayOptions play;
    if (s->o.fixed) play.fixed_step = 1.0 / 60;
    if (s->o.seconds) play.seconds = *s->o.seconds;
    play.pilot = pilot;
    play.sound = &s->sound.emplace(s->log);
    s->runner = web::WebRunner::open(world, std::move(play), why);
    if (!s->runner) {
        std::cerr << "hoofshot: " << why << "\n";
        EM_ASM(
            {
                if (Module.onFailure) Module.onFailure(UTF8ToString($0));
            },
            why.c_str());
        return 1;
    }
    s->runner->start();
    return 0;
}

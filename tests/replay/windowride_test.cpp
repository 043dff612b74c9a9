// A ride in a real (hidden) window, fed SDL's own events and its own measured frame times, is
// recorded as it goes and verifies headless.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/game.h"
#include "app/launcher.h"
#include "backends/window/surface.h"
#include "backends/window/windowrunner.h"
#include "content/shapes.h"
#include "core/runwidevalues.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/ui.h"
#include "render/canvas.h"
#include "replay/buildid.h"
#include "replay/recorder.h"
#include "replay/replayfile.h"
#include "run/horsecontroller.h"
#include "sdk/standinhooks.h"
#include "support/gamerun.h"

namespace {

class WindowRide : public ::testing::Test {
protected:
    void SetUp() override {
        window::OpenFailure failure;
        std::string why;
        window::SurfaceOptions options;
        options.hidden = true;
        options.width = 640;
        options.height = 360;
        options.shapes = content::shapes();
        surface = window::Surface::open(options, failure, why);
        ASSERT_TRUE(surface) << why;
        app::register_scenes(world, {});
        world.app_state().set_wall_clock(*engine::ticks_from_iso("2026-03-01T08:30:00"));
        replay::Header header;
        header.build_id = replay::build_id();
        header.wall_ticks = world.app_state().local_ticks();
        header.screen_width = world.ui().screen_width();
        header.screen_height = world.ui().screen_height();
        header.first_scene = "Town";
        recorder.emplace(world, header, std::filesystem::path(), log);
        world.load_now("Town");
        window::PlayOptions play;  // paced, on the frame times the window measures
        runner = std::make_unique<window::WindowRunner>(world, *surface, play);
    }
    void TearDown() override {
        runner.reset();
        world.quit();
    }
    // A drag, keys, the focus lost and regained, adverts and the way out, then the proof.
    void ride_and_verify();
    // Long frames: each waits 30 to 109 ms before it runs, so the window measures frames past
    // the world's 0.1 s cap as well as between.
    bool step() {
        if (long_frames) std::this_thread::sleep_for(std::chrono::milliseconds(30 + (steps++ * 37) % 80));
        return runner->step();
    }
    platform::SceneObject& named(std::string_view name) const {
        for (auto* o : world.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object named " + std::string(name));
    }
    template <class Done>
    void step_until(const char* what, Done done, int most = 20 * 60) {
        for (int i = 0; i < most && !done(); ++i) ASSERT_TRUE(step());
        ASSERT_TRUE(done()) << what;
    }
    static void push_mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }
    static void push_key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    void push_window(Uint8 what) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(surface->sdl());
        SDL_PushEvent(&e);
    }
    bool advert_up() { return sdk::stand_ins(world).ads.showing().has_value(); }
    void click_at(const platform::Rect& canvas) {
        const render::ScreenRect r = render::CanvasLayout(640, 360).place(canvas);
        const int x = static_cast<int>(r.x + r.width / 2), y = static_cast<int>(r.y + r.height / 2);
        push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
        push_mouse(SDL_MOUSEBUTTONUP, x, y);
        ASSERT_TRUE(step());
    }

    engine::LogSink log{nullptr};
    engine::MemoryPrefsStore prefs;
    // As the game's own: the run-wide values an earlier world of the process left are cleared.
    static engine::WorldConfig fresh() {
        engine::WorldConfig config;
        config.fresh_start = reset_run_wide_values;
        return config;
    }
    engine::World world{fresh(), prefs, log};
    std::optional<replay::Recorder> recorder;
    std::unique_ptr<window::Surface> surface;
    std::unique_ptr<window::WindowRunner> runner;
    testing_support::TempDir dir;
    bool long_frames = false;
    unsigned steps = 0;
};

void WindowRide::ride_and_verify() {
    auto* rider = world.find_with_tag("Player")->get<horsecontroller>();
    step_until("the rider rides", [&] { return rider->enabled(); });
    // The controls are the rider's half a second later.
    const double enabled_at = world.clock().time();
    step_until(
        "the controls", [&] { return world.clock().time() > enabled_at + 0.6; }, 600);
    const int lane = rider->lane();
    // A drag to the right, a key to the left and back, a jump, an arrow.
    push_mouse(SDL_MOUSEBUTTONDOWN, 300, 200);
    for (const int x : {320, 340, 360}) push_mouse(SDL_MOUSEMOTION, x, 202);
    push_mouse(SDL_MOUSEBUTTONUP, 360, 202);
    step_until(
        "the drag", [&] { return rider->lane() == lane + 1; }, 30);
    push_key(SDLK_LEFT);
    step_until(
        "the key", [&] { return rider->lane() == lane; }, 30);
    // A few frames only: a loaded machine's frames are long, and the rider must not reach an
    // obstacle before the pause.
    push_key(SDLK_SPACE);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(step());
    push_key(SDLK_s);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(step());
    // The window loses its focus (the pause control is pressed, the advertising SDK hears the app
    // went away) and gets it back: an app-open advert comes up, closed by its own button.
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    step_until(
        "the pause", [&] { return named("pausepanel").active_in_hierarchy(); }, 120);
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    step_until(
        "the app-open advert", [&] { return advert_up(); }, 120);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(step());
    click_at({1440, 160, 100, 80});
    step_until(
        "the advert gone", [&] { return !advert_up(); }, 60);
    // The pause panel's Menu button leaves, through an interstitial closed by its own button.
    click_at(platform::clickable_area(*named("menubutton").get<platform::Button>()));
    step_until(
        "the interstitial", [&] { return advert_up(); }, 120);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(step());
    click_at({1440, 160, 100, 80});
    step_until(
        "the menu", [&] { return world.active_name() == "Menu"; }, 120);

    ASSERT_TRUE(recorder->last());
    EXPECT_FALSE(recorder->last()->claims.best);
    const auto file = dir.path() / "window.hsr";
    std::ofstream(file, std::ios::binary) << replay::encode(*recorder->last());
    const char* argv[] = {"hoofshot", "--verify", nullptr};
    const std::string path = file.string();
    argv[2] = path.c_str();
    std::ostringstream out, err;
    EXPECT_EQ(app::run(3, argv, out, err), 0) << out.str();
    EXPECT_TRUE(std::regex_match(out.str(), std::regex("verify: agree score=(\\d+)/\\1 units=(\\d+)/\\2 "
                                                       "coins=(-?\\d+)/\\3\n")))
        << out.str();
    // Kept beside the game's binary for the browser tests, which prove it under node too.
    const auto kept = std::filesystem::path(HOOFSHOT_BINARY).parent_path() / "window-rides";
    std::filesystem::create_directories(kept);
    std::filesystem::copy_file(
        file, kept / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".hsr"),
        std::filesystem::copy_options::overwrite_existing);
}

TEST_F(WindowRide, DragsKeysTheFocusAdvertsAndTheWayOutVerify) {
    ride_and_verify();
}

// A loaded machine's frames: the ride's frame times are whatever the window measured, capped.
TEST_F(WindowRide, LongFramesVerify) {
    long_frames = true;
    ride_and_verify();
}

// A window without --seed plays a seed drawn at launch; its replays carry that seed, not the
// fixed default, or the street would start elsewhere when proven.
TEST(WindowLaunch, AReplayCarriesTheSeedDrawnAtLaunch) {
    testing_support::TempDir dir;
    const std::string prefs = (dir.path() / "prefs.sqlite3").string();
    const char* ride[] = {"hoofshot",    "--prefs",      prefs.c_str(), "--scene",   "Town",
                          "--autopilot", "--give-up-at", "3",           "--seconds", "16"};
    std::ostringstream out, err;
    ASSERT_EQ(app::run(10, ride, out, err), 0) << err.str();
    std::smatch drawn;
    const std::string said = err.str();
    ASSERT_TRUE(std::regex_search(said, drawn, std::regex("seed (\\d+) drawn at launch"))) << said;
    std::ifstream in(dir.path() / "replays" / "last.hsr", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    const auto file = replay::decode(bytes, why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(std::to_string(file->header.seed), drawn[1].str());
}

}  // namespace

// The window backend under a virtual display (scripts/test runs the suite under Xvfb with Mesa's
// software renderer): screenshots of the run, the same picture for the same seed and input, a
// mouse drag that changes lane before the button is released, and what happens without a display.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ads/googleadmobcontroller.h"
#include "app/game.h"
#include "app/launcher.h"
#include "backends/window/surface.h"
#include "backends/window/windowrunner.h"
#include "content/shapes.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "render/canvas.h"
#include "render/shaders.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"
#include "sdk/standinhooks.h"
#include "support/gamerun.h"

namespace {

using testing_support::TempDir;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // Pixels of the labels' white inside a canvas rectangle, as the layout places it.
    int white_pixels_in(const platform::Rect& canvas_rect) const {
        const render::ScreenRect r =
            render::CanvasLayout(static_cast<float>(width), static_cast<float>(height)).place(canvas_rect);
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                               static_cast<std::size_t>(x)) *
                                              3];
                if (p[0] > 215 && p[1] > 215 && p[2] > 215) ++n;
            }
        return n;
    }
    // How many different colours the picture has: a blank or one-colour frame has one or two.
    std::size_t colours() const {
        std::vector<int> seen;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3 * 97)
            seen.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        std::sort(seen.begin(), seen.end());
        return static_cast<std::size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
    }
};

Picture load(const std::filesystem::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

struct Launch {
    int code;
    std::string out, err;
};

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The hoofshot command in a process of its own, as a player starts it: the run-wide values
// start fresh, as they do in every new process. It starts in "Town", the ride these tests watch,
// unless args name another scene.
Launch launch(std::vector<std::string> args, const std::string& environment = {}) {
    TempDir dir;
    std::string command = environment + " " + HOOFSHOT_BINARY + " --scene Town";
    for (const auto& a : args) command += " '" + a + "'";
    command += " >" + (dir.path() / "out").string() + " 2>" + (dir.path() / "err").string();
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_all(dir.path() / "out"),
            read_all(dir.path() / "err")};
}

// Riding on with no one steering, the rider crashes at about 7 s; giving up at 10 s shows the
// final panel 5 s after the game over.
constexpr const char* kGiveUp = "10 click giveup\n";

TEST(WindowScreenshots, CountdownRunAndFinalPanelShowTheirLabels) {
    TempDir dir;
    const auto scenario = dir.path() / "giveup.txt";
    std::ofstream(scenario) << kGiveUp;
    const auto countdown = dir.path() / "countdown.png", run = dir.path() / "run.png",
               final = dir.path() / "final.png";
    const Launch l = launch({"--prefs", (dir.path() / "prefs.sqlite3").string(), "--input", scenario.string(),
                             "--screenshot", countdown.string(), "--at", "1", "--screenshot", run.string(),
                             "--at", "4.2", "--screenshot", final.string(), "--at", "12.5"});
    ASSERT_EQ(l.code, 0) << l.err;

    const platform::Rect countdown_label{860, 130, 200, 160}, score_label{860, 20, 200, 70},
        distance_label{650, 470, 620, 70};
    const struct {
        const char* what;
        std::filesystem::path file;
        platform::Rect label;
        bool text_expected;
    } cases[] = {
        {"countdown digit", countdown, countdown_label, true},
        {"no score before the run", countdown, score_label, false},
        {"score during the run", run, score_label, true},
        {"distance on the final panel", final, distance_label, true},
    };
    for (const auto& c : cases) {
        const Picture p = load(c.file);
        ASSERT_EQ(p.width, 1280) << c.what;
        ASSERT_EQ(p.height, 720) << c.what;
        EXPECT_GT(p.colours(), 40u) << c.what << ": the picture is blank";
        if (c.text_expected)
            EXPECT_GT(p.white_pixels_in(c.label), 40) << c.what;
        else
            EXPECT_EQ(p.white_pixels_in(c.label), 0) << c.what;
    }
}

TEST(WindowScreenshots, SameSeedAndInputGiveTheSamePicture) {
    TempDir dir;
    std::vector<Picture> pictures;
    // The second asks for --headless too: a screenshot run is already one on the fixed step.
    for (const char* name : {"a.png", "b.png"}) {
        TempDir prefs;  // each run from a fresh install, as the first run would be
        std::vector<std::string> a = {"--prefs", (prefs.path() / "prefs.sqlite3").string(), "--seed", "7"};
        for (const char* more : {"--autopilot", "--size", "640x360", "--screenshot"}) a.emplace_back(more);
        a.insert(a.end(), {(dir.path() / name).string(), "--at", "7"});
        if (pictures.size() == 1) a.emplace_back("--headless");
        const Launch l = launch(a);
        ASSERT_EQ(l.code, 0) << l.err;
        pictures.push_back(load(dir.path() / name));
    }
    ASSERT_EQ(pictures[0].width, 640);
    EXPECT_GT(pictures[0].colours(), 40u);
    EXPECT_TRUE(pictures[0].rgb == pictures[1].rgb);
}

TEST(WindowScreenshots, SeeTheFixedWallClockUnlessToldOtherwise) {
    TempDir dir;
    auto wallclock = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {
            "--scene", "Menu",    "--prefs",      (dir.path() / "prefs.sqlite3").string(),
            "--size",  "320x180", "--screenshot", (dir.path() / "x.png").string(),
            "--at",    "1",       "--dump-at",    "1"};
        a.insert(a.end(), extra.begin(), extra.end());
        const Launch l = launch(a);
        EXPECT_EQ(l.code, 0) << l.err;
        const auto brace = l.out.find('{');
        if (brace == std::string::npos) return std::string("no dump");
        return nlohmann::json::parse(l.out.substr(brace, l.out.find('\n', brace) - brace))["wallclock"]
            .get<std::string>();
    };
    EXPECT_EQ(wallclock({}), "2026-01-01T12:00:01");
    EXPECT_EQ(wallclock({"--wallclock", "2030-06-01T08:00:00"}), "2030-06-01T08:00:01");
    EXPECT_NE(wallclock({"--wallclock", "now"}).rfind("2026-01-01T12:00", 0), 0u);
}

TEST(WindowScreenshots, TheFirstSceneIsBuiltForThePicturesSize) {
    TempDir dir;
    const Launch l =
        launch({"--scene", "Promo", "--prefs", (dir.path() / "prefs.sqlite3").string(), "--size", "844x390",
                "--screenshot", (dir.path() / "x.png").string(), "--at", "2.1", "--dump-at", "2.1"});
    ASSERT_EQ(l.code, 0) << l.err;
    const auto brace = l.out.find('{');
    ASSERT_NE(brace, std::string::npos) << l.out;
    const auto dump = nlohmann::json::parse(l.out.substr(brace, l.out.find('\n', brace) - brace));
    // The full-screen card took the screen's pixels when it was made, before the first frame.
    bool full = false;
    for (const auto& c : dump["promo"]["carousels"])
        if (c["full"] == true) {
            full = true;
            EXPECT_EQ(c["width"], 844);
        }
    EXPECT_TRUE(full);
}

TEST(WindowScreenshots, ProgressKeptInMemoryOnlyShowsABanner) {
    TempDir dir;
    const auto saved = dir.path() / "saved.png", unsaved = dir.path() / "unsaved.png";
    auto args = [&](const std::filesystem::path& file, bool with_prefs) {
        std::vector<std::string> a = {"--size", "640x360", "--screenshot", file.string(), "--at", "1"};
        if (with_prefs) a.insert(a.end(), {"--prefs", (dir.path() / "prefs.sqlite3").string()});
        return a;
    };
    ASSERT_EQ(launch(args(saved, true)).code, 0);
    // The default place for the progress under a folder that cannot hold one: memory only.
    ASSERT_EQ(launch(args(unsaved, false), "XDG_DATA_HOME=/proc/hoofshot-nowhere").code, 0);
    auto red_across_the_top = [](const Picture& p) {
        int n = 0;
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* px =
                &p.rgb[(2 * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 3];
            n += px[0] > 120 && px[1] < 60 && px[2] < 60;
        }
        return n;
    };
    EXPECT_EQ(red_across_the_top(load(saved)), 0);
    EXPECT_EQ(red_across_the_top(load(unsaved)), 640);
}

TEST(WindowScreenshots, ArgumentErrors) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--screenshot", "x.png"}, "needs its --at"},
        {{"--at", "3"}, "after a --screenshot"},
        {{"--screenshot", "x.png", "--at", "soon"}, "bad value for --at"},
        {{"--size", "12x9000"}, "bad value for --size"},
        {{"--input", "x.txt"}, "--input replays with --headless or --screenshot"},
    };
    for (const auto& c : cases) {
        const Launch l = launch(c.args);
        EXPECT_EQ(l.code, 2);
        EXPECT_NE(l.err.find(c.says), std::string::npos) << l.err;
    }
}

TEST(WindowDisplay, WithoutOneThePlayCommandNarratesAndScreenshotsFail) {
    TempDir dir;
    const std::string prefs = (dir.path() / "prefs.sqlite3").string();
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const Launch play = launch({"--prefs", prefs, "--seconds", "2"});
    const Launch shot =
        launch({"--prefs", prefs, "--screenshot", (dir.path() / "x.png").string(), "--at", "1"});
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);

    EXPECT_EQ(play.code, 0);
    EXPECT_NE(play.err.find("no display"), std::string::npos) << play.err;
    // One line says so; the rest is the ride's own log.
    std::istringstream lines(play.err);
    int about_display = 0;
    for (std::string line; std::getline(lines, line);)
        about_display += line.find("display") != std::string::npos;
    EXPECT_EQ(about_display, 1) << play.err;
    EXPECT_NE(play.out.find("CountDownText: 2"), std::string::npos) << play.out;
    EXPECT_EQ(shot.code, 1);
    EXPECT_NE(shot.err.find("no display"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

// A player's launch draws its seed and says which in the log; --seed plays it again, as
// --headless always plays its default.
TEST(WindowDisplay, APlainLaunchDrawsANewSeedEachTimeAndLogsIt) {
    TempDir dir;
    const std::string prefs = (dir.path() / "prefs.sqlite3").string();
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The seed the log names, and the one the dump shows.
    const auto seeds = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--prefs", prefs, "--seconds", "0.1", "--dump-at", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Launch run = launch(args);
        EXPECT_EQ(run.code, 0) << run.err;
        std::string logged, dumped;
        const auto at = run.err.find("info: seed ");
        if (at != std::string::npos) logged = run.err.substr(at + 11, run.err.find(' ', at + 11) - at - 11);
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("{")) dumped = nlohmann::json::parse(line)["seed"];
        return std::pair{logged, dumped};
    };
    const auto first = seeds({}), second = seeds({});
    const auto again = seeds({"--seed", first.second});
    const auto headless = seeds({"--headless"});
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);

    ASSERT_FALSE(first.first.empty());
    EXPECT_EQ(first.first, first.second);
    EXPECT_EQ(second.first, second.second);
    EXPECT_NE(first.second, second.second);
    EXPECT_EQ(again, (std::pair<std::string, std::string>{"", first.second}));
    EXPECT_EQ(headless, (std::pair<std::string, std::string>{"", "1"}));
}

TEST(WindowDisplay, AnOpenGlOlderThanTheOneAskedForIsOneLineAndExitOne) {
    TempDir dir;
    // Mesa's software renderer told to offer OpenGL 3.0 only.
    const Launch l = launch({"--prefs", (dir.path() / "prefs.sqlite3").string(), "--screenshot",
                             (dir.path() / "x.png").string(), "--at", "1"},
                            "MESA_GL_VERSION_OVERRIDE=3.0");
    EXPECT_EQ(l.code, 1);
    const std::string first_line = l.err.substr(0, l.err.find('\n'));
    EXPECT_EQ(
        first_line.rfind("hoofshot: OpenGL 3.3 core profile needed, the driver offers OpenGL 3.0 Mesa ", 0),
        0u)
        << l.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

// A world in a real (hidden) window, stepped frame by frame.
class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        window::OpenFailure failure;
        std::string why;
        window::SurfaceOptions options;
        options.hidden = true;
        options.shapes = content::shapes();
        options.width = 640;
        options.height = 360;
        surface = window::Surface::open(options, failure, why);
        ASSERT_TRUE(surface) << why;
        app::register_scenes(world, {});
        world.load_now(first_scene());
        window::PlayOptions play;
        play.paced = false;
        play.fixed_step = 1.0 / 60;
        runner = std::make_unique<window::WindowRunner>(world, *surface, play);
    }
    virtual const char* first_scene() const { return "Town"; }
    horsecontroller& rider() { return *world.find_with_tag("Player")->get<horsecontroller>(); }
    // Any object of the scene by name, shown or not.
    platform::SceneObject& named(std::string_view name) const {
        for (auto* o : world.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object named " + std::string(name));
    }
    bool paused() const { return named("pausepanel").active_in_hierarchy(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(runner->step());
    }
    void resume() {
        named("resumebutton").get<platform::Button>()->click();
        steps(1);
        ASSERT_FALSE(paused());
    }
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.state = SDL_PRESSED;
        return e;
    }
    // An event of this window, or of another one (a window closed before, its events still queued).
    SDL_Event window_event(Uint8 what, bool ours = true) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(surface->sdl()) + (ours ? 0 : 1);
        return e;
    }
    void push_mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }

    // A real click at the middle of a canvas rectangle, where it lands on this 640 x 360 window.
    void click_at(const platform::Rect& canvas) {
        const render::ScreenRect r = render::CanvasLayout(640, 360).place(canvas);
        const int x = static_cast<int>(r.x + r.width / 2), y = static_cast<int>(r.y + r.height / 2);
        push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
        push_mouse(SDL_MOUSEBUTTONUP, x, y);
        steps(1);
    }
    void click_on(const platform::SceneObject& o) {
        ASSERT_TRUE(o.active_in_hierarchy()) << o.name();
        click_at(platform::clickable_area(*o.get<platform::Button>()));
    }
    void close_advert() { click_at({1440, 160, 100, 80}); }
    bool at_a_spawn_point() {
        const platform::Vec3 at = world.find_with_tag("Player")->position();
        for (const char* name : {"SpawnPoint1", "SpawnPoint2", "SpawnPoint3", "SpawnPoint4"}) {
            const platform::Vec3 spawn = named(name).position();
            if (spawn.x == at.x && spawn.y == at.y && spawn.z == at.z) return true;
        }
        return false;
    }
    // The advert comes up on the way into a run. For 8 s of the window's clock nothing of the game
    // moves and nothing reaches it; once its close button is pressed the next run starts from its
    // countdown, the rider waiting at the spawn, and rides as any run does.
    void hold_an_interstitial_then_ride() {
        for (int i = 0; i < 12 && !sdk::stand_ins(world).ads.showing(); ++i) steps(1);
        ASSERT_TRUE(sdk::stand_ins(world).ads.showing());
        ASSERT_EQ(sdk::stand_ins(world).ads.showing()->format, sdk::AdFormat::Interstitial);
        const std::string scene = world.active_name();
        const std::int64_t frame = world.clock().frame_count();
        const double time = world.clock().time(), launch = world.clock().launch_time();
        const int score = gamemanager::score;
        steps(4 * 60);
        push_mouse(SDL_MOUSEBUTTONDOWN, 320, 200);
        push_mouse(SDL_MOUSEMOTION, 200, 203);
        push_mouse(SDL_MOUSEBUTTONUP, 200, 203);
        push(key(SDLK_ESCAPE));
        steps(4 * 60);
        EXPECT_NEAR(world.clock().launch_time() - launch, 8, 1e-6);
        EXPECT_EQ(world.clock().frame_count(), frame);
        EXPECT_EQ(world.clock().time(), time);
        EXPECT_EQ(world.active_name(), scene) << "the run's scene waits behind the advert";
        EXPECT_EQ(gamemanager::score, score);
        close_advert();
        ASSERT_FALSE(sdk::stand_ins(world).ads.showing());
        auto countdown = [this] {
            auto* label = world.find("CountDownText");
            return label ? label->get<platform::Text>()->text : std::string();
        };
        for (int i = 0; i < 30 && countdown() != "3"; ++i) steps(1);
        ASSERT_EQ(world.active_name(), "Town");
        EXPECT_EQ(countdown(), "3");
        EXPECT_FALSE(paused()) << "the drag and the key went nowhere";
        EXPECT_TRUE(at_a_spawn_point());
        steps(3 * 60);
        EXPECT_EQ(countdown(), "GO!");
        EXPECT_TRUE(at_a_spawn_point());
        EXPECT_LE(gamemanager::score, 1) << "no run went on behind the advert";
        steps(2 * 60);
        EXPECT_TRUE(rider().enabled());
        EXPECT_GE(gamemanager::score, 18);
        EXPECT_FALSE(at_a_spawn_point());
        EXPECT_FALSE(named("deathpanel").active_in_hierarchy());
    }

    engine::LogSink log{nullptr};
    engine::MemoryPrefsStore prefs;
    engine::World world{engine::WorldConfig{}, prefs, log};
    std::unique_ptr<window::Surface> surface;
    std::unique_ptr<window::WindowRunner> runner;
};

TEST_F(WindowPlay, MouseDragChangesLaneOnTheFrameItPassesTheThreshold) {
    // After "GO!" and the 0.15 s until the rider controller is on.
    for (int i = 0; i < 4 * 60; ++i) ASSERT_TRUE(runner->step());
    ASSERT_TRUE(rider().enabled());
    const int lane = rider().lane();
    // The threshold is 8 % of 360 px: 28.8 px. A press and a short drag change nothing...
    push_mouse(SDL_MOUSEBUTTONDOWN, 320, 200);
    push_mouse(SDL_MOUSEMOTION, 340, 200);
    ASSERT_TRUE(runner->step());
    EXPECT_EQ(rider().lane(), lane);
    // ...the drag past it changes lane on that frame, the button still held...
    push_mouse(SDL_MOUSEMOTION, 350, 203);
    ASSERT_TRUE(runner->step());
    EXPECT_EQ(rider().lane(), lane + 1);
    // ...and the rest of that drag, back the other way, is ignored.
    push_mouse(SDL_MOUSEMOTION, 150, 203);
    push_mouse(SDL_MOUSEBUTTONUP, 150, 203);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner->step());
    EXPECT_EQ(rider().lane(), lane + 1);
}

// A finger works as the mouse does (SDL gives its place as a fraction of the window), and a
// controller's stick is one swipe per push: it must come back near the middle before the next.
TEST_F(WindowPlay, AFingerAndAControllersStickSwipeToo) {
    steps(4 * 60);
    ASSERT_TRUE(rider().enabled());
    const int lane = rider().lane();
    auto finger = [](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    // 0.1 of 640 px is 64 px, past the threshold of 28.8 px: a swipe to the left while held.
    finger(SDL_FINGERDOWN, 0.5f, 0.55f);
    finger(SDL_FINGERMOTION, 0.4f, 0.55f);
    steps(1);
    EXPECT_EQ(rider().lane(), lane - 1);
    finger(SDL_FINGERUP, 0.4f, 0.55f);
    steps(30);
    auto stick = [](float value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = static_cast<Sint16>(value * 32767);
        SDL_PushEvent(&e);
    };
    stick(0.9f);
    stick(1.0f);  // still the same push
    steps(1);
    EXPECT_EQ(rider().lane(), lane);
    steps(30);
    stick(0.1f);
    stick(0.8f);
    steps(1);
    EXPECT_EQ(rider().lane(), lane + 1);
}

TEST_F(WindowPlay, AFullScreenAdvertHoldsTheGameBackUntilItsCloseButtonIsPressed) {
    for (int i = 0; i < 4 * 60; ++i) ASSERT_TRUE(runner->step());
    ASSERT_NE(GoogleAdMobController::Instance, nullptr);
    GoogleAdMobController::Instance->ShowInterstitialAd();
    ASSERT_TRUE(runner->step());
    ASSERT_TRUE(sdk::stand_ins(world).ads.showing());
    const int lane = rider().lane();
    const std::int64_t frame = world.clock().frame_count();
    auto drag = [&] {
        push_mouse(SDL_MOUSEBUTTONDOWN, 320, 200);
        push_mouse(SDL_MOUSEMOTION, 360, 203);
        push_mouse(SDL_MOUSEBUTTONUP, 360, 203);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner->step());
    };
    drag();
    EXPECT_EQ(rider().lane(), lane) << "the swipe went to the advert";
    EXPECT_EQ(world.clock().frame_count(), frame) << "the game stands still behind it";
    // The close button, where the canvas lands on this 640 x 360 window.
    const render::ScreenRect x = render::CanvasLayout(640, 360).place({1440, 160, 100, 80});
    push_mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(x.x + x.width / 2),
               static_cast<int>(x.y + x.height / 2));
    push_mouse(SDL_MOUSEBUTTONUP, static_cast<int>(x.x + x.width / 2), static_cast<int>(x.y + x.height / 2));
    ASSERT_TRUE(runner->step());
    EXPECT_FALSE(sdk::stand_ins(world).ads.showing());
    // The game paused when the advert came, as it does when the window loses focus.
    ASSERT_TRUE(world.find("pausepanel"));
    world.find("resumebutton")->get<platform::Button>()->click();
    drag();
    EXPECT_EQ(rider().lane(), lane + 1);
}

TEST_F(WindowPlay, RestartStandsStillBehindItsInterstitialUntilTheCloseButton) {
    steps(5 * 60);
    click_on(named("pausebutton"));
    steps(30);
    click_on(named("restartbutton"));
    hold_an_interstitial_then_ride();
}

// The same window, opened on the menu.
class WindowMenuPlay : public WindowPlay {
protected:
    const char* first_scene() const override { return "Menu"; }
    const platform::SceneObject& scene_button(std::string_view scene) const {
        for (auto* o : world.objects())
            if (auto* b = o->get<platform::Button>();
                b && o->active_in_hierarchy() && b->bound_to("LoadScene", scene))
                return *o;
        throw std::runtime_error("no button loads " + std::string(scene));
    }
};

TEST_F(WindowMenuPlay, TheWayIntoTownStandsStillBehindTheInterstitialUntilTheCloseButton) {
    // The full-screen promotion card comes 2 s into the menu and takes every tap until its close
    // button, 2 s later, sends it away.
    steps(4 * 60 + 10);
    click_on(named("fullpromoclose"));
    steps(30);
    click_on(named("playbutton"));
    steps(60);
    click_on(named("nextbutton"));
    steps(60);
    click_on(scene_button("Town"));
    EXPECT_EQ(world.active_name(), "Menu");
    hold_an_interstitial_then_ride();
}

TEST_F(WindowPlay, AClickLandsOnAButtonsClickableAreaNotJustItsRectangle) {
    for (int i = 0; i < 4 * 60; ++i) ASSERT_TRUE(runner->step());
    platform::SceneObject* pause = world.find("pausebutton");
    ASSERT_NE(pause, nullptr);
    auto* area = pause->get<platform::BoxCollider2D>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->size.width, 120);  // fitted to its rectangle
    auto click_canvas = [&](float cx, float cy) {
        const render::ScreenRect p = render::CanvasLayout(640, 360).place({cx, cy, 0, 0});
        push_mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(p.x), static_cast<int>(p.y));
        push_mouse(SDL_MOUSEBUTTONUP, static_cast<int>(p.x), static_cast<int>(p.y));
        ASSERT_TRUE(runner->step());
    };
    // Below the button's rectangle (40..160 down): nothing, until its area is made taller.
    click_canvas(100, 250);
    EXPECT_FALSE(world.find("pausepanel"));
    area->size = {120, 400};
    click_canvas(100, 250);
    EXPECT_TRUE(world.find("pausepanel"));
}

TEST_F(WindowPlay, PauseKeysStartLostFocusAndMinimisingPressThePauseControl) {
    SDL_Event start{};
    start.type = SDL_CONTROLLERBUTTONDOWN;
    start.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    const struct {
        const char* what;
        SDL_Event event;
    } cases[] = {
        {"Escape", key(SDLK_ESCAPE)},
        {"P", key(SDLK_p)},
        {"controller Start", start},
        {"focus lost", window_event(SDL_WINDOWEVENT_FOCUS_LOST)},
        {"minimised", window_event(SDL_WINDOWEVENT_MINIMIZED)},
    };
    steps(2);  // the countdown's own pause control is up from the first frame
    push(window_event(SDL_WINDOWEVENT_FOCUS_LOST, false));
    steps(1);
    EXPECT_FALSE(paused()) << "another window's focus is not this one's";
    for (const auto& c : cases) {
        push(c.event);
        steps(1);
        EXPECT_TRUE(paused()) << c.what;
        EXPECT_EQ(world.clock().scale(), 0) << c.what;
        // On the pause panel there is no pause control to press: nothing changes, nothing resumes.
        push(c.event);
        steps(1);
        EXPECT_TRUE(paused()) << c.what;
        resume();
    }
}

TEST_F(WindowPlay, AClickPressesTheButtonItIsReleasedOn) {
    steps(2);
    // The countdown's pause button: 40, 40, 120 x 120 canvas units, a third of that on 640 x 360.
    push_mouse(SDL_MOUSEBUTTONDOWN, 30, 30);
    steps(1);
    EXPECT_FALSE(paused()) << "a press alone does not click";
    push_mouse(SDL_MOUSEMOTION, 32, 31);
    push_mouse(SDL_MOUSEBUTTONUP, 32, 31);
    steps(1);
    EXPECT_TRUE(paused());
    resume();
    // Pressed on the button, released off it: no click.
    push_mouse(SDL_MOUSEBUTTONDOWN, 30, 30);
    push_mouse(SDL_MOUSEMOTION, 300, 200);
    push_mouse(SDL_MOUSEBUTTONUP, 300, 200);
    steps(1);
    EXPECT_FALSE(paused());
}

TEST_F(WindowPlay, KeysReachTheRiderAsKeysOrSwipes) {
    steps(4 * 60);
    ASSERT_TRUE(rider().enabled());
    auto* horse = named("horse").get<platform::Animator>();
    auto* archer = named("man").get<platform::Animator>();
    const auto height = [&] { return world.find_with_tag("Player")->position().y; };
    const float ground = height();
    // Space and W are swipes up: a real jump. The up arrow is the rider's key: the jump's
    // animation on the spot.
    for (SDL_Keycode k : {SDLK_SPACE, SDLK_w}) {
        push(key(k));
        steps(12);
        EXPECT_GT(height(), ground + 0.5f) << SDL_GetKeyName(k);
        steps(90);  // down again, and the jump's animation over
    }
    push(key(SDLK_UP));
    steps(1);
    EXPECT_TRUE(horse->get_bool("jump"));
    steps(12);
    EXPECT_NEAR(height(), ground, 0.05f);
    steps(60);
    // S is a swipe down and the down arrow the rider's key: both shoot.
    for (SDL_Keycode k : {SDLK_s, SDLK_DOWN}) {
        push(key(k));
        steps(1);
        EXPECT_TRUE(archer->get_bool("shoot")) << SDL_GetKeyName(k);
        steps(90);
    }
    // A key held down repeats; only its first press counts.
    const int lane = rider().lane();
    SDL_Event repeat = key(SDLK_RIGHT);
    repeat.key.repeat = 1;
    push(repeat);
    steps(1);
    EXPECT_EQ(rider().lane(), lane);
    push(key(SDLK_RIGHT));
    steps(1);
    EXPECT_EQ(rider().lane(), lane + 1);
}

TEST_F(WindowPlay, ClosingTheWindowQuitsAsTheQuitButtonDoes) {
    steps(2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(runner->step());
    EXPECT_TRUE(world.app_state().quit_requested());
}

TEST_F(WindowPlay, EveryShaderAlsoCompilesAsGlslEs300) {
    // A GLES 3.0 context on the same display, and the sources with only their version line
    // changed: what a browser's WebGL 2 would be given.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GLContext es = SDL_GL_CreateContext(surface->sdl());
    ASSERT_TRUE(es) << SDL_GetError();
    const struct {
        GLenum kind;
        const char* body;
        const char* defines;
    } shaders[] = {
        {GL_VERTEX_SHADER, render::kSceneVertex, ""},
        {GL_FRAGMENT_SHADER, render::kSceneFragment, ""},
        {GL_VERTEX_SHADER, render::kSceneVertex, "#define PATTERNED\n"},
        {GL_FRAGMENT_SHADER, render::kSceneFragment, "#define PATTERNED\n"},
        {GL_VERTEX_SHADER, render::kUiVertex, ""},
        {GL_FRAGMENT_SHADER, render::kUiFragment, ""},
    };
    for (const auto& sh : shaders) {
        const std::string src = render::shader_source(render::GlslTarget::Es300, sh.body, sh.defines);
        const char* text = src.c_str();
        GLuint id = glCreateShader(sh.kind);
        glShaderSource(id, 1, &text, nullptr);
        glCompileShader(id);
        GLint ok = 0;
        glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
        char log[1024] = "";
        glGetShaderInfoLog(id, sizeof log, nullptr, log);
        EXPECT_TRUE(ok) << log << "\n" << src.substr(0, 80);
        glDeleteShader(id);
    }
    SDL_GL_DeleteContext(es);
    surface->make_current();  // the renderer's context, for its clean-up
}

// The menu in a real (hidden) 1280 x 720 window, worked with the mouse as a player does.
class MenuPointer : public ::testing::Test {
protected:
    void SetUp() override {
        window::OpenFailure failure;
        std::string why;
        window::SurfaceOptions options;
        options.hidden = true;
        options.shapes = content::shapes();
        options.width = 1280;
        options.height = 720;
        surface = window::Surface::open(options, failure, why);
        ASSERT_TRUE(surface) << why;
        prefs.set_int("totalcoins", 100);  // too few for anything
        prefs.set_int("horseselected", 2);
        app::register_scenes(world, {});
        world.load_now("Menu");
        window::PlayOptions play;
        play.paced = false;
        play.fixed_step = 1.0 / 60;
        runner = std::make_unique<window::WindowRunner>(world, *surface, play);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(runner->step());
    }
    bool shown(std::string_view name) const {
        for (auto* o : world.objects())
            if (o->name() == name && o->active_in_hierarchy()) return true;
        return false;
    }
    static render::ScreenRect on_screen(float cx, float cy) {
        return render::CanvasLayout(1280, 720).place({cx, cy, 0, 0});
    }
    static void mouse(Uint32 type, const render::ScreenRect& p) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(p.x);
            e.motion.y = static_cast<int>(p.y);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = static_cast<int>(p.x);
            e.button.y = static_cast<int>(p.y);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }
    // A click at a point of the canvas, and time for whatever it starts to slide.
    void tap(float cx, float cy) {
        mouse(SDL_MOUSEBUTTONDOWN, on_screen(cx, cy));
        mouse(SDL_MOUSEBUTTONUP, on_screen(cx, cy));
        steps(30);
    }
    // A press, a drag of `dx` canvas units in eight moves, and the release.
    void drag(float cx, float cy, float dx) {
        mouse(SDL_MOUSEBUTTONDOWN, on_screen(cx, cy));
        steps(1);
        for (int i = 1; i <= 8; ++i) {
            mouse(SDL_MOUSEMOTION, on_screen(cx + dx * static_cast<float>(i) / 8, cy));
            steps(1);
        }
        mouse(SDL_MOUSEBUTTONUP, on_screen(cx + dx, cy));
        steps(1);
    }
    float strip_x(std::string_view strip) const {
        for (auto* o : world.objects())
            if (o->name() == strip) return o->get<platform::RectTransform>()->position.x;
        throw std::runtime_error("no strip " + std::string(strip));
    }
    bool main_menu_only() const {
        return !shown("HorseSelectionPanel") && !shown("SceneSelectionPanel") && !shown("LoadingPanel") &&
               world.active_name() == "Menu";
    }

    engine::LogSink log{nullptr};
    engine::MemoryPrefsStore prefs;
    engine::World world{engine::WorldConfig{}, prefs, log};
    std::unique_ptr<window::Surface> surface;
    std::unique_ptr<window::WindowRunner> runner;
};

// Where PLAY, then NEXT, then Town lie under the card: the card's picture and its blank face.
TEST_F(MenuPointer, TapsOnTheFullScreenPromotionCardsEmptyAreaDoNothingBehindIt) {
    steps(3 * 60);
    ASSERT_TRUE(shown("FullSizeAd"));
    tap(1780, 230);  // PLAY
    tap(1700, 400);  // NEXT
    tap(690, 490);   // Town
    EXPECT_TRUE(main_menu_only());
    EXPECT_TRUE(shown("FullSizeAd"));
    // A drag on the card moves its strip: the card's view takes the drag.
    const float before = strip_x("fullpromostrip");
    drag(1200, 500, -600);
    EXPECT_NE(strip_x("fullpromostrip"), before);
    EXPECT_TRUE(main_menu_only());
}

TEST_F(MenuPointer, ATapOnTheUpgradesPanelsBlankSpacePressesNothingBeneath) {
    steps(4 * 60 + 10);  // the card's close button comes 2 s after the card
    tap(1920 - 24 - 55, 24 + 55);
    ASSERT_FALSE(shown("FullSizeAd"));
    tap(1443, 499);  // UPGRADES
    ASSERT_TRUE(shown("UpgradePanel"));
    ASSERT_TRUE(shown("playbutton"));
    tap(1780, 200);  // blank panel over PLAY
    EXPECT_TRUE(main_menu_only());
    EXPECT_TRUE(shown("UpgradePanel"));
    // Nor does a drag over the main menu's carousel beneath move it.
    const float before = strip_x("promostrip");
    drag(300, 445, -200);
    EXPECT_EQ(strip_x("promostrip"), before);
    tap(210, 875);  // BACK
    EXPECT_FALSE(shown("UpgradePanel"));
    drag(300, 445, -200);
    EXPECT_NE(strip_x("promostrip"), before);
}

TEST_F(MenuPointer, ATapOnTheNotEnoughCoinsNoticesMarginSelectsNoHorseTile) {
    steps(4 * 60 + 10);
    tap(1920 - 24 - 55, 24 + 55);
    tap(1410, 389);  // HORSES
    ASSERT_TRUE(shown("horsename2"));
    tap(1215 + 3 * 162 + 72, 360 + 72);  // the lock on horse 3: its price is more than the coins
    ASSERT_TRUE(shown("horsecoinend"));
    tap(1340, 430);  // the notice's margin, over the first horse's tile
    EXPECT_EQ(prefs.get_int("horseselected"), 2);
    EXPECT_TRUE(shown("horsename2"));
    EXPECT_TRUE(shown("horsecoinend"));
    tap(960, 620);  // OK
    EXPECT_FALSE(shown("horsecoinend"));
    tap(1215 + 72, 360 + 72);  // the first tile, uncovered now
    EXPECT_EQ(prefs.get_int("horseselected"), 0);
}

// The canvas scales evenly and the reference stays whole in the middle; the canvas the screen
// shows beyond it is where rectangles laid out from the screen's edges, and rects kept to an
// edge, go.
TEST(CanvasLayout, ScalesEvenlyKeepsTheReferenceWholeAndReachesTheEdges) {
    const struct {
        const char* what;
        float width, height;
        platform::Rect rect;
        platform::Vec2 keep_to;
        render::ScreenRect expected;
    } cases[] = {
        {"the canvas's own size", 1920, 1080, {40, 40, 120, 120}, {0.5f, 0.5f}, {40, 40, 120, 120}},
        {"half size", 960, 540, {860, 20, 200, 70}, {0.5f, 0.5f}, {430, 10, 100, 35}},
        // 2560 x 1080: the height decides, 320 px to spare on each side.
        {"wide: the reference in the middle",
         2560,
         1080,
         {40, 40, 120, 120},
         {0.5f, 0.5f},
         {360, 40, 120, 120}},
        {"wide: kept to the left edge", 2560, 1080, {40, 40, 120, 120}, {0, 0}, {40, 40, 120, 120}},
        {"wide: kept to the right edge", 2560, 1080, {1700, 100, 200, 50}, {1, 0}, {2340, 100, 200, 50}},
        {"wide: the canvas's own left edge", 2560, 1080, {-320, 0, 10, 10}, {0.5f, 0.5f}, {0, 0, 10, 10}},
        // 1080 x 1080: the width decides (scale 0.5625), 236.25 px to spare above and below.
        {"square: kept to the bottom",
         1080,
         1080,
         {40, 1000, 600, 40},
         {0.5f, 1},
         {22.5f, 1035, 337.5f, 22.5f}},
        {"square: in the middle",
         1080,
         1080,
         {860, 20, 200, 70},
         {0.5f, 0.5f},
         {483.75f, 247.5f, 112.5f, 39.375f}},
        {"a backdrop covers the screen", 2560, 1600, {0, 0, 1920, 1080}, {0.5f, 0.5f}, {0, 0, 2560, 1600}},
    };
    for (const auto& c : cases) {
        const render::CanvasLayout layout(c.width, c.height);
        const render::ScreenRect r = layout.place(layout.kept_to(c.rect, c.keep_to));
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.what;
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.what;
    }
}

TEST(WindowDisplay, ASecondCopyOnTheSameProgressSaysWhyInItsWindowAndExitsTwo) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    engine::LogSink quiet(nullptr);
    engine::SqlitePrefsStore first(prefs, &quiet);
    const auto started = std::chrono::steady_clock::now();
    const Launch second = launch({"--prefs", prefs.string()});
    const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(second.code, 2);
    EXPECT_NE(second.err.find("in use by another copy of the game"), std::string::npos) << second.err;
    EXPECT_GT(shown, 7) << "the window told the player for a while before closing";
}

}  // namespace

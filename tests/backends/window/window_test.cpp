// The window backend under a virtual display (scripts/test runs the suite under Xvfb with Mesa's
// software renderer): screenshots of the run, the same picture for the same seed and input, a
// mouse drag that changes lane before the button is released, and what happens without a display.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ads/googleadmobcontroller.h"
#include "app/launcher.h"
#include "backends/window/surface.h"
#include "backends/window/windowrunner.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/ui.h"
#include "render/canvas.h"
#include "run/horsecontroller.h"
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
Launch launch(std::vector<std::string> args) {
    TempDir dir;
    std::string command = std::string(HOOFSHOT_BINARY) + " --scene Town";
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

    const platform::Rect countdown_label{860, 380, 200, 160}, score_label{860, 20, 200, 70},
        distance_label{760, 400, 400, 70};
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
    for (const char* name : {"a.png", "b.png"}) {
        TempDir prefs;  // each run from a fresh install, as the first run would be
        const Launch l =
            launch({"--prefs", (prefs.path() / "prefs.sqlite3").string(), "--seed", "7", "--autopilot",
                    "--size", "640x360", "--screenshot", (dir.path() / name).string(), "--at", "7"});
        ASSERT_EQ(l.code, 0) << l.err;
        pictures.push_back(load(dir.path() / name));
    }
    ASSERT_EQ(pictures[0].width, 640);
    EXPECT_GT(pictures[0].colours(), 40u);
    EXPECT_TRUE(pictures[0].rgb == pictures[1].rgb);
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

// A world in a real (hidden) window, stepped frame by frame.
class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        window::OpenFailure failure;
        std::string why;
        window::SurfaceOptions options;
        options.hidden = true;
        options.width = 640;
        options.height = 360;
        surface = window::Surface::open(options, failure, why);
        ASSERT_TRUE(surface) << why;
        app::register_scenes(world, {});
        world.load_now("Town");
        window::PlayOptions play;
        play.paced = false;
        play.fixed_step = 1.0 / 60;
        runner = std::make_unique<window::WindowRunner>(world, *surface, play);
    }
    horsecontroller& rider() { return *world.find_with_tag("Player")->get<horsecontroller>(); }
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

TEST_F(WindowPlay, AFullScreenAdvertHoldsTheGameBackUntilItsCloseButtonIsPressed) {
    for (int i = 0; i < 4 * 60; ++i) ASSERT_TRUE(runner->step());
    ASSERT_NE(GoogleAdMobController::Instance, nullptr);
    GoogleAdMobController::Instance->ShowInterstitialAd();
    ASSERT_TRUE(runner->step());
    ASSERT_TRUE(world.sdks().ads.showing());
    const int lane = rider().lane();
    auto drag = [&] {
        push_mouse(SDL_MOUSEBUTTONDOWN, 320, 200);
        push_mouse(SDL_MOUSEMOTION, 360, 203);
        push_mouse(SDL_MOUSEBUTTONUP, 360, 203);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner->step());
    };
    drag();
    EXPECT_EQ(rider().lane(), lane) << "the swipe went to the advert";
    // The close button, where the canvas lands on this 640 x 360 window.
    const render::ScreenRect x = render::CanvasLayout(640, 360).place({1440, 160, 100, 80});
    push_mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(x.x + x.width / 2),
               static_cast<int>(x.y + x.height / 2));
    push_mouse(SDL_MOUSEBUTTONUP, static_cast<int>(x.x + x.width / 2), static_cast<int>(x.y + x.height / 2));
    ASSERT_TRUE(runner->step());
    EXPECT_FALSE(world.sdks().ads.showing());
    // The game paused when the advert came, as it does when the window loses focus.
    ASSERT_TRUE(world.find("pausepanel"));
    world.find("resumebutton")->get<platform::Button>()->click();
    drag();
    EXPECT_EQ(rider().lane(), lane + 1);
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

}  // namespace

// Pop-ups opened, closed and opened again in quick succession, and the main menu left and come
// back to while its button column slides in: whatever the timing, the menu ends up usable, with
// its column at rest and every main button under the pointer where it shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "backends/headless/headlessrunner.h"
#include "backends/headless/scenario.h"
#include "backends/screen/widgets.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/ui.h"
#include "render/canvas.h"

namespace {

using platform::SceneObject;

constexpr float kWidth = 1280, kHeight = 720;

struct Menu {
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};

    SceneObject& named(const std::string& name) const {
        for (auto* o : world.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object named " + name);
    }
    float x(const std::string& name) const { return named(name).get<platform::RectTransform>()->position.x; }

    // Plays the scenario from the menu's start to `seconds`; `check` runs after the frame at `at`.
    void play(const std::string& scenario, double seconds, double at, const std::function<void()>& check) {
        world.set_screen(kWidth, kHeight);
        app::register_scenes(world, {});
        world.load_now("Menu");
        std::istringstream in(scenario);
        std::string why;
        auto commands = headless::parse_scenario(in, why);
        ASSERT_TRUE(commands) << why;
        headless::RunOptions options;
        options.seconds = seconds;
        options.commands = *commands;
        std::ostringstream out;
        std::int64_t frame = 0;
        headless::HeadlessRunner runner(world, options, out, {}, {}, [&] {
            if (frame++ == headless::frame_at(at, options.fps)) check();
        });
        runner.run();
        ASSERT_TRUE(runner.failure().what.empty()) << runner.failure().what;
    }

    // The main menu at rest: the panel and its column where they belong, nothing sliding, and
    // every button of the column pressable where it shows.
    void expect_usable(const std::string& what) const {
        EXPECT_EQ(x("MainMenuPanel"), 0) << what;
        EXPECT_EQ(x("MenuBtnPanel"), 0) << what;
        EXPECT_TRUE(world.tween_runner().running().empty()) << what;
        int buttons = 0;
        std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
            if (auto* b = o.get<platform::Button>()) {
                ++buttons;
                EXPECT_TRUE(o.active_in_hierarchy() && b->interactable) << what << ": " << o.name();
                const render::CanvasLayout layout(kWidth, kHeight);
                const render::ScreenRect r = layout.place(platform::clickable_area(*b));
                EXPECT_EQ(screen::widget_at(const_cast<engine::World&>(world), layout, r.x + r.width / 2,
                                            r.y + r.height / 2),
                          b)
                    << what << ": " << o.name();
            }
            for (auto* c : o.children()) visit(*c);
        };
        visit(named("MenuBtnPanel"));
        EXPECT_EQ(buttons, 11) << what;
    }
};

struct PopUp {
    const char* open;
    const char* close;
    const char* panel;
};
constexpr PopUp kExit{"exitbutton", "exitno", "ExitPanel"};
constexpr PopUp kDaily{"dailyrewardbutton", "dailyclose", "DailyRewardPanel"};
constexpr PopUp kSettings{"settingsbutton", "settingsclose", "SettingsPanel"};

std::string line(double at, const char* what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.3f click %s\n", at, what);
    return buffer;
}

// Open A, close it `shown` seconds later, open B `gap` seconds after that; B then stays open,
// and is closed at 2.6 s. The full-screen promotion card that comes at 2 s is closed at 4.1 s.
TEST(PopUpSlides, OpeningAgainWhileAPopUpClosesEndsWithAUsableMenu) {
    const struct {
        PopUp a, b;
    } pairs[] = {{kExit, kExit}, {kDaily, kDaily}, {kExit, kDaily}, {kSettings, kExit}};
    for (const auto& p : pairs)
        for (double shown : {0.05, 0.15, 0.5})
            for (double gap : {0.0, 0.1, 0.2, 0.3, 0.4}) {
                const std::string what = std::string(p.a.open) + " " + p.b.open + " shown " +
                                         std::to_string(shown) + " gap " + std::to_string(gap);
                const double open_b = 0.7 + shown + gap;
                Menu m;
                m.play(line(0.7, p.a.open) + line(0.7 + shown, p.a.close) + line(open_b, p.b.open) +
                           line(2.6, p.b.close) + line(4.1, "fullpromoclose"),
                       4.3, 2.5, [&] {
                           // B over the menu, the menu slid aside, A gone (unless A is B).
                           EXPECT_TRUE(m.named(p.b.panel).active_self()) << what;
                           EXPECT_EQ(m.x(p.b.panel), 0) << what;
                           EXPECT_EQ(m.x("MainMenuPanel"), -4 * kWidth) << what;
                           if (p.a.panel != p.b.panel) {
                               EXPECT_FALSE(m.named(p.a.panel).active_self()) << what;
                           }
                       });
                m.expect_usable(what);
                EXPECT_FALSE(m.named(p.a.panel).active_self()) << what;
                EXPECT_FALSE(m.named(p.b.panel).active_self()) << what;
            }
}

// The column slides in from 0.1 s to 0.6 s after the menu shows. A shop opened and left during
// that slide (or before it starts) switches the main menu off and on: the column still comes to rest.
TEST(PopUpSlides, TheButtonColumnComesToRestWhenTheMenuIsLeftAndComeBackToMidSlide) {
    const struct {
        const char* open;
        const char* back;
    } screens[] = {{"horseshopbutton", "horsebackbutton"}, {"upgradesbutton", "upgradebackbutton"}};
    for (const auto& s : screens)
        for (double open : {0.02, 0.3})
            for (double gap : {0.0, 0.05, 0.1, 0.2, 0.4}) {
                const std::string what = std::string(s.open) + " at " + std::to_string(open) +
                                         " back after " + std::to_string(gap);
                Menu m;
                m.play(line(open, s.open) + line(open + gap, s.back) + line(4.1, "fullpromoclose"), 4.3, 0,
                       [] {});
                m.expect_usable(what);
            }
}

}  // namespace

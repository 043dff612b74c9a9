// Where a press lands, as the window and the browser work it out: on whatever is drawn on top.
// Every shown button of every screen takes a tap on its middle, at a desktop's and a phone's size:
// no decoration drawn over a button keeps it from its presses.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.h"
#include "backends/screen/widgets.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/ui.h"
#include "render/canvas.h"

namespace {

using platform::SceneObject;

class Presses : public testing::TestWithParam<std::pair<float, float>> {
protected:
    void load(const char* scene) {
        world.set_screen(GetParam().first, GetParam().second);
        app::register_scenes(world, {});
        world.load_now(scene);
        frames(60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(world.frame(1.0 / 60));
    }
    SceneObject& named(std::string_view name) const {
        for (auto* o : world.objects())
            if (o->name() == name && o->active_in_hierarchy()) return *o;
        throw std::runtime_error("no shown object named " + std::string(name));
    }
    // As a scenario's `click` does: by name, without a pointer.
    void click(std::string_view name) {
        named(name).get<platform::Button>()->click();
        frames(40);  // every slide over
    }
    render::CanvasLayout layout() const { return {GetParam().first, GetParam().second}; }
    platform::Widget* at(float x, float y) { return screen::widget_at(world, layout(), x, y); }

    // Every button under `panel` that shows on the screen takes a tap on its middle.
    void every_button_presses(std::string_view screen, std::string_view panel) {
        int tapped = 0;
        std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
            if (!o.active_in_hierarchy()) return;
            if (auto* b = o.get<platform::Button>()) {
                render::ScreenRect r = layout().place(platform::clickable_area(*b));
                const float x = r.x + r.width / 2, y = r.y + r.height / 2;
                const bool shown = x >= 0 && x < layout().screen_width() && y >= 0 &&
                                   y < layout().screen_height() &&
                                   (!b->clipped || layout().place(b->clip).contains(x, y));
                // Or the button laid over the whole of it (a locked tile's lock is its buy button).
                tapped += shown;
                auto* hit = shown ? at(x, y) : b;
                if (hit != b) {
                    ASSERT_NE(hit, nullptr) << screen << ": " << o.name();
                    const platform::Rect over = platform::clickable_area(*hit),
                                         under = platform::clickable_area(*b);
                    EXPECT_TRUE(over.x <= under.x && over.y <= under.y &&
                                over.x + over.width >= under.x + under.width &&
                                over.y + over.height >= under.y + under.height)
                        << screen << ": " << o.name() << " under " << hit->object().name();
                }
            }
            for (auto* c : o.children()) visit(*c);
        };
        visit(named(panel));
        EXPECT_GT(tapped, 0) << screen;
    }

    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
};

TEST_P(Presses, EveryMenuScreensButtonsTakeATapOnTheirMiddle) {
    prefs.set_int("totalcoins", 100);  // too few for anything: the notices come up
    load("Menu");
    frames(200);  // the full-screen promotion card is up 2 s after the start, its close 2 s later
    every_button_presses("promotion card", "FullSizeAd");
    click("fullpromoclose");
    const struct {
        std::vector<const char*> clicks;  // from the main menu
        const char* panel;
        std::vector<const char*> back;  // to the main menu again
    } screens[] = {
        {{}, "MainMenuPanel", {}},
        {{"dailyrewardbutton"}, "DailyRewardPanel", {"dailyclose"}},
        {{"settingsbutton"}, "SettingsPanel", {"settingsclose"}},
        {{"exitbutton"}, "ExitPanel", {"exitno"}},
        {{"playbutton"}, "HorseSelectionPanel", {"horsebackbutton"}},
        {{"playbutton", "coat3", "BuyButton"}, "NotEnoughCoins", {"NotEnoughCoinsok", "horsebackbutton"}},
        {{"playbutton", "nextbutton"}, "SceneSelectionPanel", {"scenebackbutton", "horsebackbutton"}},
        {{"horseshopbutton"}, "horseselection", {"horsebackbutton"}},
        {{"horseshopbutton", "horselock3"}, "horsecoinend", {"horsecoinendok", "horsebackbutton"}},
        {{"bowshopbutton"}, "bowselction", {"bowbackbutton"}},
        {{"arrowshopbutton"}, "arrowselection", {"arrowbackbutton"}},
        {{"upgradesbutton"}, "UpgradePanel", {"upgradebackbutton"}},
        {{"upgradesbutton", "buymagnetbutton"}, "coinsendpanel", {"coinsendpanelok", "upgradebackbutton"}},
    };
    for (const auto& s : screens) {
        for (const char* c : s.clicks) click(c);
        every_button_presses(s.panel, s.panel);
        for (const char* c : s.back) click(c);
    }
}

TEST_P(Presses, EveryRunScreensButtonsTakeATapOnTheirMiddle) {
    load("Town");
    every_button_presses("countdown", "Canvas");
    frames(4 * 60);
    every_button_presses("ride", "gameplay");
    click("pausebutton");
    every_button_presses("pause", "pausepanel");
    click("quitbutton");
    every_button_presses("quit question", "pausepanel");
    click("quitno");
    click("resumebutton");
    frames(8 * 60);  // no one steers: the rider crashes
    every_button_presses("crash", "deathpanel");
    click("giveup");
    frames(6 * 60);
    every_button_presses("run over", "finaldeath");
}

INSTANTIATE_TEST_SUITE_P(Screens, Presses,
                         testing::Values(std::pair{1280.0f, 720.0f}, std::pair{844.0f, 390.0f}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.first)) + "x" +
                                    std::to_string(static_cast<int>(info.param.second));
                         });

}  // namespace

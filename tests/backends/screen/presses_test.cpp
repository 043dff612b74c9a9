// Every screen a player can open, at a desktop's, a phone's and a tablet's size: where a press
// lands, as the window and the browser work it out (on whatever is drawn on top, so no
// decoration over a button keeps it from its presses); every widget inside its panel and the
// screen; every control thumb-sized, with no two clickable areas overlapping.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.h"
#include "app/shownwidgets.h"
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
        world.set_safe_area(safe);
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

    // Shown widgets under `panel`: on the screen, inside their parent widget's rectangle, and
    // inside the backdrop of every group they are drawn on (a group whose first child is a
    // picture), unless marked to stand outside.
    void every_widget_inside(std::string_view screen, std::string_view panel) {
        auto inside = [](const render::ScreenRect& r, const render::ScreenRect& in) {
            constexpr float slack = 0.5f;  // rounding of the sums
            return r.x >= in.x - slack && r.y >= in.y - slack && r.x + r.width <= in.x + in.width + slack &&
                   r.y + r.height <= in.y + in.height + slack;
        };
        const std::vector<app::ShownWidget> shown = app::shown_widgets(world, &named(panel));
        auto rect_of = [&](const SceneObject* o) {
            auto it = std::ranges::find(shown, o, &app::ShownWidget::object);
            EXPECT_NE(it, shown.end()) << screen << ": " << o->name() << " holds a widget but is not shown";
            return it == shown.end() ? render::ScreenRect{} : it->rect;
        };
        const render::ScreenRect whole{0, 0, layout().screen_width(), layout().screen_height()};
        for (const app::ShownWidget& w : shown) {
            const std::string& name = w.object->name();
            EXPECT_TRUE(inside(w.rect, whole)) << screen << ": " << name << " leaves the screen";
            if (w.outside_parent || w.clipped) continue;
            if (w.parent) {
                EXPECT_TRUE(inside(w.rect, rect_of(w.parent)))
                    << screen << ": " << name << " outside " << w.parent->name();
            }
            if (w.backdrop) {
                EXPECT_TRUE(inside(w.rect, rect_of(w.backdrop)))
                    << screen << ": " << name << " off " << w.backdrop->name();
            }
        }
        EXPECT_FALSE(shown.empty()) << screen;
    }

    // The dump's rects: every control a player can press, where a finger meets it, at least 44
    // pixels each way, and no two of them overlapping (a press would have to guess).
    void every_control_thumb_sized(std::string_view screen) {
        engine::JsonWriter j;
        j.begin_object();
        app::write_game_sections(j, world, {});
        j.end_object();
        // What a finger can reach: a control wholly shown (not a card peeking in at a carousel's
        // edge) and not under a panel in front of it.
        nlohmann::json rects = nlohmann::json::array();
        const nlohmann::json dump = nlohmann::json::parse(j.str());
        for (const auto& r : dump.at("rects")) {
            const platform::Button* b = nullptr;
            for (auto* o : world.objects())
                if (o->id() == r["id"].get<std::uint32_t>()) b = o->get<platform::Button>();
            const render::ScreenRect area = layout().place(platform::clickable_area(*b));
            if (b->clipped &&
                (area.width > r["w"].get<float>() + 0.01f || area.height > r["h"].get<float>() + 0.01f))
                continue;
            const float cx = area.x + area.width / 2, cy = area.y + area.height / 2;
            const bool on_screen =
                cx >= 0 && cy >= 0 && cx < layout().screen_width() && cy < layout().screen_height();
            if (on_screen && at(cx, cy) == b) rects.push_back(r);
        }
        EXPECT_FALSE(rects.empty()) << screen;
        constexpr float kThumb = 44;
        const float right = layout().screen_width() - safe.right,
                    bottom = layout().screen_height() - safe.bottom;
        for (const auto& r : rects) {
            const float x = r["x"].get<float>(), y = r["y"].get<float>();
            EXPECT_TRUE(x >= safe.left - 0.5f && y >= safe.top - 0.5f &&
                        x + r["w"].get<float>() <= right + 0.5f && y + r["h"].get<float>() <= bottom + 0.5f)
                << screen << ": " << r["name"].get<std::string>() << " under the notch or the corners";
        }
        for (const auto& r : rects) {
            EXPECT_TRUE(r["w"].get<float>() >= kThumb - 0.01f && r["h"].get<float>() >= kThumb - 0.01f)
                << screen << ": " << r["name"].get<std::string>() << " is " << r["w"].get<float>() << " x "
                << r["h"].get<float>();
        }
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                const auto &p = rects[a], &q = rects[b];
                const float w = std::min(p["x"].get<float>() + p["w"].get<float>(),
                                         q["x"].get<float>() + q["w"].get<float>()) -
                                std::max(p["x"].get<float>(), q["x"].get<float>());
                const float h = std::min(p["y"].get<float>() + p["h"].get<float>(),
                                         q["y"].get<float>() + q["h"].get<float>()) -
                                std::max(p["y"].get<float>(), q["y"].get<float>());
                EXPECT_FALSE(w > 0.01f && h > 0.01f)
                    << screen << ": " << p["name"] << " overlaps " << q["name"];
            }
    }

    // Every screen of the menu, the main one first, `check` run on each with its panel's name.
    void every_menu_screen(const std::function<void(std::string_view, std::string_view)>& check) {
        frames(200);  // the full-screen promotion card is up 2 s after the start, its close 2 s later
        check("promotion card", "FullSizeAd");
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
            {{"leaderboardbutton"}, "gameservicesscreen", {"gameservicesclose"}},
            {{"playbutton"}, "HorseSelectionPanel", {"horsebackbutton"}},
            {{"playbutton", "coat3", "BuyButton"}, "NotEnoughCoins", {"NotEnoughCoinsok", "horsebackbutton"}},
            {{"playbutton", "nextbutton"}, "SceneSelectionPanel", {"scenebackbutton", "horsebackbutton"}},
            {{"horseshopbutton"}, "horseselection", {"horsebackbutton"}},
            {{"horseshopbutton", "horselock3"}, "horsecoinend", {"horsecoinendok", "horsebackbutton"}},
            {{"bowshopbutton"}, "bowselction", {"bowbackbutton"}},
            {{"arrowshopbutton"}, "arrowselection", {"arrowbackbutton"}},
            {{"upgradesbutton"}, "UpgradePanel", {"upgradebackbutton"}},
            {{"upgradesbutton", "buymagnetbutton"},
             "coinsendpanel",
             {"coinsendpanelok", "upgradebackbutton"}},
        };
        for (const auto& s : screens) {
            for (const char* c : s.clicks) click(c);
            check(s.panel, s.panel);
            for (const char* c : s.back) click(c);
        }
    }

    // Every screen of a run: the countdown, the ride, the pause panel and its question, the
    // crash's revive panel and the final panel.
    void every_run_screen(const std::function<void(std::string_view, std::string_view)>& check) {
        check("countdown", "Canvas");
        frames(4 * 60);
        check("ride", "gameplay");
        click("pausebutton");
        check("pause", "pausepanel");
        click("quitbutton");
        check("quit question", "pausepanel");
        click("quitno");
        click("resumebutton");
        frames(8 * 60);  // no one steers: the rider crashes
        check("crash", "deathpanel");
        click("giveup");
        frames(6 * 60);
        check("run over", "finaldeath");
    }

    platform::Insets safe;  // none unless a test gives the screen a notch
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
};

TEST_P(Presses, EveryMenuScreensButtonsTakeATapOnTheirMiddle) {
    prefs.set_int("totalcoins", 100);  // too few for anything: the notices come up
    load("Menu");
    every_menu_screen(
        [this](std::string_view screen, std::string_view panel) { every_button_presses(screen, panel); });
}

TEST_P(Presses, EveryRunScreensButtonsTakeATapOnTheirMiddle) {
    load("Town");
    every_run_screen(
        [this](std::string_view screen, std::string_view panel) { every_button_presses(screen, panel); });
}

TEST_P(Presses, EveryMenuScreenKeepsItsWidgetsInsideTheirPanelsAndTheScreen) {
    prefs.set_int("totalcoins", 100);
    load("Menu");
    every_menu_screen(
        [this](std::string_view screen, std::string_view panel) { every_widget_inside(screen, panel); });
}

TEST_P(Presses, EveryRunScreenKeepsItsWidgetsInsideTheirPanelsAndTheScreen) {
    load("Town");
    every_run_screen(
        [this](std::string_view screen, std::string_view panel) { every_widget_inside(screen, panel); });
}

TEST_P(Presses, EveryMenuControlIsThumbSizedAndNoTwoAreasOverlap) {
    prefs.set_int("totalcoins", 100);
    load("Menu");
    every_menu_screen(
        [this](std::string_view screen, std::string_view) { every_control_thumb_sized(screen); });
}

TEST_P(Presses, EveryRunControlIsThumbSizedAndNoTwoAreasOverlap) {
    load("Town");
    every_run_screen(
        [this](std::string_view screen, std::string_view) { every_control_thumb_sized(screen); });
}

// A phone's notch on the left or the right (in landscape either way round) and its home bar: the
// counters, corner buttons and panels move in, stay thumb-sized and stay whole on the screen.
TEST_P(Presses, OnANotchedScreenEveryMenuControlKeepsClearOfTheNotch) {
    const float notch = 47 * GetParam().first / 844;
    safe = {notch, 0, notch, 21 * GetParam().second / 390};
    prefs.set_int("totalcoins", 100);
    load("Menu");
    every_menu_screen([this](std::string_view screen, std::string_view panel) {
        every_control_thumb_sized(screen);
        every_widget_inside(screen, panel);
    });
}

TEST_P(Presses, OnANotchedScreenEveryRunControlKeepsClearOfTheNotch) {
    const float notch = 47 * GetParam().first / 844;
    safe = {notch, 0, notch, 21 * GetParam().second / 390};
    load("Town");
    every_run_screen([this](std::string_view screen, std::string_view panel) {
        every_control_thumb_sized(screen);
        every_widget_inside(screen, panel);
    });
}

// The paddock's two screens, the ride and its pause panel, each checked every way.
TEST_P(Presses, ThePaddocksScreensTakeTapsStayWholeAndAreThumbSized) {
    load("Paddock");
    for (const char* shown : {"gameplay", "pausepanel"}) {
        if (std::string_view(shown) == "pausepanel") click("pausebutton");
        every_button_presses(shown, shown);
        every_widget_inside(shown, shown);
        every_control_thumb_sized(shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Presses,
                         testing::Values(std::pair{1280.0f, 720.0f}, std::pair{844.0f, 390.0f},
                                         std::pair{1024.0f, 768.0f}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.first)) + "x" +
                                    std::to_string(static_cast<int>(info.param.second));
                         });

}  // namespace

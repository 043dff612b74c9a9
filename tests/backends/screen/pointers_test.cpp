// Fingers on the game's buttons, as the window and the browser hand them over: the first finger
// down works the buttons until it is lifted, and the others only swipe meanwhile.

#include "backends/screen/pointers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "app/game.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/ui.h"

namespace {

using Phase = screen::Pointers::Phase;

class FingersOnTheMenu : public testing::Test {
protected:
    void SetUp() override {
        world.set_screen(1280, 720);
        app::register_scenes(world, {});
        world.load_now("Menu");
        frames(260);  // the full-screen promotion card has come, and its close
        named("fullpromoclose").get<platform::Button>()->click();
        frames(40);
        pointers.resize(1280, 720);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(world.frame(1.0 / 60));
    }
    platform::SceneObject& named(std::string_view name) const {
        for (auto* o : world.objects())
            if (o->name() == name && o->active_in_hierarchy()) return *o;
        throw std::runtime_error("no shown object named " + std::string(name));
    }
    bool shown(std::string_view name) const {
        for (auto* o : world.objects())
            if (o->name() == name) return o->active_in_hierarchy();
        return false;
    }
    // A finger's whole tap on the middle of a shown button.
    void touch(std::int64_t finger, Phase phase, std::string_view button) {
        const render::ScreenRect r =
            pointers.layout().place(platform::clickable_area(*named(button).get<platform::Button>()));
        pointers.finger(finger, phase, r.x + r.width / 2, r.y + r.height / 2);
    }
    std::uint32_t id(std::string_view name) const { return named(name).id(); }

    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
    screen::Pointers pointers{world};
};

TEST_F(FingersOnTheMenu, TheFirstFingerDownWorksTheButtonsAndTheOthersOnlySwipe) {
    touch(5, Phase::Down, "settingsbutton");
    EXPECT_EQ(pointers.pointer().pressed, id("settingsbutton"));
    touch(9, Phase::Down, "dailyrewardbutton");
    touch(9, Phase::Up, "dailyrewardbutton");
    EXPECT_EQ(pointers.pointer().pressed, id("settingsbutton"));
    touch(5, Phase::Up, "settingsbutton");
    EXPECT_EQ(pointers.pointer().pressed, 0u);
    frames(40);
    EXPECT_TRUE(shown("SettingsPanel"));
    EXPECT_FALSE(shown("DailyRewardPanel"));

    // With the first finger lifted, the next one down works the buttons.
    touch(9, Phase::Down, "settingsclose");
    touch(9, Phase::Up, "settingsclose");
    frames(40);
    EXPECT_FALSE(shown("SettingsPanel"));
}

}  // namespace

// The tweener's promises: the ease-in-out-back curve, delays and durations on unscaled time,
// completions, slides that go with their object, and one slide at a time for each object.

#include "engine/tweener.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"

namespace {

TEST(EaseInOutBack, PullsBackAndOvershootsByTheStandardAmount) {
    // s = 1.70158 x 1.525: the curve dips about 10% below the start and as far beyond the end.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.25f, -0.0996818f}, {0.5f, 0.5f}, {0.75f, 1.0996818f}, {1.0f, 1.0f},
    };
    for (auto [t, v] : cases) EXPECT_NEAR(platform::ease_in_out_back(t), v, 1e-5) << t;
}

class TweenTest : public testing::Test {
protected:
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};
    platform::SceneObject* panel = nullptr;

    void SetUp() override {
        world.register_scene("s", [&](platform::Runtime& rt) { panel = &rt.scene().create("panel"); });
        world.load_now("s");
        world.frame(1.0 / 60);  // frame 0: the clock starts
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0 / 60);
    }
    float x() const { return panel->local_position().x; }
};

TEST_F(TweenTest, ASlideWaitsItsDelayThenLandsOnItsTargetAndCompletesOnce) {
    panel->set_local_position({100, 7, 0});
    int done = 0;
    world.clock().set_scale(0);  // slides run on unscaled time: a paused game still slides
    world.tweener().move_local_x(*panel, 500, 0.2f, 0.1f, [&] { ++done; });
    frames(6);  // the 0.1 s delay
    EXPECT_EQ(x(), 100);
    frames(6);  // half way: the curve's middle is the middle of the way
    EXPECT_NEAR(x(), 300, 1e-3);
    EXPECT_EQ(panel->local_position().y, 7);  // only x moves
    frames(5);
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(x(), 500);
    EXPECT_EQ(done, 1);
    frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(world.tween_runner().running().empty());
}

TEST_F(TweenTest, ACompletionMayStartTheNextSlide) {
    auto& tw = world.tweener();
    tw.move_local_x(*panel, -10, 0.1f, 0, [&] { tw.move_local_x(*panel, 0, 0.1f); });
    frames(6);
    EXPECT_EQ(x(), -10);
    ASSERT_EQ(world.tween_runner().running().size(), 1u);
    EXPECT_EQ(world.tween_runner().running()[0].to, 0);
    frames(6);
    EXPECT_EQ(x(), 0);
}

TEST_F(TweenTest, ASlideGoesWithItsObjectAndNeverCompletes) {
    bool done = false;
    world.tweener().move_local_x(*panel, 50, 0.2f, 0, [&] { done = true; });
    frames(3);
    world.destroy(*panel);
    frames(30);
    EXPECT_FALSE(done);
    EXPECT_TRUE(world.tween_runner().running().empty());
}

// Whether the old slide was still waiting out its delay or already moving, the new one takes
// over from where the element is, and the old one's completion never comes.
TEST_F(TweenTest, ANewSlideOfAnElementReplacesTheOneInFlightAndDropsItsCompletion) {
    for (int caught_after : {0, 3, 9}) {  // frames into the old slide: pending, pending, moving
        panel->set_local_position({0, 0, 0});
        bool old_done = false, new_done = false;
        auto& tw = world.tweener();
        tw.move_local_x(*panel, 1000, 0.2f, 0.1f, [&] { old_done = true; });
        frames(caught_after);
        const float caught = x();
        EXPECT_EQ(tw.target_x(*panel), 1000) << caught_after;
        tw.move_local_x(*panel, -50, 0.1f, 0, [&] { new_done = true; });
        EXPECT_EQ(tw.target_x(*panel), -50) << caught_after;
        ASSERT_EQ(world.tween_runner().running().size(), 1u) << caught_after;
        frames(1);
        EXPECT_NEAR(x(), caught, 0.1f * std::abs(caught + 50))
            << caught_after << ": from where it was caught";
        frames(30);
        EXPECT_EQ(x(), -50) << caught_after;
        EXPECT_TRUE(new_done) << caught_after;
        EXPECT_FALSE(old_done) << caught_after;
        EXPECT_FALSE(tw.target_x(*panel)) << caught_after;
    }
}

TEST_F(TweenTest, AStoppedSlideLeavesItsElementWhereItIsAndNeverCompletes) {
    bool done = false;
    auto& tw = world.tweener();
    tw.move_local_x(*panel, 300, 0.2f, 0, [&] { done = true; });
    frames(6);
    const float caught = x();
    tw.stop(*panel);
    frames(30);
    EXPECT_EQ(x(), caught);
    EXPECT_FALSE(done);
    EXPECT_TRUE(world.tween_runner().running().empty());
}

}  // namespace

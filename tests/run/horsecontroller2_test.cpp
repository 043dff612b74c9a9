// The paddock horse under game over, in a world of its own: "bound" refuses left swipes and
// jumps but not ducks, and a refused right swipe still turns the horse's head.

#include "run/horsecontroller2.h"

#include <gtest/gtest.h>

#include "actors/death.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "scenes/paddock.h"

namespace {

class BoundPaddock : public testing::Test {
protected:
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};
    horsecontroller2* horse = nullptr;
    platform::Animator* anim = nullptr;

    BoundPaddock() {
        world.register_scene("Paddock", [](platform::Runtime& rt) { scenes::build_paddock(rt); });
        world.load_now("Paddock");
        world.frame(1.0 / 60);
        auto* o = world.find_with_tag("Player");
        horse = o->get<horsecontroller2>();
        anim = o->get<platform::Animator>();
        death::bound = true;
    }
    ~BoundPaddock() override { death::bound = false; }

    void swipe(float dx, float dy) {
        world.input_state().queue_touch({0, platform::TouchPhase::Began, 900, 500});
        world.frame(1.0 / 60);
        world.input_state().queue_touch({0, platform::TouchPhase::Ended, 900 + dx, 500 + dy});
        world.frame(1.0 / 60);
    }
};

TEST_F(BoundPaddock, LeftAndJumpAreRefusedRightStillTurnsAndDucksGoOn) {
    swipe(-200, 0);  // left
    EXPECT_EQ(horse->lane(), 0);
    EXPECT_FALSE(anim->get_bool("turnl"));
    swipe(0, 200);  // up: a jump
    EXPECT_FALSE(anim->get_bool("jump"));
    swipe(200, 0);  // right: no step, but the turn flag
    EXPECT_EQ(horse->lane(), 0);
    EXPECT_TRUE(anim->get_bool("turnr"));
    for (int i = 0; i < 40; ++i) world.frame(1.0 / 60);
    swipe(0, -200);  // down: a duck, bound or not
    EXPECT_TRUE(anim->get_bool("down"));
    EXPECT_FALSE(anim->get_bool("running"));
}

}  // namespace

// Coins spin a fixed step per frame and fly to the rider while the magnet runs.

#include "actors/coinrotate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actorworld.h"
#include "support/paramname.h"

namespace {

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

class CoinTest : public actors_test::ActorWorld {
protected:
    CoinTest() { rider = &make("rider", {0, 0, 0}, "Player"); }
    SceneObject& coin(Vec3 at, Quat rotation = Quat::identity()) {
        SceneObject& c = make("coin", at, "coin");
        c.set_rotation(rotation);
        c.add<coinrotate>();
        return c;
    }
    SceneObject* rider = nullptr;
};

float degrees_between(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(dot(a.normalized(), b.normalized()), -1.0f, 1.0f)) * 180 /
           std::numbers::pi_v<float>;
}

class CoinSpin : public CoinTest, public testing::WithParamInterface<int> {};

TEST_P(CoinSpin, TurnsOneDegreeAFrameAboutItsOwnUpAxis) {
    const int fps = GetParam();
    dt = 1.0 / fps;
    // Tipped on its side: its own up axis is not the world's.
    SceneObject& c = coin({0, 0, 100}, Quat::euler(0, 0, 90));
    const Vec3 up = c.up(), forward = c.forward();
    run(1);  // fps frames
    EXPECT_NEAR(degrees_between(c.up(), up), 0, 1e-3);
    EXPECT_NEAR(degrees_between(c.forward(), forward), fps, 0.01);
    EXPECT_EQ(c.position(), (Vec3{0, 0, 100}));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CoinSpin, testing::Values(30, 60, 120),
                         testing_support::number_name<int>("fps_"));

TEST_F(CoinTest, MagnetPullsCoinsInsideThirtyFiveUnitsAtOneHundredPerSecond) {
    coinrotate::magnet = true;
    SceneObject& near = coin({0, 0, 34.9f});
    SceneObject& edge = coin({35, 0, 0});
    SceneObject& behind = coin({0, 0, -36});
    frames(2);  // first frame and one pull
    EXPECT_NEAR(near.position().z, 34.9f - 2 * 100.0f / 60, 1e-3);
    EXPECT_EQ(edge.position(), (Vec3{35, 0, 0}));
    EXPECT_EQ(behind.position(), (Vec3{0, 0, -36}));
    run(0.4);
    EXPECT_EQ(near.position(), rider->position()) << "it stops exactly on the rider";

    // The rider moving away keeps a pulled coin coming as long as it stays inside the radius.
    rider->set_position({0, 0, 20});
    frames(1);
    EXPECT_NEAR(near.position().z, 100.0f / 60, 1e-4);
}

TEST_F(CoinTest, CoinsWaitingWithoutTheMagnetAreWokenByItAndSpinOnThroughout) {
    SceneObject& c = coin({0, 0, 20});
    frames(30);
    EXPECT_EQ(c.position(), (Vec3{0, 0, 20}));
    coinrotate::magnet = true;
    frames(1);
    EXPECT_NEAR(c.position().z, 20 - 100.0f / 60, 1e-4);
    coinrotate::magnet = false;
    frames(29);
    EXPECT_NEAR(c.position().z, 20 - 100.0f / 60, 1e-4);
    // 60 frames since its first: turned 60 degrees whatever the magnet did meanwhile.
    EXPECT_NEAR(degrees_between(c.forward(), {0, 0, 1}), 60, 0.01);
}

TEST_F(CoinTest, WithoutTheMagnetCoinsOnlySpin) {
    SceneObject& c = coin({0, 0, 5});
    run(1);
    EXPECT_EQ(c.position(), (Vec3{0, 0, 5}));
    coinrotate::magnet = true;
    c.get<coinrotate>()->deactivemagnet();
    EXPECT_FALSE(coinrotate::magnet);
}

}  // namespace

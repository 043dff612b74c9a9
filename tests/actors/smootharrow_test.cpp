// Turning toward a series of target points, each until it is gone; never the last one.

#include "actors/smootharrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "actorworld.h"

namespace {

using platform::SceneObject;
using platform::Vec3;

// Measures in degrees how far a turner at the origin faces from an expected direction, after
// points have been placed around it and some of them destroyed. The fixture builds the list of
// points as children of one tagged parent, in the order in which they are to be aimed at, and the
// turner that looks for them. The tests then run frames, because both the turning and the removal
// of a destroyed point need them.
float degrees_between(Vec3 a, Vec3 b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    return std::acos(std::clamp(dot(a.normalized(), b.normalized()), -1.0f, 1.0f)) * 180 /
           std::numbers::pi_v<float>;
}

class SmoothArrowTest : public actors_test::ActorWorld {
protected:
    // A parent tagged "targets" with children east, west and south of the turner at the origin.
    SceneObject& targets(std::vector<Vec3> at, const char* tag = "targets") {
        // The name serves as the tag too, so a list made under another name is not found by the
        // tag \"targets\".
        SceneObject& parent = make(tag, {}, tag);
        for (Vec3 p : at) make("point", p, {}, &parent);
        return parent;
    }
    smootharrow& turner(bool smooth) {
        auto& s = make("turner").add<smootharrow>();
        s.smooth = smooth;
        return s;
    }
    Vec3 facing(const smootharrow& s) const { return s.object().forward(); }
};

TEST_F(SmoothArrowTest, AimsAtEachPointUntilItIsGoneButNeverAtTheLast) {
    SceneObject& list = targets({{10, 0, 0}, {-10, 0, 0}, {0, 0, -10}});
    auto& s = turner(false);
    frames(1);
    EXPECT_NEAR(degrees_between(facing(s), {1, 0, 0}), 0, 1e-3);
    world.destroy(*list.child(0));
    frames(2);  // gone at the end of the first, stepped past on the second
    EXPECT_NEAR(degrees_between(facing(s), {-1, 0, 0}), 0, 1e-3);
    // With the first point gone, child 0 is now the point at -x that the turner faces.
    world.destroy(*list.child(0));
    frames(10);
    EXPECT_NEAR(degrees_between(facing(s), {-1, 0, 0}), 0, 1e-3) << "the last point is never aimed at";
}

TEST_F(SmoothArrowTest, StepsOverAGoneFirstPointWithoutAimingAtTheLastOfTwo) {
    SceneObject& list = targets({{10, 0, 0}, {-10, 0, 0}});
    auto& s = turner(false);
    frames(1);
    world.destroy(*list.child(0));
    frames(10);
    // Only the last point is left, so the turner keeps facing where the first one stood.
    EXPECT_NEAR(degrees_between(facing(s), {1, 0, 0}), 0, 1e-3);
}

TEST_F(SmoothArrowTest, SmoothTurnMovesTheFractionFrameTimeTimesDamping) {
    targets({{10, 0, 0}, {-10, 0, 0}});
    auto& s = turner(true);
    frames(1);
    // A damping of 6 at 60 frames a second covers a tenth of the angle per frame: 9 of the 90
    // degrees in the first.
    EXPECT_NEAR(degrees_between(facing(s), {0, 0, 1}), 90 * 6.0 / 60, 0.01);
    // Each of the 120 frames leaves nine tenths of the angle, which brings 81 degrees far below
    // the tolerance.
    run(2);
    EXPECT_NEAR(degrees_between(facing(s), {1, 0, 0}), 0, 0.01);
}

TEST_F(SmoothArrowTest, OwnTargetListWinsOverTheTaggedOne) {
    targets({{10, 0, 0}, {-10, 0, 0}});
    // The second point is there only because the last of a list is never aimed at; the first lies
    // 45 degrees up, so the aim must tilt as well as turn.
    SceneObject& own = targets({{0, 10, 10}, {0, 0, 1}}, "own");
    auto& s = turner(false);
    s.mytargets = &own;
    frames(1);
    EXPECT_NEAR(degrees_between(facing(s), {0, 1, 1}), 0, 1e-3);
}

TEST_F(SmoothArrowTest, OnePointOrNoListNeverTurns) {
    auto& lonely = turner(false);
    frames(3);
    EXPECT_NEAR(degrees_between(facing(lonely), {0, 0, 1}), 0, 1e-6);
    targets({{10, 0, 0}});
    auto& single = turner(false);
    frames(3);
    EXPECT_NEAR(degrees_between(facing(single), {0, 0, 1}), 0, 1e-6);
}

}  // namespace

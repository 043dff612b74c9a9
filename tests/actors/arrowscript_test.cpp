// The bow releases arrows; an arrow flies along its tip at 150 units per second on a slowly
// drooping line and removes itself after 5 s.

#include "actors/arrowscript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "actors/archerbow.h"
#include "actorworld.h"
#include "support/paramname.h"

namespace {

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

// The tip of a flying arrow is its local down axis.
Vec3 tip(const SceneObject& arrow) {
    return arrow.rotation() * Vec3{0, -1, 0};
}

// Negating y makes a falling direction positive, and normalizing first lets a vector of any length
// be passed in.
float degrees_below_horizontal(Vec3 v) {
    return std::asin(-v.normalized().y) * 180 / std::numbers::pi_v<float>;
}

class ArrowTest : public actors_test::ActorWorld {
protected:
    ArrowTest() {
        // Stored tipped forward: its down axis points along the street (+z).
        arrow.build = [](SceneObject& a) {
            a.set_tag("arrow");
            a.add<arrowscript>();
        };
        arrow.rotation = Quat::euler(-90, 0, 0);
        dummy = &make("arrowdummy");
        dummy->set_active(false);
        spawn = &make("arrowinspos", {0, 2, 0});
        spawn->set_rotation(Quat::euler(20, 45, 30));  // must not matter
        bow = &make("bow").add<archerbow>();
        bow->arrowdummy = dummy;
        bow->arrowprefab = &arrow;
        bow->arrowinspos = spawn;
    }
    // Relies on a new clone being appended at the end of the world's object list. The bow must
    // hold a template here: without one nothing is appended and the last object already there
    // would be returned.
    SceneObject& release() {
        bow->instantiatearrow();
        return *world.objects().back();
    }

    platform::Template arrow{"flyingarrow", nullptr};
    SceneObject* dummy = nullptr;
    SceneObject* spawn = nullptr;
    archerbow* bow = nullptr;
};

TEST_F(ArrowTest, TemplateRotationPointsTheTipAlongTheStreet) {
    const Vec3 t = Quat::euler(-90, 0, 0) * Vec3{0, -1, 0};
    EXPECT_NEAR(t.x, 0, 1e-6);
    EXPECT_NEAR(t.y, 0, 1e-6);
    EXPECT_NEAR(t.z, 1, 1e-6);
}

TEST_F(ArrowTest, BowShowsAndHidesTheDrawnArrowAndReleasesWithTheTemplatesRotation) {
    bow->showarrow();
    EXPECT_TRUE(dummy->active_self());
    bow->hidearrow();
    EXPECT_FALSE(dummy->active_self());
    SceneObject& a = release();
    EXPECT_EQ(a.name(), "flyingarrow");
    EXPECT_EQ(a.position(), spawn->position());
    const Quat r = a.rotation(), want = arrow.rotation;
    // A quaternion and its negative stand for the same rotation, so the absolute value of their
    // dot product is compared with 1, not the components one by one.
    EXPECT_NEAR(std::abs(r.w * want.w + r.x * want.x + r.y * want.y + r.z * want.z), 1, 1e-6);
}

class ArrowFlight : public ArrowTest, public testing::WithParamInterface<int> {};

TEST_P(ArrowFlight, AfterOneSecondAbout150OnAbout4DownPointingAbout3DegreesDown) {
    const int fps = GetParam();
    dt = 1.0 / fps;
    frames(1);
    SceneObject& a = release();
    const Vec3 start = a.position();
    frames(1);  // its first frame flies the first step
    // One step is 150 units divided by the frame rate: 5 at 30 fps, 2.5 at 60 and 1.25 at 120.
    EXPECT_NEAR(distance(a.position(), start), 150 * dt, 1e-3);
    frames(fps - 1);
    const Vec3 p = a.position();
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.z - start.z, 150, 0.5);
    EXPECT_NEAR(start.y - p.y, 4, 0.2);
    // Twice the average slope, as for a tip that droops steadily from level: 4 down over 150 is
    // about 1.53 degrees on average, so about 3.06 at the end.
    EXPECT_NEAR(degrees_below_horizontal(tip(a)), 3.06, 0.1);
    EXPECT_NEAR(tip(a).x, 0, 1e-4) << "no sideways drift, no roll";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ArrowFlight, testing::Values(30, 60, 120),
                         testing_support::number_name<int>("fps_"));

TEST_F(ArrowTest, ArrowsFlyIndependentlyAndGoFiveSecondsAfterRelease) {
    frames(1);
    const auto first = release().id();
    run(1);
    SceneObject& second = release();
    const auto second_id = second.id();
    frames(1);
    // One frame of flight from z 0 is 150 / 60 = 2.5; the first arrow has flown 61 frames, hence
    // 152.5.
    EXPECT_NEAR(second.position().z, 2.5f, 1e-3);
    EXPECT_NEAR(world.find_by_id(first)->position().z, 152.5f, 0.5);
    // The first arrow is now 295 frames old, about 4.92 s. The next 9 frames take it to 5.07 s
    // while the second is only at 4.07 s, which shows that each arrow counts from its own release.
    run(3.9);
    EXPECT_TRUE(exists(first));
    run(0.15);
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(second_id));
    run(1);
    EXPECT_FALSE(exists(second_id));
}

TEST_F(ArrowTest, BowWithoutATemplateReleasesNothing) {
    bow->arrowprefab = nullptr;
    const auto count = world.objects().size();
    bow->instantiatearrow();
    EXPECT_EQ(world.objects().size(), count);
}

}  // namespace

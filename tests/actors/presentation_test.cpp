// The presentation scripts: the orbiting camera, the shake, the passing scenery, the horse looks,
// the clickable area and the world's bend, each on a live world.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "actors/camerarotation.h"
#include "actors/camerashake.h"
#include "actors/effectmotion.h"
#include "actors/envirnoment.h"
#include "actors/gameplayhorsecolor.h"
#include "actors/ragdollmaterialchanger.h"
#include "actors/setcollidersize.h"
#include "actors/worldcurver.h"
#include "actorworld.h"
#include "core/horselooks.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/paramname.h"

namespace {

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

// Puts each presentation script on an object in a live world, runs a set number of frames or
// seconds, and compares the object's transform, materials, area or render value with numbers
// worked out by hand. The frame length and the clock's scale are set by the tests that depend on
// them, which separates motion per frame from motion per second and shows what a pause stops.
// Stored choices go into the preferences before the first frame, because the look scripts read
// them once. Positions are compared within a tolerance, except where a thing must not have moved
// at all.
void expect_near(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class Presentation : public actors_test::ActorWorld {};

// The parameter is the frame rate: the orbit must reach the same places at 30 and at 60 frames a
// second.
class Orbit : public Presentation, public testing::WithParamInterface<int> {};

TEST_P(Orbit, CirclesTheTargetOnceIn18SecondsFacingItAllTheWay) {
    dt = 1.0 / GetParam();
    SceneObject& target = make("target", {5, 1, 20});
    // The camera starts 10 units along +x from the target and 3 above it; the circle keeps both
    // the radius and the height.
    SceneObject& cam = make("cam", {15, 4, 20});
    cam.set_rotation(Quat::look_rotation({-1, 0, 0}));  // looking at the target
    cam.add<camerarotation>().target = &target;

    // 4.5 of 18 seconds is 90 degrees, so the offset (10, 3, 0) becomes (0, 3, -10) and the camera
    // stands at (5, 4, 10).
    run(4.5);  // a quarter turn: +x swings round to -z
    expect_near(cam.position(), {5, 4, 10}, 0.01f);
    expect_near(cam.forward(), {0, 0, 1}, 0.01f);
    // 4.5 and 13.5 seconds make up the full 18, which closes the circle.
    run(13.5);
    expect_near(cam.position(), {15, 4, 20}, 0.01f);
    expect_near(cam.forward(), {-1, 0, 0}, 0.01f);

    world.clock().set_scale(0);  // paused: the orbit stands still
    run(1);
    expect_near(cam.position(), {15, 4, 20}, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Orbit, testing::Values(30, 60),
                         testing_support::number_name<int>("fps_"));

TEST_F(Presentation, AShakeOfAFifthOfASecondAddsTwelveSmallOffsetsThatStay) {
    SceneObject& cam = make("cam", {0, 7, -14});
    auto& shake = cam.add<camerashake>();
    shake.cam = &cam;
    // Switched off before its first frame, so the start position noted below is one without any
    // shake.
    shake.set_enabled(false);
    frames(1);

    std::vector<Vec3> at{cam.position()};
    shake.set_enabled(true);
    // Twelve frames at 60 a second are the fifth of a second.
    for (int i = 0; i < 12; ++i) {
        frames(1);
        at.push_back(cam.position());
    }
    shake.set_enabled(false);
    frames(5);

    int moved = 0;
    for (std::size_t i = 1; i < at.size(); ++i) {
        // The distance from the frame before, not from the start: the offsets add up, so the
        // camera may end further away than one step's limit.
        const float step = distance(at[i], at[i - 1]);
        EXPECT_LE(step, 0.1f + 1e-5f);
        moved += step > 0;
    }
    EXPECT_EQ(moved, 12);
    EXPECT_EQ(cam.position(), at.back());  // nothing moves it back
}

// One frame rate and clock scale with the distance expected per second, which is 5 units times the
// frame rate: 150 at 30 and 300 at 60. Scale 0 expects the same 300, since this motion goes by
// frames and a pause does not stop it.
struct SceneryCase {
    int fps;
    float scale;
    float per_second;
};

class Scenery : public Presentation, public testing::WithParamInterface<SceneryCase> {};

TEST_P(Scenery, SlidesFiveUnitsAFrameAlongItsOwnBackwardAxisAndNeverComesBack) {
    const auto c = GetParam();
    dt = 1.0 / c.fps;
    world.clock().set_scale(c.scale);
    // The parent stands away from the origin, and the slide is measured in local positions, so its
    // own place does not enter the result.
    SceneObject& parent = make("street", {0, 0, 100});
    SceneObject& birds = make("birds", {0, 40, 0}, {}, &parent);
    birds.set_local_rotation(Quat::euler(0, 90, 0));  // its backward axis is -x
    birds.add<envirnoment>();
    // The start is read after one frame, so only the two measured seconds count.
    frames(1);
    const Vec3 start = birds.local_position();
    run(2);
    // At 30 frames a second, 2 seconds are 60 frames of 5 units: 300 along -x, twice the 150 per
    // second.
    expect_near(birds.local_position(), start + Vec3{-2 * c.per_second, 0, 0}, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(FrameRatesAndPause, Scenery,
                         testing::Values(SceneryCase{30, 1, 150}, SceneryCase{60, 1, 300},
                                         SceneryCase{60, 0, 300}),
                         [](const testing::TestParamInfo<SceneryCase>& info) {
                             // GoogleTest allows no dots or minus signs in a test name, so numbers
                             // go through name_part.
                             return "fps_" + std::to_string(info.param.fps) + "_scale_" +
                                    testing_support::name_part(info.param.scale);
                         });

// Sets up both horses with their look scripts but runs no frame, so a test can still store its
// choices first. The ragdoll's body starts with no materials and the horse in play with two
// untextured ones, which shows whether a script fills an empty list, replaces the first entry or
// leaves things alone.
class Looks : public Presentation {
protected:
    Looks() {
        SceneObject& ragdoll = make("ragdollhorse");
        ragdoll_body = &ragdoll.add<platform::MeshRenderer>();
        auto& changer = ragdoll.add<ragdollmaterialchanger>();
        changer.horse = ragdoll_body;
        changer.horseimages = kShopHorseLooks;
        SceneObject& horse = make("horse");
        horse_body = &horse.add<platform::MeshRenderer>();
        horse_body->materials = {{"saddleleather", nullptr}, {"tack", nullptr}};
        auto& colour = horse.add<GamePlayHorseColor>();
        colour.horse = horse_body;
        colour.horsecolor = kArcherLooks;
    }
    platform::MeshRenderer* ragdoll_body = nullptr;
    platform::MeshRenderer* horse_body = nullptr;
};

TEST_F(Looks, TheRagdollFollowsTheShopAndTheHorseInPlayTheArcherSelection) {
    prefs.set_int("horseselected", 2);
    prefs.set_int("ARCHER", 0);
    frames(1);
    // The body had no materials, so the script must have put one there; the check stops the test
    // before the index below could miss.
    ASSERT_EQ(ragdoll_body->materials.size(), 1u);
    EXPECT_EQ(ragdoll_body->materials[0].main_texture, &kShopHorseLooks[2]);
    EXPECT_EQ(horse_body->materials[0].main_texture, kArcherLooks[0].main_texture);
    EXPECT_EQ(horse_body->materials[1].main_texture, nullptr);  // only the first material

    // Read once: a choice changed during the scene shows from the next scene.
    prefs.set_int("ARCHER", 5);
    frames(3);
    EXPECT_EQ(horse_body->materials[0].main_texture, kArcherLooks[0].main_texture);
}

TEST_F(Looks, EveryIndexTheSelectionScreensStoreHasALookOfItsOwn) {
    // Comparing each index with the lower ones only covers every pair once.
    for (std::size_t i = 0; i < kShopHorseLooks.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(kShopHorseLooks[i], kShopHorseLooks[j]) << i << " " << j;
    for (std::size_t i = 0; i < kArcherLooks.size(); ++i) {
        // The textures themselves are compared below, not their pointers, so a null one has to
        // stop the test here.
        ASSERT_NE(kArcherLooks[i].main_texture, nullptr) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(*kArcherLooks[i].main_texture, *kArcherLooks[j].main_texture) << i << " " << j;
    }
}

struct StoredIndex {
    const char* key;
    int value;
};

class OutOfRange : public Looks, public testing::WithParamInterface<StoredIndex> {};

TEST_P(OutOfRange, IsLoggedOnceAndLeavesThatHorseAsItWasBuilt) {
    prefs.set_int(GetParam().key, GetParam().value);
    // Two frames, so an error repeated on every frame would be counted twice.
    frames(2);
    // The horse whose index has no look keeps its own; the other follows its choice (absent: 0).
    const bool archer = std::string(GetParam().key) == "ARCHER";
    // With a bad archer index the material keeps the null texture it was built with, and with a
    // bad shop index the ragdoll's list stays empty. The horse whose key is not stored falls back
    // to look 0.
    EXPECT_EQ(horse_body->materials[0].main_texture, archer ? nullptr : kArcherLooks[0].main_texture);
    EXPECT_EQ(ragdoll_body->materials.empty(), !archer);
    int errors = 0;
    for (const auto& line : log.take_recent()) errors += line.error;
    EXPECT_EQ(errors, 1);
}

// Each key is tried above its range and below zero. The lowest int is written as a subtraction
// because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(SetupErrors, OutOfRange,
                         testing::Values(StoredIndex{"horseselected", 8}, StoredIndex{"horseselected", -1},
                                         StoredIndex{"ARCHER", kArcherEntryCount},
                                         StoredIndex{"ARCHER", -2147483647 - 1}),
                         [](const testing::TestParamInfo<StoredIndex>& info) {
                             return std::string(info.param.key) + "_" +
                                    testing_support::name_part(info.param.value);
                         });

TEST_F(Presentation, TheClickableAreaFollowsItsWidgetWhenEnabled) {
    SceneObject& o = make("pausebutton");
    auto& button = o.add<platform::Button>();
    button.rect = {40, 40, 120, 120};
    auto& area = o.add<platform::BoxCollider2D>();
    auto& fit = o.add<SetColliderSize>();
    frames(1);
    EXPECT_EQ(area.size.width, 120);
    EXPECT_EQ(area.size.height, 120);

    button.rect = {100, 200, 300, 80};
    frames(1);
    EXPECT_EQ(area.size.width, 120);  // only when enabled
    // Enabling does the fitting at once: no frame runs between this and the checks.
    fit.set_enabled(false);
    fit.set_enabled(true);
    EXPECT_EQ(area.size.width, 300);
    EXPECT_EQ(area.size.height, 80);

    // The offset moves the area from x 100 to 110, so with a width of 300 it ends at 410. A tap at
    // 400 hits, while one at 105 is inside the button's own rectangle but misses the area.
    area.offset_x = 10;
    const platform::Rect hit = platform::clickable_area(button);
    EXPECT_EQ(hit.x, 110);
    EXPECT_EQ(hit.y, 200);
    EXPECT_TRUE(platform::hits(hit, 400, 250));
    EXPECT_FALSE(platform::hits(hit, 105, 250));
}

TEST_F(Presentation, TheWorldCurverSetsTheBendEveryFrameWithinItsRange) {
    auto& curver = make("worldcurver").add<WorldCurver>();
    auto& render = world.render_state();
    frames(1);
    EXPECT_FLOAT_EQ(render.global_float("_CurveStrength"), 0.01f);
    render.set_global_float("_CurveStrength", 0.3f);  // anyone else's value lasts a frame
    frames(1);
    EXPECT_FLOAT_EQ(render.global_float("_CurveStrength"), 0.01f);
    // A value in range passes unchanged, one above it is cut to kMaxCurve, and a negative one
    // becomes 0.
    for (auto [asked, shown] : {std::pair{0.02f, 0.02f}, {1.0f, WorldCurver::kMaxCurve}, {-0.5f, 0.0f}}) {
        curver.curveStrength = asked;
        frames(1);
        EXPECT_FLOAT_EQ(render.global_float("_CurveStrength"), shown) << asked;
    }
}

TEST_F(Presentation, EffectsGrowInTurnAndRiseInGameTimeAndHoldStillInAPause) {
    SceneObject& sparkle = make("sparkle", {0, 2, 0});
    sparkle.set_local_scale({2, 2, 2});
    auto& fx = sparkle.add<effectmotion>();
    fx.grow = 0.5f;
    fx.spin = 90;
    fx.rise = 1;
    frames(1);  // comes alive small
    // One frame in, the scale is about a fifth of the object's own: 0.4 of 2.
    EXPECT_NEAR(sparkle.local_scale().x, 0.4f, 0.05f);
    // Longer than the half second of growth, so the scale is back at 2, while a rise of 1 a second
    // lifts y from 2 to 3.
    run(1);
    expect_near(sparkle.local_scale(), {2, 2, 2});
    EXPECT_NEAR(sparkle.position().y, 3, 0.05f);
    expect_near(sparkle.forward(), {1, 0, 0}, 0.05f);  // a quarter turn

    world.clock().set_scale(0);
    const Vec3 at = sparkle.position();
    run(1);
    EXPECT_EQ(sparkle.position(), at);

    SceneObject& blood = make("blood");
    // Only the growth is set here, so the script has no spin or rise to go on with and switches
    // itself off.
    auto& splash = blood.add<effectmotion>();
    splash.grow = 0.25f;
    // The clock still stands from the pause above; without this the splash would not grow.
    world.clock().set_scale(1);
    run(0.5);
    EXPECT_FALSE(splash.enabled());  // grown: nothing left to do
    expect_near(blood.local_scale(), {1, 1, 1});
}

}  // namespace

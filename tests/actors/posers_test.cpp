// The posers: the figures follow their animation controllers, the ragdoll takes the fallen horse's
// place, the coat covers every coat part, and the bowstring is drawn and released with the clip.

#include <gtest/gtest.h>

#include "actors/archerposer.h"
#include "actors/horseposer.h"
#include "actorworld.h"
#include "core/horselooks.h"
#include "scenes/townanimations.h"
#include "scenes/townfigures.h"

namespace {

using platform::SceneObject;
using platform::Vec3;

// Builds a horse and an archer under one saddle object, each with an animator and the poser that
// reads it, and checks what the posers make of the animators' state. A test sets animator
// parameters, lets the world run some frames, then looks at what is shown, worn and played, or at
// where the bowstring stands. The pointers filled in by the constructor are shared by the tests,
// and the effect of a changed parameter or material is read only after a frame has run.
class Posers : public actors_test::ActorWorld {
protected:
    Posers() {
        SceneObject& saddle = make("horsesadle");
        SceneObject& horse_obj = make("horse", {}, {}, &saddle);
        horse = &horse_obj.add<platform::Animator>(&scenes::horse_graph());
        poser = &horse_obj.add<horseposer>();
        poser->horse = horse;
        poser->live = scenes::build_horse(horse_obj, "horse");
        poser->ragdoll = scenes::build_horse(make("ragdollhorse", {}, {}, &horse_obj), "ragdoll");
        // Hidden by hand, so that a ragdoll seen later must have been shown by the poser.
        poser->ragdoll.pose->set_active(false);
        SceneObject& man_obj = make("man", {0, 2.2f, 0}, {}, &saddle);
        man = &man_obj.add<platform::Animator>(&scenes::archer_graph());
        SceneObject& bow = make("bow", {0.4f, 2.5f, 0.5f}, {}, &man_obj);
        SceneObject& dummy = make("arrowdummy", {}, {}, &bow);
        auto& archer = man_obj.add<archerposer>();
        archer.man = man;
        archer.horse = horse;
        archer.model = scenes::build_archer(man_obj, bow);
        archer.model.arrow = &dummy;
        // Points into the poser's own model, so the tests read the very parts that the poser
        // moves.
        model = &archer.model;
    }
    // The upper string's centre lies halfway between the bow's upper tip and the nock, so the nock
    // is twice the centre less the tip: a centre at -0.2 and a tip at 0.1 would put it at -0.5.
    float nock_z() const { return model->upperstring->local_position().z * 2 - model->upper_tip.z; }

    platform::Animator* horse = nullptr;
    platform::Animator* man = nullptr;
    horseposer* poser = nullptr;
    const ArcherModel* model = nullptr;
};

TEST_F(Posers, TheRagdollTakesTheFallenHorsesPlaceInItsOwnCoatUntilTheRevive) {
    // Two different looks, so a ragdoll that took over the live horse's coat would fail below.
    poser->live.body->materials = {{"coat", kArcherLooks[3].main_texture}};
    poser->ragdoll.body->materials = {{"coat", &kShopHorseLooks[6]}};
    horse->set_bool("start", true);
    frames(2);
    EXPECT_TRUE(poser->live.pose->active_in_hierarchy());
    EXPECT_FALSE(poser->ragdoll.pose->active_in_hierarchy());
    for (auto* part : poser->live.coat) EXPECT_EQ(part->materials, poser->live.body->materials);

    horse->set_bool("death", true);
    frames(2);
    EXPECT_FALSE(poser->live.pose->active_in_hierarchy());
    EXPECT_TRUE(poser->ragdoll.pose->active_in_hierarchy());
    for (auto* part : poser->ragdoll.coat) EXPECT_EQ(part->materials[0].main_texture, &kShopHorseLooks[6]);
    run(1);
    EXPECT_GT(poser->ragdoll.pose->up().x, 0.95f);  // on its side

    horse->set_bool("death", false);
    horse->set_bool("health", true);
    frames(2);
    EXPECT_TRUE(poser->live.pose->active_in_hierarchy());
    EXPECT_FALSE(poser->ragdoll.pose->active_in_hierarchy());
}

TEST_F(Posers, EveryNewCoatOfTheBodyReachesEveryCoatPart) {
    horse->set_bool("start", true);
    // The first look returns at the end, so a look that was worn before must be passed on again
    // too.
    for (const auto* look :
         {kArcherLooks[3].main_texture, &kShopHorseLooks[6], kArcherLooks[3].main_texture}) {
        poser->live.body->materials = {{"coat", look}};
        frames(1);
        for (auto* part : poser->live.coat) EXPECT_EQ(part->materials, poser->live.body->materials);
    }
    // An empty list is a change as well: the parts must not keep the last coat.
    poser->live.body->materials.clear();
    frames(1);
    for (auto* part : poser->live.coat) EXPECT_TRUE(part->materials.empty());
}

TEST_F(Posers, TheGallopPlaysAtTwiceTheHorseFloatWithinItsLimits) {
    horse->set_bool("start", true);
    // The pace is twice the float, held between 0.5 and 2: 0.8 gives 1.6, 0 is raised to 0.5, and
    // 3 would give 6 but stops at 2.
    for (auto [f, pace] : {std::pair{0.5f, 1.0f}, {0.8f, 1.6f}, {0.0f, 0.5f}, {3.0f, 2.0f}}) {
        horse->set_float("horse", f);
        frames(1);
        EXPECT_FLOAT_EQ(horse->speed(), pace) << f;
    }
    horse->set_bool("jump", true);  // other clips keep their own length
    frames(2);
    ASSERT_EQ(horse->current_state_name(), "jump");
    EXPECT_FLOAT_EQ(horse->speed(), 1);
}

TEST_F(Posers, TheStringIsDrawnFromTheArrowsShowingToItsReleaseThenSnapsHome) {
    man->set_bool("start", true);
    frames(2);
    const float rest = nock_z();
    man->set_bool("shoot", true);
    frames(1);
    ASSERT_EQ(man->current_state_name(), "idleHorseBowShoot");
    run(0.4);  // just before the release
    // Drawing pulls the nock toward -z, by more than 0.4 at this moment.
    EXPECT_LT(nock_z(), rest - 0.4f);
    EXPECT_NEAR(model->arrow->local_position().z, nock_z() + 0.6f, 1e-3f);  // the arrow rides the string
    run(0.1);                                                               // just after it
    EXPECT_NEAR(nock_z(), rest, 1e-3f);
}

}  // namespace

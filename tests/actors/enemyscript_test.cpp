// Enemies wake, swing and go as the rider comes and passes, and die to arrows; the timed spawner.

#include "actors/enemyscript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "actors/enemymanager.h"
#include "actorworld.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "support/paramname.h"

namespace {

using platform::SceneObject;
using platform::Vec3;

// The enemy as the street carries it: a solid box and an audio source on the root, a body with its
// own box and animation controller (asleep), a sword, the blood point and the reward picture.
class EnemyTest : public actors_test::ActorWorld {
protected:
    EnemyTest() {
        rider = &make("rider", {0, 0, 0}, "Player");
        // Runs for each clone, so each enemy gets its own body, sword, blood point and picture,
        // while the blood template and the sounds belong to the fixture and are shared. No Body is
        // added here: whatever hits an enemy has to bring its own.
        enemy.build = [this](SceneObject& root) {
            auto& scene = root.runtime().scene();
            box(root, {1.6f, 3, 1.6f}).center = {0, 1.5f, 0};
            root.add<platform::AudioSource>();
            SceneObject& body = scene.create("body", &root);
            box(body, {1.4f, 2.8f, 1.4f}).center = {0, 1.4f, 0};
            body.add<platform::Animator>();
            body.set_active(false);
            SceneObject& sword = scene.create("sword", &root);
            SceneObject& point = scene.create("bloodpoint", &root);
            point.set_local_position({0, 1.5f, 0});
            SceneObject& pic = scene.create("animpic", &root);
            pic.set_active(false);
            auto& e = root.add<enemyscript>();
            e.activatedistance = 1000;  // the enemy resets it
            e.child = &body;
            e.sword = &sword;
            e.blood = &blood;
            e.bloodpoint = &point;
            e.deathsounds = {&scream, &other_scream};
            e.animpic = &pic;
        };
    }
    SceneObject& spawn(Vec3 at) { return world.clone(enemy, at, platform::Quat::identity()); }
    // The child is found while it is inactive too, which the tests on sleeping enemies need.
    static SceneObject& body(SceneObject& e) { return *e.find_child("body"); }
    static bool attacking(SceneObject& e) { return body(e).get<platform::Animator>()->get_bool("attack"); }
    // A moving solid box put onto the enemy's body; its id, as a killing arrow is gone by then.
    std::uint32_t shoot_at(SceneObject& e, const std::string& tag = "arrow") {
        SceneObject& a = make(tag.empty() ? "stone" : tag, e.position() + Vec3{0, 40, 0}, tag);
        a.add<platform::Body>();
        box(a, {0.2f, 0.2f, 0.8f});
        frames(1);
        const auto id = a.id();
        a.set_position(e.position() + Vec3{0, 1.5f, 0});
        frames(1);
        return id;
    }

    SceneObject* rider = nullptr;
    platform::Template enemy{"enemy", nullptr};
    const platform::Template blood{"blood", nullptr};
    const platform::AudioClip scream{"scream"}, other_scream{"other"};
};

struct WakeCase {
    float distance;
    bool awake;
    const char* name;
};

class EnemyWake : public EnemyTest, public testing::WithParamInterface<WakeCase> {};

// The limit itself is outside: 300 sleeps and 299.9 wakes. No case swings, because the speed of 1
// set by the fixture gives an attack range of 10.5 and the nearest enemy is at 20.
TEST_P(EnemyWake, BodyShowsOnlyInsideThreeHundredUnits) {
    SceneObject& e = spawn({0, 0, GetParam().distance});
    frames(2);
    EXPECT_EQ(body(e).active_self(), GetParam().awake);
    EXPECT_FALSE(attacking(e));
}

INSTANTIATE_TEST_SUITE_P(Distances, EnemyWake,
                         testing::Values(WakeCase{500, false, "at_500_asleep"},
                                         WakeCase{300, false, "at_300_asleep"},
                                         WakeCase{299.9f, true, "at_299_9_awake"},
                                         WakeCase{20, true, "at_20_awake"}),
                         testing_support::field_name<WakeCase>);

struct AttackCase {
    float speed;
    float distance;
    bool attacks;
    const char* name;
};

class EnemyAttack : public EnemyTest, public testing::WithParamInterface<AttackCase> {};

// The range is 10.5 times the speed: 84 at speed 8 and 36.75 at 3.5, with the limit itself
// outside. At speed 0 the range is 0, so no distance is short enough. All the distances lie within
// 300, so the body is awake even where it waits.
TEST_P(EnemyAttack, SwingsWhileTheRiderIsCloserThanTenAndAHalfTimesTheSpeed) {
    horsecontroller::speed = GetParam().speed;
    SceneObject& e = spawn({0, 0, GetParam().distance});
    frames(2);
    EXPECT_EQ(attacking(e), GetParam().attacks);
    EXPECT_TRUE(body(e).active_self());
}

INSTANTIATE_TEST_SUITE_P(Ranges, EnemyAttack,
                         testing::Values(AttackCase{8, 84, false, "speed_8_at_84_waits"},
                                         AttackCase{8, 83.9f, true, "speed_8_at_83_9_swings"},
                                         AttackCase{3.5f, 36.75f, false, "speed_3_5_at_36_75_waits"},
                                         AttackCase{3.5f, 36.7f, true, "speed_3_5_at_36_7_swings"},
                                         AttackCase{0, 0.5f, false, "speed_0_never_swings"}),
                         testing_support::field_name<AttackCase>);

// Both enemies are inside the attack range of 21, so only the distance behind decides: exactly 10
// is not enough, 10.5 is. The passed enemy stays passed on each later frame, and its removal must
// still come 2 s after the first request, not be put off by later ones.
TEST_F(EnemyTest, PassedByMoreThanTenUnitsGoesTwoSecondsAfterTheFirstRequest) {
    horsecontroller::speed = 2;  // attack range 21
    SceneObject& close_behind = spawn({0, 0, -10});
    SceneObject& passed = spawn({3, 0, -10.5f});
    const auto close_id = close_behind.id(), passed_id = passed.id();
    frames(1);  // first frame: the request is made
    run(1.95);
    EXPECT_TRUE(exists(passed_id));
    run(0.1);
    EXPECT_FALSE(exists(passed_id));
    run(3);
    EXPECT_TRUE(exists(close_id));
}

// The enemy is far enough behind to go, but 10.5 is beyond 10.5 * 0.5 = 5.25, and removal is
// requested only inside the attack range.
TEST_F(EnemyTest, PassedButOutOfAttackRangeStays) {
    horsecontroller::speed = 0.5f;  // attack range 5.25
    const auto id = spawn({0, 0, -10.5f}).id();
    run(3);
    EXPECT_TRUE(exists(id));
}

TEST_F(EnemyTest, ArrowKillPaysTwentyOnceDropsTheBodyAndRemovesItFiveSecondsLater) {
    prefs.set_int("totalcoins", 100);
    SceneObject& e = spawn({6, 2, 50});
    const auto enemy_id = e.id();
    frames(1);
    world.audio_mixer().take_recent();
    const auto arrow_id = shoot_at(e);
    EXPECT_EQ(prefs.get_int("totalcoins"), 120);
    EXPECT_FALSE(exists(arrow_id)) << "the arrow goes at once";
    // The kill lowers the enemy by 1.5, from 2 to 0.5. The blood point was at 2 + 1.5 = 3.5, so
    // blood cloned after the drop would appear at 2 instead.
    EXPECT_EQ(e.position(), (Vec3{6, 0.5f, 50}));
    EXPECT_FALSE(e.find_child("sword")->active_self());
    EXPECT_TRUE(e.find_child("animpic")->active_self());
    EXPECT_TRUE(body(e).get<platform::Animator>()->get_bool("mar"));
    EXPECT_FALSE(e.get<platform::Collider>()->enabled());
    EXPECT_FALSE(body(e).get<platform::Collider>()->enabled());
    SceneObject* b = world.find("blood");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->position(), (Vec3{6, 3.5f, 50})) << "cloned where the blood point was before the drop";
    auto played = world.audio_mixer().take_recent();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].source, "enemy");
    EXPECT_EQ(played[0].clip, "scream");

    // The body lets a second arrow through: no pay, no sound, the arrow flies on.
    const auto second_id = shoot_at(e);
    EXPECT_EQ(prefs.get_int("totalcoins"), 120);
    EXPECT_TRUE(exists(second_id));
    EXPECT_TRUE(world.audio_mixer().take_recent().empty());

    // The second shot took two frames, so this reaches about 4.83 s after the kill and the next
    // 0.2 s passes the 5 s mark.
    run(4.8);
    EXPECT_TRUE(exists(enemy_id));
    run(0.2);
    EXPECT_FALSE(exists(enemy_id));
    EXPECT_NE(world.find("blood"), nullptr) << "the blood stays";
}

TEST_F(EnemyTest, OtherCollisionOnlyPlaysTheDeathSound) {
    SceneObject& e = spawn({0, 2, 50});
    frames(1);
    world.audio_mixer().take_recent();
    const auto stone_id = shoot_at(e, "");
    auto played = world.audio_mixer().take_recent();
    // The stone overlaps the root's box and the awake body's box together, yet the sound is played
    // once.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, "scream");
    EXPECT_TRUE(exists(stone_id));
    EXPECT_EQ(e.position(), (Vec3{0, 2, 50}));
    EXPECT_TRUE(e.get<platform::Collider>()->enabled());
    EXPECT_TRUE(e.find_child("sword")->active_self());
    EXPECT_EQ(prefs.get_int("totalcoins"), 0);
    // Longer than the 5 s after which a killed enemy is removed, so a removal wrongly started by
    // the stone would show.
    run(6);
    EXPECT_TRUE(exists(e.id()));
}

TEST_F(EnemyTest, NoDeathSoundsIsSilentNotACrash) {
    SceneObject& e = spawn({0, 0, 50});
    // Emptied before the enemy's first frame; the kill must still pay with no sound to choose
    // from.
    e.get<enemyscript>()->deathsounds.clear();
    frames(1);
    shoot_at(e);
    EXPECT_EQ(prefs.get_int("totalcoins"), 20);
    EXPECT_TRUE(world.audio_mixer().take_recent().empty());
}

TEST_F(EnemyTest, SpawnerClonesAtARandomPointEverySpawnTime) {
    SceneObject& a = make("pointa", {-6, 0, 100});
    SceneObject& b = make("pointb", {6, 0, 200});
    b.set_rotation(platform::Quat::euler(0, 180, 0));
    auto& m = make("spawner").add<enemymanager>();
    m.enemy = &enemy;
    m.spawnTime = 1.5f;
    m.spawnPoints = {&a, &b};
    // Matches by the template's name. The clones stand at z 100 or 200, ahead of the rider at 0,
    // so none is removed as passed and the count is that of all spawns.
    auto clones = [&] {
        std::vector<SceneObject*> out;
        for (auto* o : world.objects())
            if (o->name() == "enemy") out.push_back(o);
        return out;
    };
    frames(1);  // its first frame
    run(1.45);
    EXPECT_TRUE(clones().empty());
    run(0.1);
    EXPECT_EQ(clones().size(), 1u);
    run(30);
    const auto all = clones();
    // About 31.55 s have passed since the first frame, and 31.55 / 1.5 is just over 21.
    EXPECT_EQ(all.size(), 21u);
    std::set<float> seen;
    for (auto* c : all) {
        const bool at_a = c->position() == a.position();
        // Only this point is turned, so the angle shows that a clone takes the point's rotation as
        // well as its position.
        const bool at_b = c->position() == b.position() && c->rotation().euler_angles().y > 179;
        EXPECT_TRUE(at_a || at_b);
        seen.insert(c->position().z);
    }
    EXPECT_EQ(seen.size(), 2u) << "both points are used";
}

// With an empty list there is no point to choose, so the timer must pass without a clone and
// without an out-of-range pick.
TEST_F(EnemyTest, SpawnerWithoutPointsMakesNothing) {
    auto& m = make("spawner").add<enemymanager>();
    m.enemy = &enemy;
    run(10);
    for (auto* o : world.objects()) EXPECT_NE(o->name(), "enemy");
}

}  // namespace

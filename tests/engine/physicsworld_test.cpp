#include "engine/physicsworld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/behaviour.h"

namespace {

using engine::Aabb;
using engine::PhysicsWorld;
using platform::Body;
using platform::CharacterMover;
using platform::Collider;
using platform::SceneObject;
using platform::Vec3;

// Writes every enter it is told about as "self>other" (trigger) or "self*other" (collision).
class Recorder final : public platform::Behaviour {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}

protected:
    void on_trigger_enter(SceneObject& other) override {
        log_.push_back(object().name() + ">" + other.name());
    }
    void on_collision_enter(SceneObject& other) override {
        log_.push_back(object().name() + "*" + other.name());
    }

private:
    std::vector<std::string>& log_;
};

using Hits = std::vector<std::string>;

// A live world with helpers for boxes. Objects made here are alive at once, so a Body or a mover
// is attached before the collider: whether a collider moves is settled when it joins.
struct Rig {
    enum class Kind { Static, Body, Mover };

    SceneObject& make(const std::string& name, Vec3 pos, Vec3 size, Kind kind = Kind::Static,
                      bool trigger = false, SceneObject* parent = nullptr) {
        SceneObject& o = world.create(name, parent);
        o.set_position(pos);
        if (kind == Kind::Body) o.add<Body>();
        if (kind == Kind::Mover) o.add<CharacterMover>();
        auto& c = o.add<Collider>();
        c.size = size;
        c.trigger = trigger;
        o.add<Recorder>(hits);
        return o;
    }
    SceneObject& body(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, bool trigger = false) {
        return make(name, pos, size, Kind::Body, trigger);
    }
    SceneObject& solid(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1},
                       SceneObject* parent = nullptr) {
        return make(name, pos, size, Kind::Static, false, parent);
    }
    SceneObject& trigger(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1},
                         SceneObject* parent = nullptr) {
        return make(name, pos, size, Kind::Static, true, parent);
    }
    static Collider& collider(SceneObject& o) { return *o.get<Collider>(); }

    // Runs frames and returns what the scripts were told in them.
    Hits frames(int n = 1) {
        hits.clear();
        for (int i = 0; i < n; ++i) world.frame(1.0 / 60);
        return hits;
    }
    // Moves o by step per frame, n frames.
    Hits glide(SceneObject& o, Vec3 step, int n) {
        hits.clear();
        for (int i = 0; i < n; ++i) {
            o.set_position(o.position() + step);
            world.frame(1.0 / 60);
        }
        return hits;
    }
    std::vector<std::string> step_names() {
        out.clear();
        world.physics_world().step(out);
        std::vector<std::string> names;
        for (const auto& c : out)
            names.push_back(c.a->object().name() + (c.trigger ? ">" : "*") + c.b->object().name());
        return names;
    }

    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
    Hits hits;
    std::vector<PhysicsWorld::Contact> out;
};

// ---- boxes ----

TEST(PhysicsWorldBox, PositionPlusScaledCentreAndSizeUpTheParentChain) {
    Rig rig;
    SceneObject& root = rig.world.create("root");
    root.set_position({10, 0, 100});
    root.set_local_scale({2, 1, 1});
    SceneObject& mid = rig.world.create("mid", &root);
    mid.set_local_position({1, 0, 0});  // world x 12
    mid.set_local_scale({1, 3, -1});
    Collider& c = mid.add<Collider>();
    c.center = {0.5f, 1, 2};
    c.size = {1, 2, 4};

    const Aabb b = engine::world_box(c);
    // Scale (2, 3, -1): centre (12 + 1, 3, 100 - 2), half extents (1, 3, 2).
    EXPECT_FLOAT_EQ(b.min.x, 12);
    EXPECT_FLOAT_EQ(b.max.x, 14);
    EXPECT_FLOAT_EQ(b.min.y, 0);
    EXPECT_FLOAT_EQ(b.max.y, 6);
    EXPECT_FLOAT_EQ(b.min.z, 96);
    EXPECT_FLOAT_EQ(b.max.z, 100);
}

// ---- contact starts ----

TEST(PhysicsContacts, TriggerEnterOnceWhileOverlappingAndAgainAfterLeaving) {
    Rig rig;
    rig.trigger("coin", {0, 0, 10});
    SceneObject& rider = rig.body("rider", {0, 0, 0});

    const Hits in = {"rider>coin", "coin>rider"};
    EXPECT_EQ(rig.glide(rider, {0, 0, 0.5f}, 20), in);  // reaches the coin at z 9.5
    EXPECT_EQ(rig.frames(10), Hits{}) << "standing inside is not a new contact";
    EXPECT_EQ(rig.glide(rider, {0, 0, 0.5f}, 10), Hits{});  // leaves past z 11
    EXPECT_EQ(rig.glide(rider, {0, 0, -0.5f}, 10), in) << "riding back through is a new contact";
}

TEST(PhysicsContacts, TwoSolidsMakeACollisionAndATriggerOnEitherSideATriggerEnter) {
    const struct {
        bool mover_trigger, other_trigger;
        const char* expected;
    } cases[] = {
        {false, false, "a*b"},
        {true, false, "a>b"},
        {false, true, "a>b"},
        {true, true, "a>b"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.make("b", {0, 0, 0}, {1, 1, 1}, Rig::Kind::Static, c.other_trigger);
        rig.body("a", {0, 0, 0.5f}, {1, 1, 1}, c.mover_trigger);
        EXPECT_EQ(rig.step_names(), std::vector<std::string>{c.expected});
    }
}

TEST(PhysicsContacts, OnlyLayersThatMeetTouch) {
    struct Case {
        platform::Layer mover, other;
        std::vector<std::pair<platform::Layer, platform::Layer>> apart;  // set_layers_meet(.., false)
        bool touch;
    };
    // Every layer meets every layer by default.
    const Case cases[] = {
        {0, 0, {}, true},        {3, 7, {}, true},        {3, 7, {{7, 3}}, false},
        {3, 7, {{3, 7}}, false}, {5, 5, {{5, 5}}, false}, {3, 7, {{3, 8}, {2, 7}}, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        for (auto [a, b] : c.apart) rig.world.physics().set_layers_meet(a, b, false);
        Rig::collider(rig.trigger("coin", {0, 0, 0})).layer = c.other;
        Rig::collider(rig.body("rider", {0, 0, 0})).layer = c.mover;
        EXPECT_EQ(rig.frames().size(), c.touch ? 2u : 0u) << int(c.mover) << " meets " << int(c.other);
    }
    Rig rig;
    rig.world.physics().set_layers_meet(1, 2, false);
    EXPECT_FALSE(rig.world.physics().layers_meet(2, 1));
    rig.world.physics().set_layers_meet(2, 1, true);
    EXPECT_TRUE(rig.world.physics().layers_meet(1, 2));
}

TEST(PhysicsContacts, StaticsNeverTouchEachOtherNorCollidersOfTheSameObject) {
    Rig rig;
    rig.solid("wall", {0, 0, 0});
    rig.trigger("coin", {0, 0, 0});
    SceneObject& rider = rig.body("rider", {50, 0, 0});
    rider.add<Collider>().trigger = true;  // a second box on the rider, over the first
    EXPECT_EQ(rig.frames(3), Hits{});
}

TEST(PhysicsContacts, AColliderLeavesWhenDisabledOrItsObjectInactiveAndTouchesAgainOnReturn) {
    Rig rig;
    SceneObject& gate = rig.world.create("gate");
    SceneObject& coin = rig.trigger("coin", {0, 0, 0}, {1, 1, 1}, &gate);
    SceneObject& rider = rig.body("rider", {0, 0, 0.2f});
    const Hits in = {"rider>coin", "coin>rider"};
    EXPECT_EQ(rig.frames(), in);
    EXPECT_EQ(rig.world.physics_world().collider_count(), 2u);

    Rig::collider(coin).set_enabled(false);
    EXPECT_EQ(rig.world.physics_world().collider_count(), 1u);
    EXPECT_EQ(rig.frames(2), Hits{});
    Rig::collider(coin).set_enabled(true);
    EXPECT_EQ(rig.frames(2), in);

    gate.set_active(false);  // the coin goes with its parent
    EXPECT_EQ(rig.world.physics_world().collider_count(), 1u);
    EXPECT_EQ(rig.frames(2), Hits{});
    Rig::collider(coin).set_enabled(false);
    gate.set_active(true);
    EXPECT_EQ(rig.world.physics_world().collider_count(), 1u) << "a disabled collider stays out";
    Rig::collider(coin).set_enabled(true);
    EXPECT_EQ(rig.frames(), in);

    Rig::collider(rider).set_enabled(false);  // the moving side leaving ends it too
    EXPECT_EQ(rig.frames(), Hits{});
    Rig::collider(rider).set_enabled(true);
    EXPECT_EQ(rig.frames(), in);

    rig.world.destroy(coin);
    EXPECT_EQ(rig.frames(2), Hits{});
    EXPECT_EQ(rig.world.physics_world().collider_count(), 1u);
}

TEST(PhysicsContacts, AColliderAddedToALiveObjectUsesTheSizeSetAfterAdding) {
    Rig rig;
    SceneObject& pad = rig.world.create("pad");
    pad.set_position({0, 0, 10});
    pad.add<Recorder>(rig.hits);
    pad.add<Collider>().size = {1, 1, 30};  // reaches down to z -5
    rig.body("rider", {0, 0, 0});
    EXPECT_EQ(rig.frames(), (Hits{"rider*pad", "pad*rider"}));
}

// ---- moving colliders ----

TEST(PhysicsSweep, AFastBoxHitsWhatLiesBetweenTwoStepsButOnlyAlongItsPath) {
    struct Case {
        const char* what;
        Vec3 start, step;
        Vec3 target;
        bool hit;
    };
    // A 0.2-unit arrow at 2.5 units per frame; the 1-unit target is never overlapped at a frame.
    const Case cases[] = {
        {"straight through", {0, 0, 0.3f}, {0, 0, 2.5f}, {0, 0, 9}, true},
        {"straight back through", {0, 0, 20.3f}, {0, 0, -2.5f}, {0, 0, 9}, true},
        {"diagonal through", {0, 0, 0.3f}, {2.5f, 0, 2.5f}, {9, 0, 9}, true},
        {"diagonal past a corner", {0, 0, 0}, {2.5f, 0, 2.5f}, {2.3f, 0, 0.4f}, false},
        {"passing beside", {0, 0, 0.3f}, {0, 0, 2.5f}, {0.65f, 0, 9}, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.solid("enemy", c.target);
        SceneObject& arrow = rig.body("arrow", c.start, {0.2f, 0.2f, 0.2f});
        rig.frames();
        const Hits hits = rig.glide(arrow, c.step, 8);
        EXPECT_EQ(hits, c.hit ? (Hits{"arrow*enemy", "enemy*arrow"}) : Hits{}) << c.what;
    }
}

TEST(PhysicsSweep, APlacedOrReturningBoxDoesNotHitWhatLiesOnTheWay) {
    Rig rig;
    rig.solid("wall", {0, 0, 10}, {20, 20, 1});
    SceneObject& arrow = rig.body("arrow", {0, 0, 0});
    rig.frames();

    arrow.set_position({0, 0, 800});  // a recycled segment's enemy, placed ahead
    EXPECT_EQ(rig.frames(), Hits{});

    arrow.set_active(false);  // a pooled arrow: taken back, then fired again
    arrow.set_position({0, 0, 0});
    arrow.set_active(true);
    EXPECT_EQ(rig.frames(), Hits{});
}

TEST(PhysicsSweep, MoversTravellingTogetherDoNotTouchButMoversMeetingReportOnce) {
    Rig rig;
    SceneObject& first = rig.body("first", {0, 0, 0});
    SceneObject& second = rig.body("second", {0, 0, 1.5f});
    rig.frames();
    for (int i = 0; i < 5; ++i) {
        first.set_position(first.position() + Vec3{0, 0, 2});
        second.set_position(second.position() + Vec3{0, 0, 2});
        EXPECT_EQ(rig.frames(), Hits{});
    }
    // Head-on: each moves 1.2 a frame toward the other, from 3.5 apart; no frame sees an overlap.
    second.set_position(first.position() + Vec3{0, 0, 3.5f});
    rig.frames();
    rig.hits.clear();
    first.set_position(first.position() + Vec3{0, 0, 1.2f});
    second.set_position(second.position() + Vec3{0, 0, -1.2f});
    rig.world.frame(1.0 / 60);
    first.set_position(first.position() + Vec3{0, 0, 1.2f});
    second.set_position(second.position() + Vec3{0, 0, -1.2f});
    rig.world.frame(1.0 / 60);
    EXPECT_EQ(rig.hits, (Hits{"first*second", "second*first"}));
}

TEST(PhysicsContacts, StaticCollidersFollowTheirParentFarAwayAndBack) {
    Rig rig;
    SceneObject& segment = rig.world.create("segment");
    for (int i = 0; i < 100; ++i)
        rig.trigger("coin" + std::to_string(i), {float(i % 10) - 4.5f, 0, float(i / 10 * 20)}, {1, 1, 1},
                    &segment);
    rig.trigger("left behind", {0, 0, 800});
    rig.body("rider", {0.5f, 0, 800}, {30, 2, 50});
    rig.frames();
    EXPECT_EQ(rig.step_names(), std::vector<std::string>{}) << "touching since it joined";

    // Moved 800 ahead: the coins within 25 of z 800 come to the rider, in the order they joined.
    segment.set_position({0, 0, 800});
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i)
        if (i / 10 * 20 < 25) expected.push_back("rider>coin" + std::to_string(i));
    EXPECT_EQ(rig.step_names(), expected);

    segment.set_position({0, 0, 0});
    EXPECT_EQ(rig.step_names(), std::vector<std::string>{});
    segment.set_position({0, 0, 800});
    EXPECT_EQ(rig.step_names(), expected) << "back again is a new contact";
}

TEST(PhysicsContacts, ABoxFollowsTheParentItWasMovedToAndNotTheOneItLeft) {
    Rig rig;
    SceneObject& first = rig.world.create("first");
    SceneObject& second = rig.world.create("second");
    second.set_position({0, 0, 500});
    SceneObject& gem = rig.trigger("gem", {0, 0, 0}, {1, 1, 1}, &first);
    rig.body("rider", {0, 0, 800}, {4, 4, 4});
    rig.frames();
    gem.set_parent(&second);  // keeps its place, 500 behind its new parent
    first.set_position({0, 0, 800});
    EXPECT_EQ(rig.step_names(), std::vector<std::string>{}) << "moved with the parent it left";
    second.set_position({0, 0, 1300});
    EXPECT_EQ(rig.step_names(), std::vector<std::string>{"rider>gem"});
    rig.world.destroy(gem);
    rig.frames();
    second.set_position({0, 0, 0});  // nothing left under it to tell the physics world about
    EXPECT_EQ(rig.step_names(), std::vector<std::string>{});
}

TEST(PhysicsContacts, OrderIsByTheMoversJoinOrderThenTheOthersAndAPairOfMoversIsReportedOnce) {
    auto run = [] {
        Rig rig;
        rig.trigger("s1", {15, 0, -15});
        rig.make("big", {0, 0, 0}, {40, 2, 40}, Rig::Kind::Body, true);
        rig.trigger("s2", {-15, 0, 15});
        rig.solid("ground", {0, -1, 500}, {10, 1.5f, 2000});
        rig.body("small", {0, 0, 0});
        rig.trigger("s3", {0, 0, 0});
        rig.trigger("s4", {15, 0, 15});
        return rig.step_names();
    };
    const std::vector<std::string> expected = {
        "big>s1", "big>s2", "big>ground", "big>small", "big>s3", "big>s4", "small*ground", "small>s3",
    };
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(run(), expected);
}

// ---- the character mover ----

struct MoverRig : Rig {
    MoverRig() {
        // A rider 1 wide and 2 tall standing with its feet at its origin.
        SceneObject& o = world.create("rider");
        o.set_position({0, 0.5f, 0});
        o.add<CharacterMover>();
        auto& c = o.add<Collider>();
        c.center = {0, 1, 0};
        c.size = {1, 2, 1};
        rider = &o;
        mover = o.get<CharacterMover>();
    }
    SceneObject* rider;
    CharacterMover* mover;
};

TEST(CharacterMoverMove, StandsOnTheGroundAcrossASeamAndFallsOffItsEnd) {
    MoverRig rig;
    rig.solid("ground a", {0, -0.5f, 50}, {10, 1, 100});
    rig.solid("ground b", {0, -0.5f, 125}, {10, 1, 50});  // abuts the first at z 100
    rig.rider->set_position({0, 0.5f, 95});

    rig.mover->move({0, -0.2f, 0});
    EXPECT_FALSE(rig.mover->grounded());
    EXPECT_FLOAT_EQ(rig.rider->position().y, 0.3f);
    rig.mover->move({0, -0.2f, 0});
    rig.mover->move({0, -0.2f, 0});
    EXPECT_TRUE(rig.mover->grounded()) << "landed";
    EXPECT_NEAR(rig.rider->position().y, 0, 0.01f);

    while (rig.rider->position().z < 150.4f) {
        rig.mover->move({0, -0.2f, 0.5f});
        ASSERT_TRUE(rig.mover->grounded()) << "at z " << rig.rider->position().z;
        ASSERT_NEAR(rig.rider->position().y, 0, 0.01f);
    }
    rig.mover->move({0, -0.2f, 0.5f});  // the box leaves the end at z 150.5
    rig.mover->move({0, -0.2f, 0.5f});
    EXPECT_FALSE(rig.mover->grounded());
    EXPECT_LT(rig.rider->position().y, -0.1f);
}

TEST(CharacterMoverMove, BeforeItsFirstMoveItIsGroundedOnlyWhereItStandsOnSomething) {
    MoverRig rig;
    rig.solid("ground", {0, -0.5f, 0}, {10, 1, 10});
    EXPECT_FALSE(rig.mover->grounded()) << "placed half a unit above the ground";
    rig.rider->set_position({0, 0, 0});
    EXPECT_TRUE(rig.mover->grounded()) << "placed on the ground";
    rig.mover->move({0, 0, 1});
    EXPECT_FALSE(rig.mover->grounded()) << "once it moves, only its moves tell";
}

TEST(CharacterMoverMove, SlidesAlongAWallAndNeverPassesIt) {
    struct Case {
        const char* what;
        Vec3 start, wall, wall_size, push;
        int blocked_axis;  // 0 x, 2 z
        float stop;        // where the box's leading side stops
    };
    const Case cases[] = {
        {"wall on the right", {0, 0.5f, 0}, {2.5f, 1, 50}, {1, 4, 100}, {0.3f, 0, 1}, 0, 2},
        {"wall ahead, far along the street",
         {0, 0.5f, 19990},
         {0, 1, 20000.5f},
         {100, 4, 1},
         {0.25f, 0, 0.7f},
         2,
         20000},
        {"small wall ahead, each step longer than a grid cell",
         {0, 0.5f, 0},
         {0, 1, 30.5f},
         {4, 4, 1},
         {0, 0, 20},
         2,
         30},
    };
    for (const auto& c : cases) {
        MoverRig rig;
        rig.solid("wall", c.wall, c.wall_size);
        rig.rider->set_position(c.start);
        for (int i = 0; i < 40; ++i) {
            rig.mover->move(c.push);
            const Vec3 p = rig.rider->position();
            const float lead = (c.blocked_axis == 0 ? p.x : p.z) + 0.5f;
            ASSERT_LE(lead, c.stop + 0.005f) << c.what << " after " << i + 1 << " moves";
        }
        const Vec3 p = rig.rider->position();
        EXPECT_NEAR((c.blocked_axis == 0 ? p.x : p.z) + 0.5f, c.stop, 0.01f) << c.what;
        const Vec3 travelled = p - c.start;
        EXPECT_NEAR(c.blocked_axis == 0 ? travelled.z : travelled.x,
                    40 * (c.blocked_axis == 0 ? c.push.z : c.push.x), 0.01f)
            << c.what << ": the other axis slides on";
    }
}

TEST(CharacterMoverMove, OnlySolidsOfOtherObjectsOnLayersThatMeetBlock) {
    struct Case {
        const char* what;
        bool trigger;
        platform::Layer layer;
        bool own;
        bool blocks;
    };
    const Case cases[] = {
        {"solid", false, 0, false, true},
        {"trigger", true, 0, false, false},
        {"layer apart", false, 4, false, false},
        {"own second collider", false, 0, true, false},
    };
    for (const auto& c : cases) {
        MoverRig rig;
        rig.world.physics().set_layers_meet(0, 4, false);
        Collider* box;
        if (c.own) {
            box = &rig.rider->add<Collider>();
            box->center = {0, -1, 0};
        } else {
            box = &Rig::collider(rig.make("floor", {0, -1, 0}, {1, 1, 1}, Rig::Kind::Static, c.trigger));
        }
        box->layer = c.layer;
        rig.mover->move({0, -2, 0});  // the feet at y 0.5 would pass the floor's top at -0.5
        EXPECT_EQ(rig.mover->grounded(), c.blocks) << c.what;
        EXPECT_NEAR(rig.rider->position().y, c.blocks ? -0.5f : -1.5f, 0.01f) << c.what;
    }
}

TEST(CharacterMoverMove, AMoveUpStoppedByACeilingIsNotGrounded) {
    MoverRig rig;
    rig.solid("ceiling", {0, 3.5f, 0}, {4, 1, 4});  // its underside at y 3, the head at 2.5
    rig.mover->move({0, 1, 0});
    EXPECT_FALSE(rig.mover->grounded());
    EXPECT_NEAR(rig.rider->position().y, 1, 0.01f);
}

TEST(CharacterMoverMove, ABoxItWasPlacedInsideDoesNotHoldIt) {
    MoverRig rig;
    rig.solid("crate", {0.5f, 1.5f, 0});  // overlaps the rider's right half
    rig.mover->move({2, 0, 0});
    EXPECT_NEAR(rig.rider->position().x, 2, 1e-4f);
    rig.rider->set_position({0, 0.5f, 0});
    rig.mover->move({-2, 0, 0});
    EXPECT_NEAR(rig.rider->position().x, -2, 1e-4f);
}

TEST(CharacterMoverMove, WithoutAColliderMovesFreely) {
    Rig rig;
    rig.solid("ground", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& o = rig.world.create("ghost");
    auto& mover = o.add<CharacterMover>();
    mover.move({1, -3, 2});
    EXPECT_EQ(o.position(), (Vec3{1, -3, 2}));
    EXPECT_FALSE(mover.grounded());
}

}  // namespace

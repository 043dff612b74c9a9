// The physics world at the scale of a long run: thousands of boxes left along the street, a few
// moving things querying them every frame.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "engine/memoryprefsstore.h"
#include "engine/physicsworld.h"
#include "engine/world.h"

namespace {

using platform::Vec3;

struct Street {
    Street() {
        // Coins and enemies on the three lanes, one every unit of z on average.
        for (int i = 0; i < kStatics; ++i) {
            auto& o = world.create("thing");
            o.set_position({float(i % 3 - 1) * 6, 0.5f, float(i) * (kLength / kStatics)});
            auto& c = o.add<platform::Collider>();
            c.trigger = i % 4 != 0;
        }
        auto& ground = world.create("ground");
        ground.set_position({0, -0.5f, kLength / 2});
        ground.add<platform::Collider>().size = {20, 1, kLength};
    }
    platform::SceneObject& mover(Vec3 at, Vec3 size) {
        auto& o = world.create("mover");
        o.set_position(at);
        o.add<platform::Body>();
        o.add<platform::Collider>().size = size;
        return o;
    }

    static constexpr int kStatics = 20000;
    static constexpr float kLength = 20000;
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
};

// One physics step: the rider, an arrow ahead of it and an enemy, all moving.
void BM_StepThreeMoversAmongTwentyThousand(benchmark::State& state) {
    Street street;
    platform::SceneObject* movers[] = {
        &street.mover({0, 1, 100}, {1, 2, 1}),
        &street.mover({0, 1.5f, 110}, {0.2f, 0.2f, 0.8f}),
        &street.mover({6, 1, 140}, {1, 2, 1}),
    };
    const float speed[] = {0.25f, 2.5f, -0.1f};
    auto& physics = street.world.physics_world();
    std::vector<engine::PhysicsWorld::Contact> out;
    out.reserve(64);
    std::size_t contacts = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            Vec3 p = movers[i]->position();
            p.z += speed[i];
            if (p.z > Street::kLength - 100 || p.z < 100) p.z = 1000;
            movers[i]->set_position(p);
        }
        out.clear();
        physics.step(out);
        contacts += out.size();
    }
    state.counters["contacts/step"] =
        benchmark::Counter(double(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StepThreeMoversAmongTwentyThousand);

// The rider's move each frame: gravity and forward speed over the flat street.
void BM_MoverOnFlatGround(benchmark::State& state) {
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
    for (int i = 0; i < 4; ++i) {
        auto& ground = world.create("ground");
        ground.set_position({0, -0.5f, 50.0f + 100.0f * float(i)});
        ground.add<platform::Collider>().size = {20, 1, 100};
    }
    auto& rider = world.create("rider");
    rider.set_position({0, 0, 10});
    auto& mover = rider.add<platform::CharacterMover>();
    auto& box = rider.add<platform::Collider>();
    box.center = {0, 1, 0};
    box.size = {1, 2, 1};
    for (auto _ : state) {
        mover.move({0, -0.2f, 0.2f});
        if (rider.position().z > 390) rider.set_position({0, 0.001f, 10});
        benchmark::DoNotOptimize(mover.grounded());
    }
}
BENCHMARK(BM_MoverOnFlatGround);

// A track segment with 100 child colliders moved 800 units ahead, then refreshed by a step.
void BM_SegmentOfHundredMovedAhead(benchmark::State& state) {
    Street street;
    auto& segment = street.world.create("segment");
    for (int i = 0; i < 100; ++i) {
        auto& o = street.world.create("coin", &segment);
        o.set_local_position({float(i % 3 - 1) * 6, 0.5f, float(i)});
        o.add<platform::Collider>().trigger = true;
    }
    street.mover({0, 1, 5}, {1, 2, 1});
    auto& physics = street.world.physics_world();
    std::vector<engine::PhysicsWorld::Contact> out;
    out.reserve(256);
    float z = 0;
    for (auto _ : state) {
        z = z > 15000 ? 0 : z + 800;
        segment.set_position({0, 0, z});
        out.clear();
        physics.step(out);
    }
}
BENCHMARK(BM_SegmentOfHundredMovedAhead);

}  // namespace

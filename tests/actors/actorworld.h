#pragma once
// A live engine world for the run actors' tests: saved progress in memory, a silent log, the
// run-wide values as a fresh launch has them, and helpers to place boxes and run frames.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "actors/coinrotate.h"
#include "actors/death.h"
#include "ads/googleadmobcontroller.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/physics.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"

namespace actors_test {

class ActorWorld : public testing::Test {
protected:
    ActorWorld() {
        death::instance = nullptr;
        death::fillamount = 0;
        death::coinboost = false;
        death::boostt = false;
        death::bound = false;
        coinrotate::magnet = false;
        horsecontroller::speed = 1;
        horsecontroller::scorepause = false;
        gamemanager::score = 0;
        GoogleAdMobController::Instance = nullptr;
    }

    // A live object at a world position. Objects made between frames are alive at once, so a
    // Body goes on before the collider (whether a collider moves is settled when it joins).
    platform::SceneObject& make(std::string name, platform::Vec3 at = {}, std::string tag = {},
                                platform::SceneObject* parent = nullptr) {
        platform::SceneObject& o = world.create(std::move(name), parent);
        o.set_position(at);
        o.set_tag(std::move(tag));
        return o;
    }
    static platform::Collider& box(platform::SceneObject& o, platform::Vec3 size, bool trigger = false) {
        auto& c = o.add<platform::Collider>();
        c.size = size;
        c.trigger = trigger;
        return c;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    // The frames that make up this much game time at the current frame time.
    void run(double seconds) { frames(static_cast<int>(std::lround(seconds / dt))); }
    bool exists(std::uint32_t id) const { return world.find_by_id(id) != nullptr; }

    double dt = 1.0 / 60;
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
};

}  // namespace actors_test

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
#include "engine/world.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"

namespace actors_test {

// Ints and strings in maps; counts the writes of each key, so a rewrite of an equal value shows.
class MemoryPrefs final : public platform::PrefsStore {
public:
    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override {
        auto it = ints_.find(key);
        return it == ints_.end() ? fallback : it->second;
    }
    void set_int(std::string_view key, std::int32_t value) override {
        ints_[std::string(key)] = value;
        ++writes_[std::string(key)];
    }
    std::string get_string(std::string_view key, std::string_view fallback = "") const override {
        auto it = strings_.find(key);
        return it == strings_.end() ? std::string(fallback) : it->second;
    }
    void set_string(std::string_view key, std::string_view value) override {
        strings_[std::string(key)] = std::string(value);
        ++writes_[std::string(key)];
    }
    bool has_key(std::string_view key) const override { return ints_.count(key) || strings_.count(key); }

    int writes(std::string_view key) const {
        auto it = writes_.find(key);
        return it == writes_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, std::int32_t, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> strings_;
    std::map<std::string, int, std::less<>> writes_;
};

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
    MemoryPrefs prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
};

}  // namespace actors_test

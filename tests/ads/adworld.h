#pragma once
// A live world holding the advertising controller's object, as the scenes build it, with the SDK
// stand-ins it talks to: saved progress in memory, the log kept for the test to read.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "actors/death.h"
#include "ads/admobnative.h"
#include "ads/googleadmobcontroller.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "scenes/advertising.h"
#include "sdk/standinhooks.h"

namespace ads_test {

class AdWorld : public testing::Test {
protected:
    AdWorld() {
        GoogleAdMobController::Instance = nullptr;
        AdmobNative::Instance = nullptr;
        death::instance = nullptr;
    }

    // Builds the controller in a scene of that name and makes it the active scene.
    void load(const std::string& scene, scenes::AdSettings settings = {}) {
        world.register_scene(scene,
                             [settings](platform::Runtime& rt) { scenes::build_advertising(rt, settings); });
        world.load_now(scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0 / 60);
    }
    // Start-up, the SDK's initialisation, the queued first loads and their answers.
    void settle() { frames(1 + sdk::MobileAds::kInitFrames + 1 + sdk::MobileAds::kLoadFrames + 1); }

    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (auto& l : log.take_recent()) out.push_back(l.text);
        return out;
    }
    int count(const std::vector<std::string>& all, const std::string& line) {
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }
    // Loads asked of the SDK since the last call, as "format unit".
    std::vector<std::string> loads() {
        std::vector<std::string> out;
        for (auto& l : ads().take_loads())
            out.push_back(std::string(sdk::format_name(l.format)) + " " + l.unit_id);
        return out;
    }
    int loads_of(sdk::AdFormat format) {
        int n = 0;
        for (auto& l : ads().take_loads()) n += l.format == format;
        return n;
    }
    GoogleAdMobController& controller() { return *GoogleAdMobController::Instance; }
    sdk::MobileAds& ads() { return sdk::stand_ins(world).ads; }
    platform::SceneObject& object(const std::string& name) {
        for (auto* o : world.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object " + name);
    }

    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{engine::WorldConfig{}, prefs, log};
};

}  // namespace ads_test

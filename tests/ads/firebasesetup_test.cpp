// The app-services bootstrap against an SDK whose continuation runs on a thread of its own: the
// default app is kept while the script lives, and a continuation still running when a scene
// load removes the script writes nothing into it and logs nothing.

#include "ads/firebasesetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/concurrentappservices.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"

namespace {

using platform::DependencyStatus;

class Bootstrap : public testing::Test {
protected:
    void start(DependencyStatus status) {
        sdk = std::make_unique<ads_test::ConcurrentAppServices>(status);
        world.use_app_services(*sdk);
        world.register_scene("Boot", [this](platform::Runtime& rt) {
            setup = &rt.scene().create("FireBaseSetup").add<FireBaseSetup>();
        });
        world.register_scene("Next", [](platform::Runtime&) {});
        world.load_now("Boot");
        world.frame(1.0 / 60);  // the first frame starts the check
    }
    // The continuation has reached the SDK's default_instance() and waits there.
    void wait_in_sdk() {
        for (int i = 0; i < 5000 && !sdk->waiting_in_sdk(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(sdk->waiting_in_sdk());
    }
    void remove_the_script() {
        world.load_async("Next");
        for (int i = 0; i < 120 && world.find("FireBaseSetup"); ++i) world.frame(1.0 / 60);
        ASSERT_EQ(world.find("FireBaseSetup"), nullptr);
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (auto& l : log.take_recent())
            if (l.error) out.push_back(l.text);
        return out;
    }

    // Declared first so it outlives the world, as the platform's SDK outlives the game's worlds.
    std::unique_ptr<ads_test::ConcurrentAppServices> sdk;
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};
    FireBaseSetup* setup = nullptr;
};

TEST_F(Bootstrap, TheDefaultAppIsKeptWhenTheCheckFindsEverything) {
    start(DependencyStatus::Available);
    wait_in_sdk();
    sdk->release();
    sdk->join();
    EXPECT_EQ(setup->app_handle(), sdk->app());
    EXPECT_TRUE(errors().empty());
}

TEST_F(Bootstrap, AContinuationInsideTheSdkWhileTheScriptGoesWritesNothingIntoIt) {
    start(DependencyStatus::Available);
    wait_in_sdk();
    remove_the_script();
    sdk->release();  // the continuation now returns from the SDK with the handle in its hand
    sdk->join();
    EXPECT_TRUE(errors().empty());
}

TEST_F(Bootstrap, AFailedCheckLogsOneLineWhileTheScriptLivesAndNothingOnceItWent) {
    start(DependencyStatus::UnavailableMissing);
    sdk->release();
    sdk->join();
    EXPECT_EQ(errors(),
              std::vector<std::string>{"Could not resolve all Firebase dependencies: UnavailableMissing"});
    EXPECT_EQ(setup->app_handle(), nullptr);
}

TEST_F(Bootstrap, AFailedCheckThatEndsAfterTheScriptWentLogsNothing) {
    start(DependencyStatus::UnavailableMissing);
    remove_the_script();
    sdk->release();
    sdk->join();
    EXPECT_TRUE(errors().empty());
}

}  // namespace

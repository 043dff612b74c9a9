// The runtime's promises to scripts: the lifecycle order, delayed calls in game time, routines,
// cloning and destruction, and scene loads.

#include "engine/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "sdk/standinhooks.h"

namespace {

// Writes every call it gets into a shared journal, as "<name>.<call>".
class Recorder : public platform::Behaviour {
public:
    Recorder(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}

    void tick() { note("tick"); }
    // Arms its next call from inside the current one, so the chain runs for as long as game time
    // does. Any lateness in one call would carry into the next, which is what the frame numbers in
    // the delayed-call test would show.
    void again() {
        note("again");
        invoke<&Recorder::again>(0.1f);
    }
    // Leaves one note on each side of two different waits: one second of game time, then a single
    // frame. The first note comes before any wait, so it shows whether starting a routine runs its
    // body at once.
    platform::Routine counting() {
        note("routine 0");
        co_await platform::wait_seconds(1);
        note("routine 1");
        co_await platform::next_frame();
        note("routine 2");
    }

private:
    void note(const std::string& what) { journal_.push_back(name_ + "." + what); }
    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void on_first_frame() override { note("first"); }
    void on_frame() override { note("frame"); }
    void on_after_frame() override { note("after"); }
    void on_destroy() override { note("destroy"); }

    std::vector<std::string>& journal_;
    std::string name_;
};

class WorldTest : public testing::Test {
protected:
    // The store and the log are handed to the world when it is built. Members are built in order
    // and destroyed in reverse, so both must stay declared above it.
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    std::vector<std::string> journal;  // before the world: its scripts write here as it goes
    engine::World world{{}, prefs, log};

    // The script's journal name is also the object's name, so a test can look up with find the
    // same name it reads in the journal.
    Recorder& make(const std::string& name, platform::SceneObject* parent = nullptr) {
        return world.create(name, parent).add<Recorder>(journal, name);
    }
    void frames(int n) {
        // The fixed step lets tests count time in frames: 6 frames are 0.1 s, 15 are 0.25 s and 60
        // are one second.
        for (int i = 0; i < n; ++i) world.frame(1.0 / 60);
    }
    // Empties the journal as it reads it, so each expectation sees just the calls made since the
    // last take. Tests also use it to throw away start-up calls they don't care about.
    std::vector<std::string> take() { return std::exchange(journal, {}); }
};

TEST_F(WorldTest, LifecycleCallsComeInTheirDocumentedOrder) {
    world.register_scene("s", [&](platform::Runtime&) {
        make("a");
        // Switched off while the scene is still being built, b gets its create call but no enable,
        // and its first-frame call is held back until it is enabled.
        make("b").set_enabled(false);
    });
    world.load_now("s");
    EXPECT_EQ(take(), (std::vector<std::string>{"a.create", "a.enable", "b.create"}));
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.first", "a.frame", "a.after"}));
    auto* b = world.find("b")->get<Recorder>();
    b->set_enabled(true);
    frames(1);
    // Each stage runs for every script before the next stage begins: b's first-frame call comes
    // ahead of a's frame call, and both frame calls come ahead of either after-frame call.
    EXPECT_EQ(take(),
              (std::vector<std::string>{"b.enable", "b.first", "a.frame", "b.frame", "a.after", "b.after"}));
    world.find("a")->set_active(false);
    // Switching an object off tells its scripts at once, without waiting for a frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.disable"}));
    world.destroy(*world.find("b"));
    EXPECT_TRUE(take().empty());  // destruction waits for the end of the frame
    frames(1);
    // An object marked for destruction still gets its calls for that frame, then disable and
    // destroy in that order. Object a is inactive, so it adds nothing.
    EXPECT_EQ(take(), (std::vector<std::string>{"b.frame", "b.after", "b.disable", "b.destroy"}));
}

TEST_F(WorldTest, DelayedCallsRunInGameTimeAndStopWhileTheScaleIsZero) {
    Recorder* r = nullptr;
    world.register_scene("s", [&](platform::Runtime&) { r = &make("a"); });
    world.load_now("s");
    frames(1);
    take();
    r->invoke<&Recorder::again>(0.1f);
    // At 60 frames per second a 0.1 s wait is 6 frames exactly, chained or not.
    std::vector<int> ticks;
    // Records the number of the frame in which each call came. The first call, due after 6 frames,
    // arms the second for frame 12 and so on, so one frame of drift anywhere would change the
    // list.
    for (int f = 1; f <= 30; ++f) {
        frames(1);
        for (auto& line : take())
            if (line == "a.again") ticks.push_back(f);
    }
    EXPECT_EQ(ticks, (std::vector<int>{6, 12, 18, 24, 30}));
    world.time().set_scale(0);
    frames(60);
    for (auto& line : take()) EXPECT_NE(line, "a.again");
    world.time().set_scale(1);
    // The last call before the pause, in frame 30, had already armed another with its full 0.1 s
    // to go. The 60 paused frames must use up none of that, so it comes on the sixth frame from
    // here, and the one after it is not yet due.
    frames(6);
    int after = 0;
    for (auto& line : take()) after += line == "a.again";
    EXPECT_EQ(after, 1);
}

// Behind a full-screen advert the app is suspended: no call, and no clock but the launch clock.
// What the SDK had for the main thread meanwhile comes, in order, on the first frame after it.
TEST_F(WorldTest, BehindAFullScreenAdvertNothingRunsAndTheSdksMainThreadWorkWaitsInOrder) {
    Recorder* r = nullptr;
    world.register_scene("s", [&](platform::Runtime&) { r = &make("a"); });
    world.load_now("s");
    auto& ads = sdk::stand_ins(world).ads;
    // With this on, the advert's own events join the main thread's work and so have to wait behind
    // the advert too.
    ads.set_raise_ad_events_on_main_thread(true);
    std::shared_ptr<platform::InterstitialAd> ad;
    ads.load_interstitial("ca-app-pub-3940256099942544/1033173712", {},
                          [&](std::shared_ptr<platform::InterstitialAd> a, std::optional<platform::AdError>) {
                              ad = std::move(a);
                          });
    frames(sdk::MobileAds::kLoadFrames + 1);
    // Stops the test here if the load failed, since the lines below use the advert.
    ASSERT_TRUE(ad);
    ad->on_opened.add([&] { journal.push_back("sdk.opened"); });
    ad->on_closed.add([&] { journal.push_back("sdk.closed"); });
    // Armed just before the advert opens, so all 6 frames of its wait are still to run when the
    // world is suspended.
    r->invoke<&Recorder::tick>(0.1f);
    take();
    ad->show();
    // Due 3 frames on, well within the 120 spent behind the advert, so it has to be held until the
    // world runs again.
    sdk::stand_ins(world).dispatch.after(3, sdk::Thread::Main, [&] { journal.push_back("sdk.answer"); });
    ads.execute_in_update([&] { journal.push_back("sdk.action"); });
    const auto& clock = world.clock();
    // Readings taken once the advert is up: the game's clocks must still match them afterwards,
    // while the launch clock must have moved on by all 120 frames.
    const auto frame = clock.frame_count(), launched = clock.launch_frame();
    const double time = clock.time(), unscaled = clock.unscaled_time();
    frames(120);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(clock.frame_count(), frame);
    EXPECT_EQ(clock.time(), time);
    EXPECT_EQ(clock.unscaled_time(), unscaled);
    EXPECT_EQ(clock.launch_frame(), launched + 120);
    EXPECT_NEAR(clock.launch_time(), (static_cast<double>(launched) + 120) / 60, 1e-9);
    ads.close();
    frames(1);
    // All the waiting SDK work is done before the first script's frame call, so scripts see its
    // results in that same frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"sdk.action", "sdk.opened", "sdk.answer", "sdk.closed",
                                                "a.frame", "a.after"}));
    // The world goes on where it stood: the tick due 0.1 s after the advert came is 6 frames away.
    frames(4);
    // The frame after closing was the first of the tick's 6 and these are the next four. Clearing
    // the journal now leaves the sixth to be checked alone, with the tick between the frame and
    // after-frame calls.
    take();
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.frame", "a.tick", "a.after"}));
}

TEST_F(WorldTest, DelayedCallsAndRoutinesGoWithTheirObject) {
    Recorder* r = nullptr;
    world.register_scene("s", [&](platform::Runtime&) { r = &make("a"); });
    world.load_now("s");
    frames(1);
    r->invoke<&Recorder::tick>(0.5f);
    r->start_routine(r->counting());
    world.destroy(r->object());
    // Long enough for both to have come: the tick was due at frame 30 and the routine's second
    // note at frame 60.
    frames(120);
    for (auto& line : take()) {
        EXPECT_NE(line, "a.tick");
        EXPECT_NE(line, "a.routine 1");
    }
}

TEST_F(WorldTest, RoutinesRunToTheirFirstWaitAndResumeInGameTime) {
    Recorder* r = nullptr;
    world.register_scene("s", [&](platform::Runtime&) { r = &make("a"); });
    world.load_now("s");
    frames(1);
    take();
    r->start_routine(r->counting());
    EXPECT_EQ(take(), (std::vector<std::string>{"a.routine 0"}));
    std::map<std::string, int> at;
    for (int f = 1; f <= 70; ++f) {
        frames(1);
        // emplace keeps the first frame a line was seen in and ignores repeats. A line that never
        // came reads as 0 below, which fails the check.
        for (auto& line : take()) at.emplace(line, f);
    }
    EXPECT_EQ(at["a.routine 1"], 60);
    EXPECT_EQ(at["a.routine 2"], 61);
}

TEST_F(WorldTest, ClonesAreNamedAfterTheirTemplateAndDestroyedAfterADelay) {
    const platform::Template coin{"coin", [](platform::SceneObject& root) {
                                      root.set_tag("coin");
                                      root.runtime().scene().create("shine", &root);
                                  }};
    world.register_scene("s", [](platform::Runtime&) {});
    world.load_now("s");
    auto& c = world.clone(coin, {1, 2, 3}, platform::Quat::identity());
    EXPECT_EQ(c.name(), "coin");
    EXPECT_TRUE(c.is_clone());
    ASSERT_EQ(c.child_count(), 1u);
    EXPECT_TRUE(c.child(0)->is_clone());
    // The child was given no position of its own, so it stands where the clone's root was placed.
    EXPECT_EQ(c.child(0)->position(), (platform::Vec3{1, 2, 3}));
    EXPECT_EQ(world.find_with_tag("coin"), &c);
    // The id is kept because the reference to the clone is no good once the object is destroyed;
    // looking up an id that has gone gives null.
    const auto id = c.id();
    world.destroy(c, 1.0f);
    frames(59);
    EXPECT_NE(world.find_by_id(id), nullptr);
    // The delay of one second is 60 frames, so after 59 the clone must still be there. Two more
    // take it past both the due time and the removal at the end of a frame.
    frames(2);
    EXPECT_EQ(world.find_by_id(id), nullptr);
}

TEST_F(WorldTest, SceneLoadsTakeAQuarterSecondOfUnscaledClockAndKeepWhatSurvives) {
    world.register_scene("one", [&](platform::Runtime&) {
        make("stays");
        make("goes");
    });
    world.register_scene("two", [&](platform::Runtime&) { make("new"); });
    world.load_now("one");
    frames(1);
    // Marked before the load is asked for, so that the switch to the second scene spares it and
    // removes its neighbour.
    world.keep_across_loads(*world.find("stays"));
    world.clock().set_scale(0);  // a paused game loads all the same
    world.load_async("two");
    frames(14);  // 14/60 s: the asking scene runs on behind its loading panel
    EXPECT_EQ(world.active_name(), "one");
    EXPECT_NE(world.find("goes"), nullptr);
    frames(1);  // 0.25 s
    EXPECT_EQ(world.active_name(), "two");
    EXPECT_NE(world.find("stays"), nullptr);
    EXPECT_EQ(world.find("goes"), nullptr);
    EXPECT_NE(world.find("new"), nullptr);
}

// A script that pauses its own per-frame calls when told to.
class Napper : public platform::Behaviour {
public:
    Napper(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    bool nap = false;
    void wake() { resume_frame_calls(); }

private:
    // Notes the call before pausing, so the frame in which the script goes to sleep still shows in
    // the journal.
    void on_frame() override {
        journal_.push_back(name_ + ".frame");
        if (nap) pause_frame_calls();
    }
    std::vector<std::string>& journal_;
    std::string name_;
};

TEST_F(WorldTest, APausedScriptGetsNoFrameCallsUntilItResumesAndThenComesLast) {
    auto& n = world.create("n").add<Napper>(journal, "n");
    make("a");
    frames(1);
    take();
    n.nap = true;
    frames(3);
    // The pause takes effect from the next frame: n is called once more, in which it pauses
    // itself, and is then missing from the other two.
    EXPECT_EQ(take(), (std::vector<std::string>{"n.frame", "a.frame", "a.after", "a.frame", "a.after",
                                                "a.frame", "a.after"}));
    n.nap = false;
    n.wake();
    n.wake();  // once is enough: it is called once a frame
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.frame", "n.frame", "a.after"}));
    // Paused and resumed before its turn comes: it keeps its place.
    n.nap = true;
    frames(1);
    n.nap = false;
    n.wake();
    frames(1);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"a.frame", "n.frame", "a.after", "a.frame", "n.frame", "a.after"}));
}

// A quaternion and its negative are the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so this limit allows
// about 0.16 degrees, and a single missed one-degree step would fail.
bool same_rotation(platform::Quat a, platform::Quat b) {
    return std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) > 1 - 1e-6f;
}

TEST_F(WorldTest, ASpinningObjectTurnsEveryFrameAsIfTurnedByHand) {
    using platform::Quat;
    // Tipped on its side, so its own up axis is not the world's; a twin is turned a degree a frame.
    const Quat tipped = Quat::euler(0, 0, 90);
    auto& spun = world.create("spun");
    auto& turned = world.create("turned");
    spun.set_rotation(tipped);
    turned.set_rotation(tipped);
    spun.spin({0, 1, 0}, 1);  // between frames: from the next frame on
    EXPECT_TRUE(same_rotation(spun.rotation(), tipped));
    // Turns the twin by hand once for each frame the world runs, so the two should agree after any
    // number of frames.
    auto turn = [&](int n) {
        for (int i = 0; i < n; ++i) {
            turned.rotate(Quat::angle_axis(1, {0, 1, 0}));
            world.frame(1.0 / 60);
        }
    };
    turn(90);
    EXPECT_TRUE(same_rotation(spun.rotation(), turned.rotation()));
    // Checked against a fixed direction as well, in case both objects are wrong in the same way. A
    // quarter turn about its own up axis brings forward onto its own x axis; a turn about the
    // world's up would end at right angles to that.
    EXPECT_NEAR(dot(spun.forward(), tipped * platform::Vec3{1, 0, 0}), 1, 1e-5);

    // It turns on frames, not game time: a paused game still sees it turn.
    world.time().set_scale(0);
    turn(45);
    EXPECT_TRUE(same_rotation(spun.rotation(), turned.rotation()));

    // Set meanwhile, it spins on from the new rotation; stopped, it stays where it was.
    spun.set_rotation(tipped);
    turned.set_rotation(tipped);
    turn(30);
    EXPECT_TRUE(same_rotation(spun.rotation(), turned.rotation()));
    spun.stop_spin();
    const Quat stopped = spun.rotation();
    // The twin goes on turning here, so the comparison is with the rotation saved at the stop.
    turn(10);
    EXPECT_TRUE(same_rotation(spun.rotation(), stopped));
    EXPECT_FALSE(spun.spinning());
}

TEST_F(WorldTest, ALongFrameStillShowsTheAskingSceneOnceMore) {
    world.register_scene("one", [&](platform::Runtime&) { make("old"); });
    world.register_scene("two", [&](platform::Runtime&) {});
    world.load_now("one");
    // Each frame here lasts a full second, four times the quarter second a load takes, so time
    // alone would let the load finish in the first frame after it was asked for.
    world.frame(1.0);
    world.load_async("two");  // between frames: the next frame still shows "one"
    world.frame(1.0);
    EXPECT_EQ(world.active_name(), "one");
    world.frame(1.0);
    EXPECT_EQ(world.active_name(), "two");
}

// ---- saved-progress writes, one commit per call ----

// Pays for something, as a purchase does: two writes that must reach the file together.
class Buyer : public platform::Behaviour {
public:
    // Names the one call in which the script pays. With never it pays only when something outside
    // calls it, such as a button, a delayed call or a routine.
    enum class When { never, create, first_frame, frame, contact };
    explicit Buyer(When when) : when_(when) {}

    // Takes 500 without looking at the balance, so the tests need not put any coins in first.
    void pay() {
        prefs().set_int("coins", prefs().get_int("coins") - 500);
        prefs().set_int("thing", prefs().get_int("thing") + 1);
    }
    platform::Routine paying() {
        // Waits first, so the payment falls in a step the runtime resumes and not inside the call
        // that started the routine.
        co_await platform::next_frame();
        pay();
    }

private:
    void on_create() override {
        if (when_ == When::create) pay();
    }
    void on_first_frame() override {
        if (when_ == When::first_frame) pay();
    }
    void on_frame() override {
        // Scripts that don't pay per frame drop out of the frame calls at once. The one that does
        // pays a single time and turns to never, so its next call pauses it too.
        if (when_ != When::frame) return pause_frame_calls();
        pay();
        when_ = When::never;
    }
    void on_trigger_enter(platform::SceneObject&) override {
        if (when_ == When::contact) pay();
    }
    When when_;
};

TEST_F(WorldTest, EachCallTheRuntimeMakesCommitsItsWritesTogether) {
    using When = Buyer::When;
    auto buyer = [&](When when) -> Buyer& { return world.create("buyer").add<Buyer>(when); };
    auto button_paying = [&](Buyer& b) -> platform::Button& {
        auto& button = world.create("button").add<platform::Button>();
        button.on_click<&Buyer::pay>(b);
        return button;
    };
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a script made", [&] { buyer(When::create); }},
        {"a first-frame call",
         [&] {
             buyer(When::first_frame);
             frames(1);
         }},
        {"a frame call",
         [&] {
             buyer(When::frame);
             frames(1);
         }},
        {"a delayed call",
         [&] {
             // 0.05 s is 3 frames; the fourth is to spare and brings no second payment, since the
             // call is not repeated.
             buyer(When::never).invoke<&Buyer::pay>(0.05f);
             frames(4);
         }},
        {"a routine's step",
         [&] {
             auto& b = buyer(When::never);
             b.start_routine(b.paying());
             frames(2);
         }},
        {"a contact",
         [&] {
             auto& b = buyer(When::contact);
             // Both objects are left at the position they were created with, so they overlap and
             // the contact is found in the first frame.
             b.object().add<platform::Body>();
             b.object().add<platform::Collider>().trigger = true;
             world.create("wall").add<platform::Collider>();
             frames(1);
         }},
        {"a button pressed between frames", [&] { button_paying(buyer(When::never)).click(); }},
        {"a slider moved between frames",
         [&] {
             auto& b = buyer(When::never);
             auto& slider = world.create("slider").add<platform::Slider>();
             slider.on_change([&b](float) { b.pay(); });
             slider.set_value(1);
         }},
        {"a press that presses another",
         [&] {
             // The inner click runs inside the outer one's call, so its writes must wait for the
             // outer call to end and not be committed on their own.
             auto& inner = button_paying(buyer(When::never));
             auto& outer = world.create("outer").add<platform::Button>();
             outer.add_listener([&] { inner.click(); }, "press");
             outer.click();
         }},
    };
    // The cases share one world, and buyers from earlier ones are still in it. Each therefore pays
    // only once, or a later case would count a commit that isn't its own.
    for (const auto& c : cases) {
        const int before = prefs.commits();
        c.act();
        EXPECT_EQ(prefs.commits(), before + 1) << c.name;
        // The count alone would also pass if just one of the two writes had been committed, so the
        // keys are checked as well.
        EXPECT_EQ(prefs.last_commit(), (std::vector<std::string>{"coins", "thing"})) << c.name;
    }
    // Outside any call each write is a commit of its own, as before.
    const int before = prefs.commits();
    prefs.set_int("coins", 1);
    prefs.set_int("thing", 1);
    EXPECT_EQ(prefs.commits(), before + 2);
}

}  // namespace

/*
 * Steps platform::Animator through small hand-built graphs and checks its parameters, state
 * changes, clip time and events. A test sets parameters by name and then calls advance, which
 * first takes at most one transition and then plays the step in the state it arrives at, firing
 * the events it passes. What a handler sets is therefore seen by the next advance. Graphs are
 * handed over by address and are declared before the animators that use them, so they outlive
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "support/paramname.h"

namespace {

using platform::Animator;
using platform::AnimatorGraph;
using Kind = AnimatorGraph::Kind;
using Test = AnimatorGraph::Test;

// Graph pieces with the defaults spelled out once.
AnimatorGraph::State clip(std::string name, float length = 1, bool loop = true,
                          std::vector<AnimatorGraph::Event> events = {}) {
    // The braces fill State by position, so the order here has to follow the order of its fields.
    return {std::move(name), length, loop, std::move(events)};
}
// With only a name given, the condition asks whether a bool or trigger is set. Greater and Less
// compare the parameter with the threshold.
AnimatorGraph::Condition when(std::string parameter, Test test = Test::IsTrue, float threshold = 0) {
    return {std::move(parameter), test, threshold};
}
// An empty "from" means any state. With at_end the transition also waits until the clip has
// finished, and an empty condition list then leaves that as the only requirement.
AnimatorGraph::Transition edge(std::string from, std::string to,
                               std::vector<AnimatorGraph::Condition> conditions, bool at_end = false) {
    return {std::move(from), std::move(to), std::move(conditions), at_end};
}

// Steps an animator `seconds` long at `rate` advances per second.
void run(Animator& a, float seconds, int rate) {
    // Rounded and not cut off, because a float product that falls just short of a whole number
    // would otherwise lose a step. 10.5 seconds at 144 gives 1512 steps.
    const long steps = std::lround(seconds * static_cast<float>(rate));
    for (long i = 0; i < steps; ++i) a.advance(1.0f / static_cast<float>(rate));
}

// Records every event that fires, in order.
struct Recorder {
    // The handlers keep a pointer to this recorder, so it must stay where it is, neither moved nor
    // copied, for as long as the animator may fire. Each name is captured by value because the
    // callers pass a temporary list that is gone after construction.
    Recorder(Animator& a, const std::vector<std::string>& names) {
        for (const auto& n : names) a.on_event(n, [this, n] { fired.push_back(n); });
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(fired.begin(), fired.end(), name));
    }
    std::vector<std::string> fired;
};

TEST(AnimatorParameters, WithoutGraphTheyAreAPlainTable) {
    Animator a;
    EXPECT_EQ(a.current_state_name(), "");
    EXPECT_FALSE(a.get_bool("missing"));
    EXPECT_EQ(a.get_float("missing"), 0);
    a.set_bool("run", true);
    a.set_float("speed", 2.5f);
    a.set_trigger("jump");
    a.reset_trigger("shoot");
    EXPECT_TRUE(a.get_bool("run"));
    EXPECT_EQ(a.get_float("speed"), 2.5f);
    EXPECT_TRUE(a.get_bool("jump"));
    // Bools and triggers share one table of floats with the rest, as 1 or 0. Resetting the unknown
    // trigger shoot adds it as 0, while reading "missing" adds nothing.
    const std::map<std::string, float, std::less<>> expected{
        {"jump", 1}, {"run", 1}, {"shoot", 0}, {"speed", 2.5f}};
    EXPECT_EQ(a.parameters(), expected);
    // With no state there is no clip to play, so the time does not move.
    a.advance(1);
    EXPECT_EQ(a.state_time(), 0);
    EXPECT_EQ(a.current_state_name(), "");
}

TEST(AnimatorParameters, DeclaredOnesStartAtTheirInitialValue) {
    const AnimatorGraph g{
        {{"grounded", Kind::Bool, 1}, {"speed", Kind::Float, 0.75f}, {"jump", Kind::Trigger, 0}},
        {clip("idle")},
        {}};
    Animator a(&g);
    const std::map<std::string, float, std::less<>> expected{{"grounded", 1}, {"jump", 0}, {"speed", 0.75f}};
    EXPECT_EQ(a.parameters(), expected);
    // The animator is in its first listed state before any advance.
    EXPECT_EQ(a.current_state_name(), "idle");
}

// idle -> run while speed > 0.1 and back while speed < 0.1; any state -> dead when dead is set;
// dead -> idle when revive is false.
const AnimatorGraph kLocomotion{
    {{"speed", Kind::Float, 0}, {"dead", Kind::Bool, 0}, {"revive", Kind::Bool, 1}},
    {clip("idle"), clip("run"), clip("dead", 1, false)},
    {
        edge("", "dead", {when("dead")}),
        edge("idle", "run", {when("speed", Test::Greater, 0.1f)}),
        edge("run", "idle", {when("speed", Test::Less, 0.1f)}),
        edge("dead", "idle", {when("revive", Test::IsFalse)}),
    }};

TEST(AnimatorTransitions, FollowBoolAndFloatConditions) {
    Animator a(&kLocomotion);
    // Greater and Less are strict. The any-state transition never re-enters dead, yet takes the
    // machine back into it while dead is still set after dead -> idle.
    const struct {
        const char* parameter;
        float value;
        const char* state;
    } steps[] = {
        {"speed", 0.1f, "idle"}, {"speed", 0.5f, "run"}, {"speed", 0.1f, "run"}, {"speed", 0.05f, "idle"},
        {"dead", 1, "dead"},     {"dead", 1, "dead"},    {"revive", 1, "dead"},  {"revive", 0, "idle"},
        {"revive", 0, "dead"},   {"dead", 0, "idle"},
    };
    // The rows build on one another, since the animator and its parameters carry over. Each row
    // makes a single advance and so sees at most one transition. The state dead holds through
    // three rows because revive starts at 1 and its way out needs it false.
    for (const auto& s : steps) {
        // set_float serves for the bools too, as a value of 1 reads as true.
        a.set_float(s.parameter, s.value);
        a.advance(0.1f);
        EXPECT_EQ(a.current_state_name(), s.state) << s.parameter << " = " << s.value;
    }
}

TEST(AnimatorTransitions, AtMostOneATimeInGraphOrderAndRestartingTheClip) {
    const AnimatorGraph g{
        {{"go", Kind::Bool, 1}},
        {clip("a"), clip("b"), clip("c"), clip("d")},
        {edge("a", "b", {when("go")}), edge("a", "d", {when("go")}), edge("b", "c", {when("go")})}};
    Animator a(&g);
    a.advance(0.25f);
    // Both a -> b and a -> d are open, and the one listed first wins. b -> c is open as well but
    // has to wait for the next advance.
    EXPECT_EQ(a.current_state_name(), "b");
    EXPECT_FLOAT_EQ(a.state_time(), 0.25f);
    a.advance(0.25f);
    EXPECT_EQ(a.current_state_name(), "c");
    // The whole step goes to the state just entered. Had the time carried over from b, this would
    // be 0.5.
    EXPECT_FLOAT_EQ(a.state_time(), 0.25f);
}

// The any-state transition to "missing" has no conditions, so it is open on every advance. It must
// be passed over without using up the one transition allowed, or a -> b could never happen.
TEST(AnimatorTransitions, OnesToAStateTheGraphLacksAreSkipped) {
    const AnimatorGraph g{
        {{"go", Kind::Bool, 1}},
        {clip("a"), clip("b")},
        {edge("a", "nowhere", {when("go")}), edge("", "missing", {}), edge("a", "b", {when("go")})}};
    Animator a(&g);
    a.advance(0.1f);
    EXPECT_EQ(a.current_state_name(), "b");
    a.advance(0.1f);
    EXPECT_EQ(a.current_state_name(), "b");
}

TEST(AnimatorTransitions, TriggersAreConsumedOnlyByATakenTransition) {
    const AnimatorGraph g{{{"jump", Kind::Trigger, 0}, {"grounded", Kind::Bool, 0}, {"armed", Kind::Bool, 1}},
                          {clip("run"), clip("jump")},
                          {edge("run", "jump", {when("jump"), when("grounded"), when("armed")}),
                           edge("jump", "run", {when("land")})}};
    Animator a(&g);
    a.set_trigger("jump");
    a.advance(0.1f);
    a.advance(0.1f);
    // The jump and armed conditions hold but grounded does not. A transition that fails on one
    // condition must leave the trigger set.
    EXPECT_EQ(a.current_state_name(), "run");
    EXPECT_TRUE(a.get_bool("jump")) << "a trigger waits until a transition uses it";

    a.set_bool("grounded", true);
    a.advance(0.1f);
    EXPECT_EQ(a.current_state_name(), "jump");
    EXPECT_FALSE(a.get_bool("jump"));
    EXPECT_TRUE(a.get_bool("grounded")) << "bools are not consumed";
    EXPECT_TRUE(a.get_bool("armed"));

    // A trigger the graph does not declare is consumed as well once a script sets it as one.
    a.set_trigger("land");
    a.advance(0.1f);
    EXPECT_EQ(a.current_state_name(), "run");
    EXPECT_FALSE(a.get_bool("land"));

    a.set_trigger("jump");
    // The other two conditions still hold from before, so only the reset keeps the machine out of
    // jump.
    a.reset_trigger("jump");
    a.advance(0.1f);
    EXPECT_EQ(a.current_state_name(), "run");
}

TEST(AnimatorTransitions, AtEndWaitsForTheClip) {
    const AnimatorGraph g{{{"go", Kind::Bool, 1}},
                          {clip("shot", 0.5f, false), clip("aim", 0.5f), clip("idle")},
                          {edge("shot", "aim", {when("go")}, true), edge("aim", "idle", {}, true)}};
    Animator a(&g);
    a.advance(0.3f);
    // 0.3 + 0.19 is 0.49, just short of the clip's 0.5.
    a.advance(0.19f);
    EXPECT_EQ(a.current_state_name(), "shot");
    // This step reaches the end, but transitions were looked at before the clip played, so the
    // change comes with the next advance.
    a.advance(0.3f);
    EXPECT_EQ(a.current_state_name(), "shot");
    EXPECT_FLOAT_EQ(a.state_time(), 0.5f) << "a clip that does not loop holds at its end";
    a.advance(0.1f);
    EXPECT_EQ(a.current_state_name(), "aim");

    // A looping clip finishes when it first wraps, though its time starts again from 0.
    a.advance(0.3f);
    a.advance(0.01f);
    EXPECT_EQ(a.current_state_name(), "aim");
    a.advance(0.2f);
    EXPECT_EQ(a.current_state_name(), "aim");
    // Entering aim gave it 0.1, and the steps since bring it to 0.41. Adding 0.2 passes the 0.5
    // length and leaves 0.11. The wrap is remembered as the finish, and the next advance moves on
    // to idle.
    EXPECT_NEAR(a.state_time(), 0.11f, 1e-5);
    a.advance(0.01f);
    EXPECT_EQ(a.current_state_name(), "idle");
}

// One looping second with events listed out of clip order: at its end, at 0.3 s and at its start.
const AnimatorGraph kGallop{{}, {clip("gallop", 1, true, {{1, "end"}, {0.3f, "mid"}, {0, "start"}})}, {}};

// The parameter is the number of advances per second.
class AnimatorEventRate : public ::testing::TestWithParam<int> {};

// Events must not be lost or doubled when the step size changes. At 8 steps a second the step of
// 0.125 is exact and lands right on each loop point; the other rates add up rounding errors and
// may wrap slightly early or late.
TEST_P(AnimatorEventRate, EachEventFiresOncePerLoop) {
    Animator a(&kGallop);
    Recorder r(a, {"start", "mid", "end"});
    // Stopping at 10.5 keeps clear of every event, the nearest being mid at 10.3, so rounding
    // cannot change the counts. mid is passed at 0.3, 1.3 and so on up to 10.3, which makes 11,
    // and end at 1 to 10.
    run(a, 10.5f, GetParam());
    EXPECT_EQ(r.count("start"), 11);  // entry, then each of the ten wraps
    EXPECT_EQ(r.count("mid"), 11);
    EXPECT_EQ(r.count("end"), 10);
    EXPECT_NEAR(a.state_time(), 0.5f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(StepsPerSecond, AnimatorEventRate, ::testing::Values(8, 30, 60, 120, 144),
                         testing_support::number_name<int>("fps_"));

TEST(AnimatorEvents, AStepSpanningLoopsFiresEveryPassInClipOrder) {
    Animator a(&kGallop);
    Recorder r(a, {"start", "mid", "end"});
    // One step covers two full passes and half of a third, which reaches mid at 0.3 but not end.
    a.advance(2.5f);
    const std::vector<std::string> expected{"start", "mid", "end", "start", "mid", "end", "start", "mid"};
    EXPECT_EQ(r.fired, expected);
    EXPECT_FLOAT_EQ(a.state_time(), 0.5f);

    // Landing exactly on the loop point plays the end and the next start once each.
    r.fired.clear();
    // From 0.5 this lands on 1 exactly. The next step goes only to 0.25, short of mid, so the list
    // holds nothing but the wrap.
    a.advance(0.5f);
    a.advance(0.25f);
    const std::vector<std::string> wrap{"end", "start"};
    EXPECT_EQ(r.fired, wrap);
}

TEST(AnimatorEvents, ClipThatHoldsFiresItsEventsOnceAndEnteringFiresTimeZero) {
    const AnimatorGraph g{
        {{"draw", Kind::Trigger, 0}},
        {clip("idle", 1, true, {{0, "idle_start"}}),
         clip("draw", 0.5f, false, {{0, "draw_start"}, {0.5f, "draw_end"}, {0.7f, "never"}})},
        {edge("", "draw", {when("draw")})}};
    Animator a(&g);
    Recorder r(a, {"idle_start", "draw_start", "draw_end", "never"});
    a.set_trigger("draw");
    a.advance(0.1f);  // leaves idle before its clip plays: its time-0 event never fires
    // Two seconds in a clip of half a second: the time stays on 0.5, where draw_end sits, and must
    // not fire it again on each step. The event at 0.7 lies past the end and is not reached.
    for (int i = 0; i < 20; ++i) a.advance(0.1f);
    const std::vector<std::string> expected{"draw_start", "draw_end"};
    EXPECT_EQ(r.fired, expected);
    EXPECT_FLOAT_EQ(a.state_time(), 0.5f);
}

TEST(AnimatorEvents, SpeedScalesTimeAndZeroOrDisabledFreezes) {
    const AnimatorGraph g{{{"go", Kind::Bool, 0}},
                          {clip("a", 1, true, {{0, "start"}}), clip("b")},
                          {edge("a", "b", {when("go")})}};
    Animator a(&g);
    Recorder r(a, {"start"});
    a.set_speed(0);
    // The animator has entered its state, but the event at time 0 waits until the clip first
    // moves. It then fires once, below, when the speed is 2.
    run(a, 2, 60);
    EXPECT_EQ(a.state_time(), 0);
    EXPECT_TRUE(r.fired.empty()) << "nothing fires while the clip time stands still";

    a.set_speed(2);
    a.advance(0.25f);
    EXPECT_FLOAT_EQ(a.state_time(), 0.5f);
    EXPECT_EQ(r.count("start"), 1);

    a.set_enabled(false);
    a.set_bool("go", true);
    // Disabled stops the transitions as well as the clip: go is already set, yet the state stays
    // a.
    a.advance(0.25f);
    EXPECT_EQ(a.current_state_name(), "a");
    EXPECT_FLOAT_EQ(a.state_time(), 0.5f);

    // Speed freezes the clip, not the machine.
    a.set_enabled(true);
    a.set_speed(0);
    a.advance(0.25f);
    EXPECT_EQ(a.current_state_name(), "b");
    EXPECT_EQ(a.state_time(), 0);
}

// The bow writes through a pointer to the test's own log, so its methods and the lambda add to one
// list and their order can be compared.
struct Bow {
    std::vector<std::string>* log;
    void release() { log->push_back("release"); }
    void nock() { log->push_back("nock"); }
};

TEST(AnimatorEvents, HandlersRunInRegistrationOrderAndMaySetParameters) {
    const AnimatorGraph g{{{"done", Kind::Trigger, 0}},
                          {clip("shoot", 1, true, {{0.2f, "nock"}, {0.5f, "release"}}), clip("rest")},
                          {edge("shoot", "rest", {when("done")})}};
    Animator a(&g);
    std::vector<std::string> log;
    Bow bow{&log};
    a.bind_event<&Bow::release>(bow);
    a.on_event("release", [&] {
        log.push_back("after");
        a.set_trigger("done");
    });
    // Registered last but heard first, because its event at 0.2 comes before release at 0.5.
    // Registration order decides only between handlers of the same event.
    a.bind_event<&Bow::nock>(bow);
    a.advance(0.6f);
    const std::vector<std::string> expected{"nock", "release", "after"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a.current_state_name(), "shoot") << "a handler's parameter is seen on the next advance";
    a.advance(0.1f);
    EXPECT_EQ(a.current_state_name(), "rest");
}

}  // namespace

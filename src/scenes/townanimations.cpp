/*
 * Holds the animator graphs of the horse, the archer and the enemies as tables of parameters,
 * states and transitions. Flags set from outside drive the transitions, and events listed on a
 * state name what is to happen at a given time into its clip. Each table is built on the first
 * call and then shared by reference, so it is constant and per-figure state has to live elsewhere.
 */
#include "scenes/townanimations.h"

namespace scenes {

namespace {
using G = platform::AnimatorGraph;
using T = G::Test;

// A flag that starts false. Parameters of another kind or starting value are written out in full.
G::Parameter b(const char* name) {
    return {name, G::Kind::Bool, 0};
}
}  // namespace

const platform::AnimatorGraph& horse_graph() {
    // Getting up takes two flags: death cleared and health set. Clearing death alone leaves the
    // horse in fall. The jump starts from gallop, so a jump flag raised in idle has no transition
    // to take until start has led to gallop.
    static const G graph{
        {b("start"), b("jump"), b("death"), b("health"), {"horse", G::Kind::Float, 0}},
        {
            {"idle", 1, true, {}},
            {"gallop",
             0.6f,
             true,
             {{0, "playkhur1"}, {0.1f, "playkhur2"}, {0.3f, "playkhur3"}, {0.4f, "playkhur4"}}},
            {"jump", 0.5f, false, {{0, "playjump"}}},
            {"fall", 1.2f, false, {{0.15f, "playwin"}}},
        },
        {
            {"", "fall", {{"death", T::IsTrue}}, false},
            {"fall", "gallop", {{"death", T::IsFalse}, {"health", T::IsTrue}}, false},
            {"idle", "gallop", {{"start", T::IsTrue}}, false},
            {"gallop", "jump", {{"jump", T::IsTrue}}, false},
            {"jump", "gallop", {{"jump", T::IsFalse}}, true},
        },
    };
    return graph;
}

const platform::AnimatorGraph& archer_graph() {
    // Shooting, leaning and jumping each start from idleHorseBow and return there, so no two of
    // them overlap and a lean can't cut a shot short. The shot's return tests no parameter, while
    // a lean lasts until its own flag is cleared. State names, event names and times must stay in
    // step with the code that answers the events.
    static const G graph{
        {b("start"), b("left"), b("right"), b("jump"), b("shoot"), b("death"), b("health")},
        {
            {"idle", 1, true, {}},
            {"idleHorseBow", 0.6f, true, {}},
            {"idleHorseBowShoot",
             0.8f,
             false,
             // A quick draw: the arrow is away in a quarter of a second, leaving time to dodge
             // what it missed.
             {{0.05f, "showarrow"}, {0.22f, "instantiatearrow"}, {0.22f, "hidearrow"}}},
            {"leanLeft", 0.25f, false, {}},
            {"leanRight", 0.25f, false, {}},
            {"jump", 0.5f, false, {}},
            {"fall", 1.5f, false, {}},
        },
        {
            {"", "fall", {{"death", T::IsTrue}}, false},
            {"fall", "idleHorseBow", {{"death", T::IsFalse}, {"health", T::IsTrue}}, false},
            {"idle", "idleHorseBow", {{"start", T::IsTrue}}, false},
            {"idleHorseBow", "idleHorseBowShoot", {{"shoot", T::IsTrue}}, false},
            {"idleHorseBowShoot", "idleHorseBow", {}, true},
            {"idleHorseBow", "leanLeft", {{"left", T::IsTrue}}, false},
            {"leanLeft", "idleHorseBow", {{"left", T::IsFalse}}, false},
            {"idleHorseBow", "leanRight", {{"right", T::IsTrue}}, false},
            {"leanRight", "idleHorseBow", {{"right", T::IsFalse}}, false},
            {"idleHorseBow", "jump", {{"jump", T::IsTrue}}, false},
            {"jump", "idleHorseBow", {{"jump", T::IsFalse}}, true},
        },
    };
    return graph;
}

const platform::AnimatorGraph& enemy_graph() {
    // No transition leaves die, so a fallen enemy stays down. Swing has no way back to stand; it
    // leads on to die when mar is set.
    static const G graph{
        {b("attack"), b("mar")},
        {
            {"stand", 1, true, {}},
            {"swing", 0.9f, true, {}},
            {"die", 1.2f, false, {}},
        },
        {
            {"", "die", {{"mar", T::IsTrue}}, false},
            {"stand", "swing", {{"attack", T::IsTrue}}, false},
        },
    };
    return graph;
}

}  // namespace scenes

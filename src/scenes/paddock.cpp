/*
 * Supplies the paddock scene and the animator graph for its horse. The two functions share no
 * state: build_paddock hands the work to the scene file of that name, while paddock_horse_graph
 * builds its table once and returns a reference to it.
 */
#include "scenes/paddock.h"

#include "content/scenebuilder.h"

namespace scenes {

const platform::AnimatorGraph& paddock_horse_graph() {
    using G = platform::AnimatorGraph;
    using T = G::Test;
    auto b = [](const char* name, float initial = 0) { return G::Parameter{name, G::Kind::Bool, initial}; };
    // Both turns and the jump start from running, so turnl raised during a jump can take effect
    // after the horse is running again, if it is still set.
    static const G graph{
        {b("running", 1), b("jump"), b("down"), b("turnl"), b("turnr"), b("temp")},
        {
            {"running", 0.6f, true, {}},
            {"jump", 0.5f, false, {}},
            {"down", 0.75f, false, {}},
            {"turnl", 0.3f, false, {}},
            {"turnr", 0.3f, false, {}},
        },
        {
            {"", "down", {{"down", T::IsTrue}}, false},
            {"down", "running", {{"down", T::IsFalse}}, false},
            {"running", "jump", {{"jump", T::IsTrue}}, false},
            {"jump", "running", {{"jump", T::IsFalse}}, true},
            {"running", "turnl", {{"turnl", T::IsTrue}}, false},
            {"turnl", "running", {{"turnl", T::IsFalse}}, false},
            {"running", "turnr", {{"turnr", T::IsTrue}}, false},
            {"turnr", "running", {{"turnr", T::IsFalse}}, false},
        },
    };
    return graph;
}

void build_paddock(platform::Runtime& rt) {
    content::build_scene_file(rt, "paddock");
}

}  // namespace scenes

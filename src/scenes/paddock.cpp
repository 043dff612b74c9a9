#include "scenes/paddock.h"

#include <algorithm>

#include "core/horselooks.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "run/horsecontroller2.h"
#include "run/paddockmanager.h"
#include "run/treadmill.h"
#include "scenes/sceneparts.h"

namespace scenes {

using platform::SceneObject;
using platform::Vec3;

namespace {

// The horse stands at x 99, height 15.85, and its lanes lie along z from -64.18 to -64.784: a
// small horse on a narrow street, seen from behind.
constexpr Vec3 kHorse{99, 15.85f, -64.5f};
constexpr float kLanes[3] = {-64.18f, -64.5f, -64.784f};
constexpr float kStart = 93, kLength = 12;  // the treadmill's loop along x

constexpr platform::Layer kHorseLayer = 1;
constexpr platform::Layer kRollerLayer = 2;

const platform::AudioClip kTurn{"horseturn"};
const platform::AudioClip kJump{"horsejump"};
const platform::AudioClip kDuck{"khur1"};

// Where the rollers stand on the loop: the outer lanes only, so a step aside meets one and is
// sent back, while the middle lane stays open.
struct Roller {
    float x;
    int lane;  // -1 left, +1 right
};
constexpr Roller kRollers[] = {{97, -1}, {100.5f, 1}, {103, -1}};

const platform::AnimatorGraph& paddock_horse_graph() {
    using G = platform::AnimatorGraph;
    using T = G::Test;
    auto b = [](const char* name, float initial = 0) { return G::Parameter{name, G::Kind::Bool, initial}; };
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

void part(SceneObject& parent, const char* name, Vec3 at, Vec3 size, Vec3 color,
          const platform::Texture* coat = nullptr, const char* shape = "box") {
    SceneObject& o = child(parent, name, at);
    mesh(o, shape, size, color);
    if (coat) o.get<platform::MeshRenderer>()->materials = {{name, coat}};
}

SceneObject& build_horse(platform::Runtime& rt) {
    SceneObject& horse = rt.scene().create("horse");
    horse.set_tag("Player");
    horse.set_position(kHorse);
    horse.add<platform::Body>();
    box(horse, {0.3f, 0.22f, 0.1f}, {0, 0.12f, 0}, kHorseLayer, false);
    horse.add<platform::Animator>(&paddock_horse_graph());
    horse.add<platform::AudioSource>();
    // The horse faces +x; its coat is the one chosen in the shop.
    const int coat = std::clamp(rt.prefs().get_int("horseselected"), 0, kShopHorseCount - 1);
    const platform::Texture* look = &kShopHorseLooks[static_cast<std::size_t>(coat)];
    const Vec3 brown{0.45f, 0.28f, 0.16f}, dark{0.15f, 0.1f, 0.07f};
    part(horse, "horsebody", {0, 0.14f, 0}, {0.26f, 0.09f, 0.09f}, brown, look);
    part(horse, "horseneck", {0.13f, 0.2f, 0}, {0.06f, 0.1f, 0.05f}, brown, look);
    part(horse, "horsehead", {0.17f, 0.24f, 0}, {0.09f, 0.045f, 0.045f}, brown, look);
    part(horse, "horsemane", {0.12f, 0.23f, 0}, {0.05f, 0.08f, 0.02f}, dark);
    part(horse, "horsetail", {-0.14f, 0.14f, 0}, {0.03f, 0.08f, 0.02f}, dark);
    for (float x : {-0.1f, 0.1f})
        for (float z : {-0.03f, 0.03f})
            part(horse, "horseleg", {x, 0.05f, z}, {0.025f, 0.1f, 0.025f}, brown, look);
    return horse;
}

void build_street(platform::Runtime& rt) {
    SceneObject& street = rt.scene().create("street");
    auto& mill = street.add<treadmill>();
    mill.start = kStart;
    mill.length = kLength;
    const float mid = kLanes[1];
    // Ground tiles in two shades, so the sliding reads; a fence post on each side of each tile.
    for (int i = 0; i < 12; ++i) {
        const float x = kStart + static_cast<float>(i);
        SceneObject& tile = child(street, "streettile", {x + 0.5f, kHorse.y - 0.02f, mid});
        mesh(tile, "box", {1, 0.04f, 1.1f}, i % 2 ? Vec3{0.52f, 0.45f, 0.34f} : Vec3{0.47f, 0.4f, 0.3f});
        for (float side : {-0.6f, 0.6f}) {
            SceneObject& post = child(street, "fencepost", {x, kHorse.y + 0.08f, mid + side});
            mesh(post, "box", {0.03f, 0.16f, 0.03f}, {0.92f, 0.9f, 0.85f});
        }
    }
    for (const Roller& r : kRollers) {
        SceneObject& rola = child(street, "rola", {r.x, kHorse.y + 0.05f, kLanes[r.lane + 1]});
        rola.set_tag("rola");
        box(rola, {0.08f, 0.1f, 0.16f}, {}, kRollerLayer, false);
        mesh(rola, "cylinder", {0.08f, 0.08f, 0.16f}, {0.78f, 0.2f, 0.16f});
    }
}

}  // namespace

void build_paddock(platform::Runtime& rt) {
    auto& s = rt.scene();
    auto& physics = rt.physics();
    for (platform::Layer a = 0; a < 32; ++a)
        for (platform::Layer b = a; b < 32; ++b) physics.set_layers_meet(a, b, false);
    physics.set_layers_meet(kHorseLayer, kRollerLayer, true);

    build_street(rt);
    SceneObject& horse = build_horse(rt);

    // The camera anchor follows the horse; the camera rides on it, behind and above, looking on.
    SceneObject& anchor = s.create("cameracube");
    anchor.set_position(kHorse);
    SceneObject& cam = child(anchor, "paddockcamera", {-0.95f, 0.36f, 0});
    cam.set_local_rotation(platform::Quat::euler(18, 90, 0));
    cam.add<platform::Camera>().field_of_view = 50;

    auto& hc = horse.add<horsecontroller2>();
    hc.cameracube = &anchor;
    hc.turn = &kTurn;
    hc.jump = &kJump;
    hc.down = &kDuck;

    SceneObject& canvas = s.create("Canvas");
    SceneObject& gameplay = s.create("gameplay", &canvas);
    SceneObject& pausepanel = s.create("pausepanel", &canvas);
    pausepanel.set_active(false);
    auto& pm = s.create("paddockmanager").add<paddockmanager>();
    pm.gameplay = &gameplay;
    pm.pausepanel = &pausepanel;
    pm.speedtext = &label(gameplay, "speedtext", {1400, 40, 480, 70});
    label(gameplay, "paddockhint", {460, 980, 1000, 60}, 36).text =
        "Swipe or use the arrows to change lane; swipe up to jump, down to duck";
    button(gameplay, "pausebutton", {40, 40, 120, 120}, "II").on_click<&paddockmanager::clickonpause>(pm);
    button(gameplay, "brakebutton", {1340, 860, 250, 120}, "Slower")
        .on_click<&horsecontroller2::clickonbrake>(hc);
    button(gameplay, "acceleratebutton", {1620, 860, 250, 120}, "Faster")
        .on_click<&horsecontroller2::clickonaccelerate>(hc);
    auto& backing = child(pausepanel, "pauseback").add<platform::Image>();
    backing.rect = {700, 260, 520, 440};
    backing.color = {0.12f, 0.14f, 0.18f};
    label(pausepanel, "pausetitle", {760, 300, 400, 100}, 72).text = "Paused";
    button(pausepanel, "resumebutton", {760, 440, 400, 100}, "Resume")
        .on_click<&paddockmanager::clickonresume>(pm);
    button(pausepanel, "menubutton", {760, 560, 400, 100}, "Menu").on_click<&paddockmanager::MainMenu>(pm);
}

}  // namespace scenes

#include "scenes/townprops.h"

#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "scenes/townlayers.h"
#include "scenes/townanimations.h"

namespace scenes {

using platform::Collider;
using platform::SceneObject;
using platform::Vec3;

namespace {

Collider& box(SceneObject& o, Vec3 size, Vec3 center, platform::Layer layer, bool trigger) {
    auto& c = o.add<Collider>();
    c.size = size;
    c.center = center;
    c.layer = layer;
    c.trigger = trigger;
    return c;
}

void mesh(SceneObject& o, const char* shape, Vec3 size, Vec3 color) {
    auto& m = o.add<platform::MeshRenderer>();
    m.mesh = shape;
    m.size = size;
    m.color = color;
}

SceneObject& child(SceneObject& parent, const char* name, Vec3 at = {}) {
    SceneObject& o = parent.runtime().scene().create(name, &parent);
    o.set_local_position(at);
    return o;
}

}  // namespace

const platform::Template& coin_template() {
    static const platform::Template t{"coin", [](SceneObject& coin) {
                                          coin.set_tag("coin");
                                          box(coin, {1.2f, 1.2f, 1.2f}, {}, layers::street, true);
                                          mesh(coin, "coin", {1, 1, 0.2f}, {1, 0.84f, 0.1f});
                                      }};
    return t;
}

const platform::Template& enemy_template() {
    static const platform::Template t{"enemy", [](SceneObject& enemy) {
                                          box(enemy, {1.6f, 3, 1.6f}, {0, 1.5f, 0}, layers::enemy, false);
                                          enemy.add<platform::AudioSource>();
                                          SceneObject& body = child(enemy, "body");
                                          box(body, {1.4f, 2.8f, 1.4f}, {0, 1.4f, 0}, layers::enemy, false);
                                          body.add<platform::Animator>(&enemy_graph());
                                          mesh(body, "enemy", {1.2f, 2.8f, 1}, {0.6f, 0.15f, 0.1f});
                                          body.set_active(false);
                                          mesh(child(enemy, "sword", {0.8f, 1.6f, 0}), "sword", {0.1f, 1.4f, 0.1f},
                                               {0.8f, 0.8f, 0.9f});
                                          child(enemy, "bloodpoint", {0, 1.5f, 0});
                                          child(enemy, "animpic", {0, 4, 0}).set_active(false);
                                      }};
    return t;
}

void build_prop(platform::Runtime& rt, SceneObject& segment, StreetItem::Kind kind, Vec3 at) {
    using K = StreetItem::Kind;
    auto& s = rt.scene();
    auto make = [&](const char* name) -> SceneObject& {
        SceneObject& o = s.create(name, &segment);
        o.set_local_position(at);
        return o;
    };
    switch (kind) {
        case K::Gem: {
            SceneObject& o = make("gem");
            o.set_tag("gem");
            box(o, {1.4f, 1.4f, 1.4f}, {0, 1, 0}, layers::street, true);
            mesh(o, "gem", {0.8f, 0.8f, 0.8f}, {0.2f, 0.9f, 0.9f});
            break;
        }
        case K::Magnet: {
            SceneObject& o = make("magnet");
            o.set_tag("magnet");
            box(o, {1.6f, 1.6f, 1.6f}, {0, 1, 0}, layers::street, true);
            mesh(o, "magnet", {1, 1, 0.4f}, {0.9f, 0.1f, 0.1f});
            break;
        }
        case K::Boost: {
            SceneObject& o = make("current");
            o.set_tag("current");
            box(o, {1.6f, 1.6f, 1.6f}, {0, 1, 0}, layers::street, true);
            mesh(o, "bolt", {0.6f, 1.2f, 0.3f}, {0.3f, 0.5f, 1});
            break;
        }
        case K::Quad: {
            SceneObject& o = make("quad");
            o.set_tag("quad");
            box(o, {4, 0.2f, 4}, {0, 0.1f, 0}, layers::street, true);
            mesh(o, "quad", {4, 0.05f, 4}, {0.9f, 0.9f, 0.3f});
            break;
        }
        case K::Block: {
            SceneObject& o = make("barrier");
            box(o, {4, 4, 1.5f}, {0, 2, 0}, layers::street, false);
            mesh(o, "box", {4, 4, 1.5f}, {0.5f, 0.3f, 0.2f});
            break;
        }
        case K::LowBlock: {
            SceneObject& o = make("hurdle");
            box(o, {4, 0.4f, 0.6f}, {0, 0.2f, 0}, layers::street, false);
            mesh(o, "box", {4, 0.4f, 0.6f}, {0.7f, 0.6f, 0.3f});
            break;
        }
        case K::Coins:
        case K::Enemy: break;  // coin places and enemy markers belong to the segment's lists
    }
}

void build_rider_actors(platform::Runtime& rt, SceneObject& rider, SceneObject& /*archer*/, platform::Animator& /*horse*/,
                        platform::Animator& /*man*/) {
    auto& s = rt.scene();
    SceneObject& hazard = s.create("hazard", &rider);
    hazard.add<platform::Body>();
    box(hazard, {1.6f, 2.6f, 3.6f}, {0, 1.5f, 0}, layers::hazard, true);
}

void build_death_panel(platform::Runtime& /*rt*/, SceneObject& /*panel*/, SceneObject& /*gameplay*/) {}

}  // namespace scenes

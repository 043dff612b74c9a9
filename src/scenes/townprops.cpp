#include "scenes/townprops.h"

#include "actors/arrowscript.h"
#include "actors/coinrotate.h"
#include "actors/effectmotion.h"
#include "actors/enemyposer.h"
#include "actors/enemyscript.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/sceneparts.h"
#include "scenes/townanimations.h"
#include "scenes/townfigures.h"
#include "scenes/townlayers.h"

namespace scenes {

using platform::Collider;
using platform::SceneObject;
using platform::Vec3;

namespace {

const platform::AudioClip kEnemyDeathClip{"enemydeath"};
constexpr Vec3 kHazardWhite{0.96f, 0.96f, 0.92f};
constexpr Vec3 kHazardDark{0.22f, 0.07f, 0.06f};
constexpr Vec3 kHazardBlack{0.07f, 0.07f, 0.08f};

const platform::Template& blood_template();

}  // namespace

const platform::Template& coin_template() {
    static const platform::Template t{"coin", [](SceneObject& coin) {
                                          coin.set_tag("coin");
                                          box(coin, {1.2f, 1.2f, 1.2f}, {}, layers::street, true);
                                          mesh(coin, "coin", {1, 1, 0.2f}, {1, 0.84f, 0.1f});
                                          coin.add<coinrotate>();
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
                                          body.set_active(false);
                                          SceneObject& sword = child(enemy, "sword", {0.62f, 1.9f, 0});
                                          build_enemy_figure(body, sword);
                                          SceneObject& bloodpoint = child(enemy, "bloodpoint", {0, 1.5f, 0});
                                          SceneObject& animpic = child(enemy, "animpic", {0, 4, 0});
                                          mesh(animpic, "coins20", {1, 1, 0.1f}, {1, 0.84f, 0.1f});
                                          animpic.set_active(false);
                                          auto& e = enemy.add<enemyscript>();
                                          e.child = &body;
                                          e.sword = &sword;
                                          e.blood = &blood_template();
                                          e.bloodpoint = &bloodpoint;
                                          e.deathsounds = {&kEnemyDeathClip};
                                          e.animpic = &animpic;
                                          auto& poser = enemy.add<enemyposer>();
                                          poser.body = &body;
                                          poser.sword = &sword;
                                      }};
    return t;
}

void build_prop(SceneObject& segment, StreetItem::Kind kind, Vec3 at) {
    using K = StreetItem::Kind;
    auto make = [&](const char* name) -> SceneObject& { return child(segment, name, at); };
    // Pickups float at the height of the coins, their meshes centred on their boxes.
    auto floating = [&](const char* name) -> SceneObject& {
        return child(segment, name, at + Vec3{0, 1, 0});
    };
    switch (kind) {
        case K::Gem: {
            SceneObject& o = floating("gem");
            o.set_tag("gem");
            box(o, {1.4f, 1.4f, 1.4f}, {}, layers::street, true);
            mesh(o, "gem", {0.9f, 1.1f, 0.9f}, {0.35f, 1.0f, 0.95f});
            break;
        }
        case K::Magnet: {
            SceneObject& o = floating("magnet");
            o.set_tag("magnet");
            box(o, {1.6f, 1.6f, 1.6f}, {}, layers::street, true);
            mesh(o, "magnet", {1.1f, 1.1f, 0.4f}, {1.0f, 0.45f, 0.4f});
            break;
        }
        case K::Boost: {
            SceneObject& o = floating("current");
            o.set_tag("current");
            box(o, {1.6f, 1.6f, 1.6f}, {}, layers::street, true);
            mesh(o, "bolt", {0.7f, 1.3f, 0.3f}, {0.55f, 0.8f, 1});
            break;
        }
        case K::Quad: {
            SceneObject& o = make("quad");
            o.set_tag("quad");
            box(o, {4, 0.2f, 4}, {0, 0.1f, 0}, layers::street, true);
            mesh(o, "quad", {4, 0.05f, 4}, {0.95f, 0.92f, 0.55f});
            break;
        }
        case K::Block: {
            // Hazards are dark and angular with white bands: told from the bright, round pickups by
            // shape and brightness whatever colours a player sees.
            SceneObject& o = make("barrier");
            box(o, {4, 4, 1.5f}, {0, 2, 0}, layers::street, false);
            mesh(child(o, "slab", {0, 1.9f, 0}), "box", {3.6f, 3.4f, 1.2f}, kHazardDark);
            for (float y : {1.2f, 2.6f})
                mesh(child(o, "hazardband", {0, y, -0.62f}), "box", {3.62f, 0.4f, 0.06f}, kHazardWhite);
            for (float x : {-1.85f, 1.85f})
                mesh(child(o, "barrierpost", {x, 2, 0}), "box", {0.35f, 4, 1.5f}, kHazardBlack);
            for (float x : {-1.2f, 0.0f, 1.2f})
                mesh(child(o, "spike", {x, 4.4f, 0}), "cone", {0.5f, 0.9f, 0.5f}, kHazardBlack);
            break;
        }
        case K::LowBlock: {
            SceneObject& o = make("hurdle");
            box(o, {4, 0.4f, 0.6f}, {0, 0.2f, 0}, layers::street, false);
            mesh(child(o, "rail", {0, 0.2f, 0}), "box", {4, 0.4f, 0.6f}, kHazardDark);
            for (float x : {-1.3f, 0.0f, 1.3f})
                mesh(child(o, "hazardband", {x, 0.2f, 0}), "box", {0.45f, 0.42f, 0.62f}, kHazardWhite);
            for (float x : {-2.05f, 2.05f})
                mesh(child(o, "hurdlepost", {x, 0.4f, 0}), "box", {0.22f, 0.8f, 0.7f}, kHazardBlack);
            break;
        }
        case K::Coins:
        case K::Enemy:
            break;  // coin places and enemy markers belong to the segment's lists
    }
}

namespace {

const platform::Template& arrow_template() {
    // Stored pointing its tip (local down) along the street.
    static const platform::Template t{"arrow",
                                      [](SceneObject& arrow) {
                                          arrow.set_tag("arrow");
                                          arrow.add<platform::Body>();
                                          box(arrow, {0.4f, 0.4f, 1.5f}, {}, layers::arrow, false);
                                          mesh(arrow, "arrow", {0.08f, 1.4f, 0.08f}, {0.9f, 0.8f, 0.6f});
                                          arrow.add<arrowscript>();
                                      },
                                      platform::Quat::euler(-90, 0, 0)};
    return t;
}

const platform::Template& sparkle_template() {
    static const platform::Template t{"coinpickparticle", [](SceneObject& fx) {
                                          mesh(fx, "sparkle", {0.6f, 0.6f, 0.6f}, {1, 0.95f, 0.5f});
                                          auto& burst = fx.add<effectmotion>();
                                          burst.grow = 0.12f;
                                          burst.spin = 300;
                                          burst.rise = 2.5f;
                                          burst.pulse = 0.25f;
                                          burst.pulse_rate = 5;
                                      }};
    return t;
}

const platform::Template& blood_template() {
    static const platform::Template t{"blood", [](SceneObject& fx) {
                                          mesh(fx, "blood", {0.8f, 0.05f, 0.8f}, {0.6f, 0, 0});
                                          fx.add<effectmotion>().grow = 0.25f;
                                      }};
    return t;
}

}  // namespace

const platform::Template* town_template(std::string_view name) {
    for (const platform::Template* t :
         {&coin_template(), &enemy_template(), &arrow_template(), &sparkle_template()})
        if (t->name == name) return t;
    return nullptr;
}

}  // namespace scenes

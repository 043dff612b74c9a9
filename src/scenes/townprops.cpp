#include "scenes/townprops.h"

#include "actors/enemyposer.h"
#include "actors/enemyscript.h"
#include "content/scenebuilder.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/sceneparts.h"
#include "scenes/townanimations.h"
#include "scenes/townfigures.h"
#include "scenes/townlayers.h"

namespace scenes {

using platform::SceneObject;
using platform::Vec3;

namespace {

const platform::AudioClip kEnemyDeathClip{"enemydeath"};

}  // namespace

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
                                          e.blood = content::find_template("blood");
                                          e.bloodpoint = &bloodpoint;
                                          e.deathsounds = {&kEnemyDeathClip};
                                          e.animpic = &animpic;
                                          auto& poser = enemy.add<enemyposer>();
                                          poser.body = &body;
                                          poser.sword = &sword;
                                      }};
    return t;
}

// What each kind of prop is built from: content/prop-KIND.template, named as the street file
// names the kind. Pickups float at the height of the coins.
struct PropFile {
    StreetItem::Kind kind;
    const char* file;
    bool floats;
};
constexpr PropFile kPropFiles[] = {
    {StreetItem::Kind::Gem, "prop-gem", true},      {StreetItem::Kind::Magnet, "prop-magnet", true},
    {StreetItem::Kind::Boost, "prop-boost", true},  {StreetItem::Kind::Quad, "prop-quad", false},
    {StreetItem::Kind::Block, "prop-block", false}, {StreetItem::Kind::LowBlock, "prop-lowblock", false},
};

void build_prop(SceneObject& segment, StreetItem::Kind kind, Vec3 at) {
    for (const PropFile& p : kPropFiles)
        if (p.kind == kind) content::build_in_place(segment, p.file, p.floats ? at + Vec3{0, 1, 0} : at);
}

const platform::Template* town_template(std::string_view name) {
    return name == enemy_template().name ? &enemy_template() : nullptr;
}

}  // namespace scenes

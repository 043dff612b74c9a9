/*
 * Builds what the rider meets on the street, and the scripts that answer to it. Each template is a
 * static made on its first call and returned by reference, so scripts can keep its address for the
 * whole run. build_prop() hangs pickups under a segment as triggers and obstacles as solid boxes.
 * build_rider_actors() wires the bow, the effects and the hazard trigger together and returns the
 * death script. build_death_panel() needs that script, so it comes second: it fills in the
 * script's last two pointers and ties the panel's buttons to its methods.
 */
#include "scenes/townprops.h"

#include "actors/archerbow.h"
#include "actors/arrowscript.h"
#include "actors/coinrotate.h"
#include "actors/effectmotion.h"
#include "actors/enemyposer.h"
#include "actors/enemyscript.h"
#include "actors/panelslide.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "scenes/sceneparts.h"
#include "scenes/townanimations.h"
#include "scenes/townfigures.h"
#include "scenes/townlayers.h"

namespace scenes {

using platform::Collider;
using platform::SceneObject;
using platform::Vec3;

namespace {

// The scripts below are handed the addresses of these clips, so they live at namespace scope and
// outlast every object that plays them.
const platform::AudioClip kCoinClip{"coin"};
const platform::AudioClip kPickClip{"pickable2"};
const platform::AudioClip kDeathClip{"deathsound"};
const platform::AudioClip kEnemyDeathClip{"enemydeath"};
constexpr Vec3 kHazardWhite{0.96f, 0.96f, 0.92f};
constexpr Vec3 kHazardDark{0.22f, 0.07f, 0.06f};
constexpr Vec3 kHazardBlack{0.07f, 0.07f, 0.08f};

// Declared early because enemy_template() takes its address; the definition stands further down,
// in the same unnamed namespace.
const platform::Template& blood_template();

}  // namespace

const platform::Template& coin_template() {
    static const platform::Template t{"coin", [](SceneObject& coin) {
                                          coin.set_tag("coin");
                                          // The trigger is a full 1.2 cube although the coin drawn
                                          // is only 0.2 thick, so a coin is met a little before
                                          // its mesh is touched.
                                          box(coin, {1.2f, 1.2f, 1.2f}, {}, layers::street, true);
                                          mesh(coin, "coin", {1, 1, 0.2f}, {1, 0.84f, 0.1f});
                                          coin.add<coinrotate>();
                                      }};
    return t;
}

const platform::Template& enemy_template() {
    static const platform::Template t{"enemy", [](SceneObject& enemy) {
                                          // A box is placed by its centre: 3 high and raised by
                                          // 1.5, it stands on the enemy's origin. The body's own
                                          // box is raised by half its height in the same way, and
                                          // lies 0.1 inside this one at each side.
                                          box(enemy, {1.6f, 3, 1.6f}, {0, 1.5f, 0}, layers::enemy, false);
                                          enemy.add<platform::AudioSource>();
                                          SceneObject& body = child(enemy, "body");
                                          box(body, {1.4f, 2.8f, 1.4f}, {0, 1.4f, 0}, layers::enemy, false);
                                          body.add<platform::Animator>(&enemy_graph());
                                          // The body starts switched off, while the enemy's own
                                          // box and scripts stay on. The script gets the body as
                                          // its child pointer below.
                                          body.set_active(false);
                                          // The sword hangs from the enemy and not from the body,
                                          // so it has an active state and a place of its own; the
                                          // figure builder, the script and the poser all share
                                          // this one object.
                                          SceneObject& sword = child(enemy, "sword", {0.62f, 1.9f, 0});
                                          build_enemy_figure(body, sword);
                                          SceneObject& bloodpoint = child(enemy, "bloodpoint", {0, 1.5f, 0});
                                          SceneObject& animpic = child(enemy, "animpic", {0, 4, 0});
                                          mesh(animpic, "coins20", {1, 1, 0.1f}, {1, 0.84f, 0.1f});
                                          animpic.set_active(false);
                                          // Scripts come after the children, since their fields
                                          // point at them. A new child that a script needs must be
                                          // made above this line.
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

// Adds one prop under the segment. Here `at` is the point on the ground: obstacles and the grate
// lift their own boxes and parts by half their height, while pickups are raised as a whole. Coins
// and enemies add nothing.
void build_prop(SceneObject& segment, StreetItem::Kind kind, Vec3 at) {
    using K = StreetItem::Kind;
    auto make = [&](const char* name) -> SceneObject& { return child(segment, name, at); };
    // Pickups float at the height of the coins, their meshes centred on their boxes.
    auto floating = [&](const char* name) -> SceneObject& {
        // With `at` on the ground, a gem's centre comes to height 1 and its 1.4 box covers 0.3 to
        // 1.7. The boxes of floating pickups therefore need no offset of their own.
        return child(segment, name, at + Vec3{0, 1, 0});
    };
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when a kind is added.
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
            // The boost goes by "current" in the scene, both as name and as tag; look for that
            // word, not for the kind's name.
            o.set_tag("current");
            box(o, {1.6f, 1.6f, 1.6f}, {}, layers::street, true);
            mesh(o, "bolt", {0.7f, 1.3f, 0.3f}, {0.55f, 0.8f, 1});
            break;
        }
        case K::Quad: {
            SceneObject& o = make("quad");
            o.set_tag("quad");
            // A trigger lying flat, from 0 to 0.2 above the ground, so it reports the rider
            // without stopping him.
            box(o, {4, 0.2f, 4}, {0, 0.1f, 0}, layers::street, true);
            // A loose iron drain grate that rattles away under the hooves for a moment: dull street
            // ironwork, nothing like the bright pickups, so nobody steers for it or from it.
            mesh(o, "quad", {3.4f, 0.05f, 3.4f}, {0.26f, 0.27f, 0.29f});
            // Slats 0.22 wide at steps of 0.8 leave gaps of 0.58. Each one reaches from 0.02 to
            // 0.08 in height, so it sinks slightly into the plate, whose top is at 0.025, and
            // shows above it.
            for (float z : {-1.2f, -0.4f, 0.4f, 1.2f})
                mesh(child(o, "grateslat", {0, 0.05f, z}), "box", {3.2f, 0.06f, 0.22f}, {0.46f, 0.48f, 0.5f});
            break;
        }
        case K::Block: {
            // Hazards are dark and angular with white bands: told from the bright, round pickups by
            // shape and brightness whatever colours a player sees.
            SceneObject& o = make("barrier");
            // This one solid box, from the ground up to 4, is the whole obstacle. The parts below
            // are only drawn, so moving or resizing them changes nothing in play.
            box(o, {4, 4, 1.5f}, {0, 2, 0}, layers::street, false);
            mesh(child(o, "slab", {0, 1.9f, 0}), "box", {3.6f, 3.4f, 1.2f}, kHazardDark);
            // The slab's near face is at z -0.6 and the bands reach to -0.65, so they stand out
            // from it instead of flickering in the same plane. They are on the -z side only, the
            // one a rider facing +z sees.
            for (float y : {1.2f, 2.6f})
                mesh(child(o, "hazardband", {0, y, -0.62f}), "box", {3.62f, 0.4f, 0.06f}, kHazardWhite);
            for (float x : {-1.85f, 1.85f})
                mesh(child(o, "barrierpost", {x, 2, 0}), "box", {0.35f, 4, 1.5f}, kHazardBlack);
            // The cones cover 3.95 to 4.85: their feet sink into the top of the box and their
            // points rise above it.
            for (float x : {-1.2f, 0.0f, 1.2f})
                mesh(child(o, "spike", {x, 4.4f, 0}), "cone", {0.5f, 0.9f, 0.5f}, kHazardBlack);
            break;
        }
        case K::LowBlock: {
            SceneObject& o = make("hurdle");
            // Only 0.4 high, against the 4 of the full barrier. The end posts rise to 0.8 and
            // stand partly outside the 4 wide box, but they have no collider, so they don't make
            // the hurdle harder to clear.
            box(o, {4, 0.4f, 0.6f}, {0, 0.2f, 0}, layers::street, false);
            mesh(child(o, "rail", {0, 0.2f, 0}), "box", {4, 0.4f, 0.6f}, kHazardDark);
            // The bands are 0.02 larger than the rail in height and depth, so they wrap it by 0.01
            // on each side and no two faces coincide.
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
                                          // Solid, and on a layer of its own, so the scene's layer
                                          // table decides what an arrow can hit.
                                          arrow.set_tag("arrow");
                                          arrow.add<platform::Body>();
                                          box(arrow, {0.4f, 0.4f, 1.5f}, {}, layers::arrow, false);
                                          mesh(arrow, "arrow", {0.08f, 1.4f, 0.08f}, {0.9f, 0.8f, 0.6f});
                                          arrow.add<arrowscript>();
                                      },
                                      platform::Quat::euler(-90, 0, 0)};
    return t;
}

// Only a mesh and a motion: with no box and no tag, a sparkle can be neither collected nor hit.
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
                                          // Only the growth is set; the other motion fields keep
                                          // their defaults.
                                          fx.add<effectmotion>().grow = 0.25f;
                                      }};
    return t;
}

}  // namespace

// Expects the rider to have its AudioSource already, since that pointer is fetched once, here. The
// script returned lives on the "hazard" child and keeps pointers to both animators, so they must
// last as long as it does.
death& build_rider_actors(SceneObject& rider, SceneObject& archer, platform::Animator& horse,
                          platform::Animator& man) {
    // The bow on the archer: its arrow leaves from the shooting clip's events.
    SceneObject& bow_obj = child(archer, "bow", {0.4f, 0.3f, 0.5f});
    auto& bow = bow_obj.add<archerbow>();
    SceneObject& dummy = child(bow_obj, "arrowdummy");
    mesh(dummy, "arrow", {0.08f, 0.08f, 1.2f}, {0.9f, 0.8f, 0.6f});
    // The arrow on the string is only for show and starts hidden; the one that flies is a clone of
    // arrowprefab.
    dummy.set_active(false);
    bow.arrowdummy = &dummy;
    // The bow sits 0.5 ahead of the archer, so this point is 2 ahead of him, well past the end of
    // the dummy arrow, which reaches 0.6 from the bow.
    bow.arrowinspos = &child(bow_obj, "arrowinspos", {0, 0, 1.5f});
    bow.arrowprefab = &arrow_template();
    // The animator calls these on this very bow, so the clip's timing decides when an arrow shows,
    // leaves and hides.
    man.bind_event<&archerbow::showarrow>(bow);
    man.bind_event<&archerbow::instantiatearrow>(bow);
    man.bind_event<&archerbow::hidearrow>(bow);

    SceneObject& boost_fx = child(rider, "boostparticel", {0, 1.5f, -2});
    mesh(boost_fx, "trail", {2, 2, 4}, {0.3f, 0.5f, 1});
    auto& rush = boost_fx.add<effectmotion>();
    rush.pulse = 0.12f;
    rush.pulse_rate = 7;
    // Both rider effects are built once and start switched off; the death script gets their
    // pointers below.
    boost_fx.set_active(false);
    SceneObject& shield_fx = child(rider, "sheildparticle", {0, 1.5f, 0});
    mesh(shield_fx, "shield", {3, 3.5f, 4.5f}, {0.5f, 0.9f, 1});
    auto& glow = shield_fx.add<effectmotion>();
    glow.spin = 40;
    glow.pulse = 0.05f;
    glow.pulse_rate = 1.5f;
    shield_fx.set_active(false);

    // The hazard volume: a trigger of its own layer, moving with the rider.
    SceneObject& hazard = child(rider, "hazard");
    hazard.add<platform::Body>();
    // With the rider's origin on the ground this covers heights 0.2 to 2.8 and 1.8 to the front
    // and back. A hurdle's box ends at 0.4, so the two overlap by 0.2, and a rise of more than
    // that clears it. Changing either box changes how high a jump must be.
    box(hazard, {1.6f, 2.6f, 3.6f}, {0, 1.5f, 0}, layers::hazard, true);
    // Separate from the rider's own source, which is passed on as `running`, so the two sounds
    // don't share one player.
    auto& pickup_sound = hazard.add<platform::AudioSource>();
    auto& rules = hazard.add<death>();
    rules.sound = &pickup_sound;
    rules.coinclip = &kCoinClip;
    rules.pickable2 = &kPickClip;
    rules.coinpickparticle = &sparkle_template();
    // A child of the rider, so the place for the sparkles moves along with him, 2 up and 2 ahead.
    rules.coinpickpos = &child(rider, "coinpickpos", {0, 2, 2});
    rules.boostparticel = &boost_fx;
    rules.sheildparticle = &shield_fx;
    rules.running = rider.get<platform::AudioSource>();
    rules.deathsound = &kDeathClip;
    rules.horse = &horse;
    rules.ArcherAnim = &man;
    return rules;
}

// Completes the script from build_rider_actors() with the panel and the gameplay object, then
// hands it the three choices.
void build_death_panel(SceneObject& panel, SceneObject& gameplay, death& rules) {
    rules.deathpanel = &panel;
    rules.gameplay = &gameplay;
    auto& backdrop = panel.add<platform::Image>();
    // A band across the top of the screen: the fallen horse and what it hit stay in view below.
    backdrop.rect = {460, 40, 1000, 400};
    backdrop.sprite = "deathpanel";
    auto& slide = panel.add<panelslide>();
    slide.panel = &backdrop;
    // Copied from the rectangle, so the rectangle has to be set first; a later change of its x
    // would leave this resting place behind.
    slide.restx = backdrop.rect.x;
    slide.target = &rules;
    // The buttons are 300 wide at steps of 320, which leaves gaps of 20. They run from 490 to 1430
    // inside a band from 460 to 1460, so the margin is 30 at both ends.
    auto& gem = button(panel, "gemrevive", {490, 280, 300, 120}, "Revive: 1 gem");
    gem.on_click<&death::clickonreward>(rules);
    auto& advert = button(panel, "advertrevive", {810, 280, 300, 120}, "Revive: watch");
    advert.on_click<&death::ShowRewardedAd>(rules);
    auto& giveup = button(panel, "giveup", {1130, 280, 300, 120}, "No thanks");
    giveup.on_click<&death::gameover>(rules);
    // Relies on button() giving each button a Text below it; the pointer is used unchecked.
    for (auto* b : {&gem, &advert, &giveup}) b->object().get_in_children<platform::Text>()->font_size = 40;
}

}  // namespace scenes

/*
 * Builds the horse, the archer and the enemy from simple meshes. Parts that are to move hang from
 * pivot objects set at the joint, and the horse and archer builders return a model of pointers to
 * those pivots and meshes, so that a poser can move them without searching by name. The objects
 * belong to the scene, and a model is valid only while they exist. Along z the horse and archer
 * face forward and the enemy faces back.
 */
#include "scenes/townfigures.h"

#include <string>

#include "platform/render.h"
#include "scenes/sceneparts.h"

namespace scenes {

using platform::MeshRenderer;
using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

namespace {

// The coat's colour before a look is chosen, and the colours of tack and hair.
constexpr Vec3 kCoat{0.50f, 0.30f, 0.16f};
constexpr Vec3 kHair{0.10f, 0.07f, 0.05f};
constexpr Vec3 kHoof{0.16f, 0.14f, 0.13f};
// Leather, cloth and gold are shared by the horse's tack and the archer's gear, so a change here
// shows on both.
constexpr Vec3 kLeather{0.33f, 0.18f, 0.08f};
constexpr Vec3 kCloth{0.72f, 0.12f, 0.10f};
constexpr Vec3 kGold{0.95f, 0.78f, 0.25f};

// An object with no mesh of its own, whose origin is the joint. Meshes are hung off to one side of
// it, so turning the pivot swings them about the joint and not about their middles.
SceneObject& pivot(SceneObject& parent, const char* name, Vec3 at, Quat rotation = Quat::identity()) {
    SceneObject& o = child(parent, name, at);
    o.set_local_rotation(rotation);
    return o;
}

}  // namespace

// The prefix goes on the pose and the body alone: "ragdoll" gives "ragdollpose" and "ragdollbody".
// Other names repeat between two horses, and "leg" repeats within one, so parts are to be reached
// through the model.
HorseModel build_horse(SceneObject& horse, const char* prefix) {
    const std::string p = prefix;
    HorseModel m;
    SceneObject& pose = child(horse, (p + "pose").c_str());
    m.pose = &pose;
    // Collects the renderers that change colour with the horse's look. Hair, hooves, eyes and tack
    // are made without it and keep their colours.
    auto coat = [&](MeshRenderer& r) -> MeshRenderer& {
        m.coat.push_back(&r);
        return r;
    };
    m.body = &coat(piece(pose, (p + "body").c_str(), "sphere", {0, 1.75f, 0}, {1.1f, 1.05f, 2.7f}, kCoat));
    coat(piece(pose, "chest", "sphere", {0, 1.78f, 0.85f}, {1.05f, 1.15f, 1.3f}, kCoat));
    coat(piece(pose, "rump", "sphere", {0, 1.85f, -0.85f}, {1.15f, 1.1f, 1.3f}, kCoat));

    SceneObject& neck = pivot(pose, "neck", {0, 2.0f, 1.15f});
    m.neck = &neck;
    coat(piece(neck, "neckpart", "capsule", {0, 0.55f, 0.05f}, {0.5f, 1.35f, 0.62f}, kCoat));
    piece(neck, "mane", "box", {0, 0.62f, -0.26f}, {0.12f, 1.25f, 0.16f}, kHair);
    // The head hangs from the neck, so it follows when the neck turns, with its own tilt of 10
    // degrees on top.
    SceneObject& head = pivot(neck, "head", {0, 1.15f, 0.1f}, Quat::euler(10, 0, 0));
    coat(piece(head, "skull", "box", {0, 0, 0.3f}, {0.44f, 0.5f, 1.0f}, kCoat));
    piece(head, "muzzle", "box", {0, -0.06f, 0.78f}, {0.36f, 0.36f, 0.2f}, kHair);
    coat(piece(head, "ear", "cone", {0.13f, 0.32f, -0.05f}, {0.12f, 0.26f, 0.1f}, kCoat));
    coat(piece(head, "ear", "cone", {-0.13f, 0.32f, -0.05f}, {0.12f, 0.26f, 0.1f}, kCoat));
    piece(head, "eye", "sphere", {0.23f, 0.1f, 0.2f}, {0.06f, 0.08f, 0.08f}, {0.02f, 0.02f, 0.02f});
    piece(head, "eye", "sphere", {-0.23f, 0.1f, 0.2f}, {0.06f, 0.08f, 0.08f}, {0.02f, 0.02f, 0.02f});
    piece(head, "bridle", "box", {0, 0.02f, 0.45f}, {0.47f, 0.08f, 0.08f}, kLeather);

    SceneObject& tail = pivot(pose, "tail", {0, 2.05f, -1.45f});
    m.tail = &tail;
    piece(tail, "tailhair", "capsule", {0, -0.55f, 0}, {0.24f, 1.2f, 0.24f}, kHair);

    // The order fixes what an index in m.legs means: 0 and 1 are the front pair, 2 and 3 the hind
    // pair, with the +x side first in each.
    const Vec3 hips[4] = {
        {0.33f, 1.5f, 0.95f}, {-0.33f, 1.5f, 0.95f}, {0.33f, 1.55f, -0.95f}, {-0.33f, 1.55f, -0.95f}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& leg = pivot(pose, "leg", hips[i]);
        m.legs[i] = &leg;
        const float h = hips[i].y;
        coat(piece(leg, "thigh", "capsule", {0, -0.38f, 0}, {0.3f, 0.85f, 0.36f}, kCoat));
        // Sized from the hip height so that the hoof's sole lands at the pose's y of 0. For h 1.5
        // the cannon is centred at -1.11 and 0.5 long, from -0.86 to -1.36; the hoof runs from
        // -1.32 to -1.5 and hides the joint. The hind legs, with h 1.55, keep the same top and the
        // same overlap of 0.04.
        coat(piece(leg, "cannon", "cylinder", {0, -(h - 0.18f) * 0.5f - 0.45f, 0}, {0.17f, h - 1.0f, 0.17f},
                   kCoat));
        piece(leg, "hoof", "cylinder", {0, -h + 0.09f, 0.02f}, {0.24f, 0.18f, 0.26f}, kHoof);
    }

    // Tack: saddle, cloth and reins ride with the body.
    piece(pose, "saddlecloth", "box", {0, 2.26f, -0.05f}, {1.2f, 0.06f, 1.15f}, kCloth);
    piece(pose, "saddleseat", "box", {0, 2.36f, -0.05f}, {0.8f, 0.18f, 0.85f}, kLeather);
    piece(pose, "pommel", "box", {0, 2.5f, 0.35f}, {0.3f, 0.2f, 0.12f}, kGold);
    // Hung from the pose and not from the neck, so the reins don't follow a turn of the neck
    // pivot.
    piece(pose, "reins", "box", {0, 2.55f, 1.1f}, {0.5f, 0.05f, 1.2f}, kLeather, Quat::euler(-25, 0, 0));
    return m;
}

// The bow must already stand at its final local position, because the bow arm is measured against
// it below.
ArcherModel build_archer(SceneObject& man, SceneObject& bow) {
    constexpr Vec3 kTunic{0.12f, 0.30f, 0.62f};
    constexpr Vec3 kSkin{0.86f, 0.66f, 0.50f};
    constexpr Vec3 kSteel{0.78f, 0.80f, 0.84f};
    constexpr Vec3 kBoot{0.16f, 0.11f, 0.08f};
    constexpr Vec3 kWood{0.45f, 0.26f, 0.10f};
    ArcherModel m;
    SceneObject& pose = child(man, "archerpose");
    m.pose = &pose;
    piece(pose, "hips", "box", {0, 0.15f, 0}, {0.55f, 0.3f, 0.42f}, kTunic);
    piece(pose, "torso", "box", {0, 0.62f, 0}, {0.56f, 0.68f, 0.36f}, kTunic);
    piece(pose, "belt", "box", {0, 0.32f, 0}, {0.6f, 0.08f, 0.4f}, kGold);
    piece(pose, "quiver", "cylinder", {-0.2f, 0.75f, -0.26f}, {0.18f, 0.7f, 0.18f}, kLeather,
          Quat::euler(0, 0, 25));
    piece(pose, "cape", "box", {0, 0.6f, -0.22f}, {0.5f, 0.75f, 0.05f}, kCloth, Quat::euler(-12, 0, 0));
    piece(pose, "riderhead", "sphere", {0, 1.2f, 0.02f}, {0.36f, 0.42f, 0.38f}, kSkin);
    piece(pose, "helmet", "cone", {0, 1.5f, 0.02f}, {0.42f, 0.36f, 0.42f}, kSteel);
    piece(pose, "plume", "box", {0, 1.72f, -0.05f}, {0.06f, 0.2f, 0.22f}, kCloth);
    // One pass per side, mirrored by the sign of x. The thighs reach forward and the shins sit
    // further out, which gives a rider's seat.
    for (float side : {1.0f, -1.0f}) {
        piece(pose, "thighs", "box", {0.34f * side, 0.08f, 0.2f}, {0.2f, 0.2f, 0.55f}, kTunic);
        piece(pose, "shin", "box", {0.46f * side, -0.3f, 0.4f}, {0.17f, 0.62f, 0.2f}, kBoot,
              Quat::euler(-10, 0, 0));
    }

    // The bow is held out on the right, its grip at shoulder height; limbs curve back to the tips.
    m.bow = &bow;
    m.grip = {0, 0.5f, 0.1f};
    // These points are in the bow's own space. The nock is (0, 0.5, -0.08) and the tips are at y
    // 1.16 and -0.16. Each limb is 0.62 long and turned 22 degrees so that its outer end comes
    // close to its tip; moving a tip means changing the limb as well.
    m.nock = m.grip + Vec3{0, 0, -0.18f};
    m.upper_tip = m.grip + Vec3{0, 0.66f, -0.2f};
    m.lower_tip = m.grip + Vec3{0, -0.66f, -0.2f};
    piece(bow, "grip", "box", m.grip, {0.08f, 0.22f, 0.1f}, kLeather);
    piece(bow, "limb", "box", m.grip + Vec3{0, 0.36f, -0.07f}, {0.06f, 0.62f, 0.07f}, kWood,
          Quat::euler(-22, 0, 0));
    piece(bow, "limb", "box", m.grip + Vec3{0, -0.36f, -0.07f}, {0.06f, 0.62f, 0.07f}, kWood,
          Quat::euler(22, 0, 0));
    m.upperstring = &child(bow, "bowstring");
    // One unit long in z, so scaling z by a distance gives a string of that length. The two
    // halves, upper and lower, let the string bend at the nock.
    mesh(*m.upperstring, "box", {0.015f, 0.015f, 1}, {0.95f, 0.93f, 0.85f});
    m.lowerstring = &child(bow, "bowstring");
    mesh(*m.lowerstring, "box", {0.015f, 0.015f, 1}, {0.95f, 0.93f, 0.85f});

    // Arms: the bow arm reaches the grip; the string arm is laid from its shoulder to the nock
    // each frame by the poser.
    const Vec3 bow_shoulder{0.3f, 0.88f, 0.05f};
    // Adding the two is enough only while the bow is a direct child of the man with no turn or
    // scale of its own. The pose sits at the man's origin, so the result also holds in the pose's
    // space.
    const Vec3 grip_in_man = bow.local_position() + m.grip;
    SceneObject& bowarm =
        pivot(pose, "bowarm", bow_shoulder, Quat::look_rotation(grip_in_man - bow_shoulder, {0, 1, 0}));
    // The pivot's z axis points at the grip, so a box centred at half the reach runs from shoulder
    // to hand. With the bow at (0.6, 0.3, 0.5) the grip is at (0.6, 0.8, 0.6), and the reach is
    // about 0.63.
    const float reach = (grip_in_man - bow_shoulder).length();
    piece(bowarm, "arm", "box", {0, 0, reach / 2}, {0.14f, 0.14f, reach}, kTunic);
    piece(bowarm, "hand", "sphere", {0, 0, reach}, {0.13f, 0.13f, 0.13f}, kSkin);
    m.drawarm = &pivot(pose, "drawarm", {-0.3f, 0.88f, 0.05f});
    // The 0.6 length is a starting value. The mesh is kept in the model along with its pivot, so
    // its length can be changed as well as its direction.
    m.drawarm_mesh = &piece(*m.drawarm, "arm", "box", {0, 0, 0.3f}, {0.14f, 0.14f, 0.6f}, kTunic);
    return m;
}

// Body and sword are separate objects supplied by the caller, so the sword arm can swing while the
// body stands still. The front is towards -z, as the visor, boots and shield show, which sets the
// enemy face to face with a horse heading along +z.
void build_enemy_figure(SceneObject& body, SceneObject& sword) {
    // A bright orange tabard, plume and shield: at a hundred units it reads as a figure, and in grey
    // it sits between the dark barriers and their white bands.
    constexpr Vec3 kArmour{0.92f, 0.36f, 0.10f};
    constexpr Vec3 kDark{0.10f, 0.09f, 0.10f};
    constexpr Vec3 kFace{0.80f, 0.62f, 0.50f};
    constexpr Vec3 kBlade{0.92f, 0.94f, 0.98f};
    for (float side : {1.0f, -1.0f}) {
        piece(body, "leg", "box", {0.22f * side, 0.45f, 0}, {0.3f, 0.9f, 0.34f}, kDark);
        piece(body, "boot", "box", {0.22f * side, 0.08f, -0.06f}, {0.32f, 0.16f, 0.46f}, kDark);
    }
    piece(body, "armour", "box", {0, 1.4f, 0}, {0.95f, 1.05f, 0.55f}, kArmour);
    piece(body, "pauldron", "sphere", {0.55f, 1.9f, 0}, {0.4f, 0.3f, 0.45f}, kDark);
    piece(body, "pauldron", "sphere", {-0.55f, 1.9f, 0}, {0.4f, 0.3f, 0.45f}, kDark);
    piece(body, "face", "sphere", {0, 2.2f, 0}, {0.44f, 0.5f, 0.44f}, kFace);
    piece(body, "helm", "cone", {0, 2.62f, 0}, {0.56f, 0.6f, 0.56f}, kDark);
    piece(body, "visor", "box", {0, 2.25f, -0.2f}, {0.46f, 0.08f, 0.08f}, kDark);
    piece(body, "plume", "cone", {0, 3.1f, 0}, {0.34f, 0.6f, 0.34f}, kArmour);
    // The quarter turn stands the disc upright, so its 0.1 thickness lies along z, from -0.23 to
    // -0.13. The boss reaches to -0.30 and so stands out in front.
    piece(body, "shield", "cylinder", {-0.62f, 1.35f, -0.18f}, {0.8f, 0.1f, 0.8f}, kArmour,
          Quat::euler(90, 0, 0));
    piece(body, "shieldboss", "sphere", {-0.62f, 1.35f, -0.25f}, {0.2f, 0.2f, 0.1f}, kBlade);

    // The sword arm hangs from the shoulder; the blade carries on past the hand, tipped forward.
    piece(sword, "swordarm", "box", {0, -0.35f, 0}, {0.2f, 0.72f, 0.22f}, kArmour);
    // The hilt sits where the arm box ends. Turning by -150 degrees points its y axis down and
    // towards the front, 30 degrees off hanging straight, and the blade, built along that axis,
    // follows.
    SceneObject& hand = pivot(sword, "hilt", {0, -0.72f, 0}, Quat::euler(-150, 0, 0));
    piece(hand, "blade", "sword", {0, 0.9f, 0}, {0.26f, 1.9f, 0.08f}, kBlade);
}

}  // namespace scenes

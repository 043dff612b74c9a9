#include "scenes/menustage.h"

#include "platform/runtime.h"
#include "scenes/menucatalogue.h"
#include "scenes/sceneparts.h"

namespace scenes {

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

namespace {

constexpr Vec3 kMane{0.12f, 0.09f, 0.07f};
constexpr Vec3 kLeather{0.36f, 0.2f, 0.1f};
constexpr Vec3 kTunic{0.62f, 0.14f, 0.12f};
constexpr Vec3 kSkin{0.9f, 0.72f, 0.55f};
constexpr Vec3 kTrousers{0.22f, 0.2f, 0.3f};

// A shape at a place under `parent`, turned by `roll` degrees in the side view.
platform::MeshRenderer& part(SceneObject& parent, const char* name, const char* shape, Vec3 at, Vec3 size,
                             Vec3 color, float roll = 0) {
    SceneObject& o = child(parent, name, at);
    if (roll != 0) o.set_local_rotation(Quat::euler(0, 0, roll));
    mesh(o, shape, size, color);
    return *o.get<platform::MeshRenderer>();
}

SceneObject& camera(platform::Scene& s, const char* name, Vec3 at, float pitch, float yaw) {
    SceneObject& o = s.create(name);
    o.set_position(at);
    o.set_rotation(Quat::euler(pitch, yaw, 0));
    o.add<platform::Camera>();
    return o;
}

// A standing archer, facing +z, feet at the object's origin.
SceneObject& standing_archer(platform::Scene& s, SceneObject& parent, Vec3 at) {
    SceneObject& figure = s.create("showcasearcher", &parent);
    figure.set_position(at);
    part(figure, "legs", "box", {0, 0.45f, 0}, {0.42f, 0.9f, 0.28f}, kTrousers);
    part(figure, "torso", "box", {0, 1.25f, 0}, {0.5f, 0.75f, 0.3f}, kTunic);
    part(figure, "head", "sphere", {0, 1.82f, 0}, {0.34f, 0.38f, 0.34f}, kSkin);
    part(figure, "hood", "cone", {0, 2.08f, 0}, {0.36f, 0.25f, 0.36f}, kTunic);
    part(figure, "arm", "box", {0.38f, 1.3f, 0.18f}, {0.14f, 0.14f, 0.5f}, kTunic);
    return figure;
}

// A bow standing upright: two limbs bent back from the grip, and the string.
void bow(SceneObject& o, const Gear& g) {
    const float l = g.length;
    part(o, "upperlimb", "box", {0.03f, l * 0.25f, 0}, {0.05f, l * 0.5f, 0.06f}, g.body, -8);
    part(o, "lowerlimb", "box", {0.03f, -l * 0.25f, 0}, {0.05f, l * 0.5f, 0.06f}, g.body, 8);
    part(o, "grip", "box", {0, 0, 0}, {0.08f, 0.2f, 0.09f}, g.accent);
    part(o, "string", "box", {-0.06f, 0, 0}, {0.01f, l * 0.96f, 0.01f}, {0.92f, 0.9f, 0.85f});
}

// A quiver on the back, five arrows of the kind showing their fletching.
void quiver(SceneObject& o, const Gear& g) {
    part(o, "case", "cylinder", {0, 0, 0}, {0.24f, 0.75f, 0.24f}, kLeather);
    part(o, "rim", "cylinder", {0, 0.38f, 0}, {0.27f, 0.05f, 0.27f}, g.body);
    for (int i = 0; i < 5; ++i) {
        const float x = -0.08f + 0.04f * static_cast<float>(i);
        const float y = 0.5f + 0.03f * static_cast<float>(i % 2);
        part(o, "shaft", "cylinder", {x, y, 0}, {0.02f, g.length * 0.35f, 0.02f}, g.body);
        part(o, "fletching", "wedge", {x, y + g.length * 0.17f, 0}, {0.05f, 0.14f, 0.05f}, g.accent);
    }
}

}  // namespace

MenuStage build_menu_stage(platform::Runtime& rt) {
    auto& s = rt.scene();
    MenuStage st;

    // The yard the horse stands in.
    SceneObject& yard = s.create("menuyard");
    part(yard, "ground", "disc", {0, -0.05f, 4}, {26, 0.1f, 26}, {0.52f, 0.44f, 0.32f});
    part(yard, "wall", "box", {0, 3, 12}, {40, 6, 0.6f}, {0.72f, 0.6f, 0.46f});
    for (int i = 0; i < 7; ++i) {
        const float x = -7.5f + 2.5f * static_cast<float>(i);
        part(yard, "post", "box", {x, 0.6f, 4.5f}, {0.18f, 1.2f, 0.18f}, {0.42f, 0.28f, 0.16f});
    }
    part(yard, "rail", "box", {0, 1.0f, 4.5f}, {15.2f, 0.12f, 0.1f}, {0.5f, 0.34f, 0.2f});

    // The preview horse, side on, facing the buttons.
    SceneObject& horse = s.create("menuhorse");
    horse.set_position({-2.6f, 0, 0});
    auto coat = [&](const char* name, const char* shape, Vec3 at, Vec3 size, float roll = 0) {
        auto& m = part(horse, name, shape, at, size, {0.5f, 0.3f, 0.15f}, roll);
        m.materials.push_back({"coat", nullptr});
        st.horse.push_back(&m);
    };
    coat("body", "sphere", {0, 1.55f, 0}, {2.3f, 1.05f, 0.9f});
    coat("chest", "sphere", {0.8f, 1.6f, 0}, {0.95f, 1.0f, 0.85f});
    coat("neck", "box", {1.2f, 2.2f, 0}, {0.45f, 1.15f, 0.45f}, -35);
    coat("head", "box", {1.75f, 2.7f, 0}, {0.85f, 0.38f, 0.38f}, -30);
    for (float x : {-0.75f, 0.75f})
        for (float z : {-0.27f, 0.27f}) {
            coat("leg", "cylinder", {x, 0.6f, z}, {0.2f, 1.1f, 0.2f});
            part(horse, "hoof", "box", {x, 0.06f, z}, {0.24f, 0.12f, 0.24f}, kMane);
        }
    part(horse, "mane", "box", {1.05f, 2.4f, 0}, {0.16f, 1.0f, 0.5f}, kMane, -35);
    part(horse, "tail", "box", {-1.25f, 1.35f, 0}, {0.14f, 1.0f, 0.16f}, kMane, 25);
    part(horse, "ear", "cone", {1.5f, 3.05f, 0}, {0.12f, 0.22f, 0.12f}, kMane);

    st.saddle = &child(horse, "HorseSdle");
    part(*st.saddle, "seat", "box", {-0.05f, 2.12f, 0}, {0.75f, 0.16f, 0.98f}, kLeather);
    st.strips = &child(horse, "Strips");
    part(*st.strips, "girth", "box", {0.15f, 1.55f, 0}, {0.12f, 1.08f, 0.94f}, {0.25f, 0.14f, 0.08f});
    st.reins = &child(horse, "Reins");
    part(*st.reins, "rein", "box", {0.95f, 2.35f, 0}, {1.3f, 0.04f, 0.5f}, {0.25f, 0.14f, 0.08f}, 18);
    st.mask = &child(horse, "Mask");
    part(*st.mask, "noseband", "box", {1.95f, 2.6f, 0}, {0.12f, 0.42f, 0.42f}, {0.75f, 0.62f, 0.2f}, -30);

    st.rider = &child(horse, "Archer");
    part(*st.rider, "thigh", "box", {0.05f, 2.3f, 0}, {0.5f, 0.3f, 1.0f}, kTrousers);
    part(*st.rider, "torso", "box", {-0.05f, 2.8f, 0}, {0.45f, 0.8f, 0.38f}, kTunic, -6);
    part(*st.rider, "head", "sphere", {0, 3.42f, 0}, {0.34f, 0.38f, 0.34f}, kSkin);
    part(*st.rider, "hood", "cone", {-0.02f, 3.68f, 0}, {0.36f, 0.25f, 0.36f}, kTunic);
    SceneObject& ridersbow = child(*st.rider, "ridersbow", {0.45f, 2.9f, -0.3f});
    bow(ridersbow, kBows[0]);

    st.mainmenucam = &camera(s, "mainmenucam", {0, 2.4f, -8.5f}, 6, 0);

    // The bow showcase: an archer holding the shown bow, seen from the front.
    st.bowselectionobject = &s.create("bowselectionobject");
    SceneObject& bowman = standing_archer(s, *st.bowselectionobject, {40, 0, 0});
    for (int i = 0; i < 8; ++i) {
        SceneObject& b = child(bowman, "bowinhand", {0.42f, 1.3f, -0.1f});
        b.set_name("bowinhand" + std::to_string(i));
        bow(b, kBows[i]);
        b.set_active(i == 0);
        st.bowsinhand[i] = &b;
    }
    st.bowselectionobject->set_active(false);
    st.bowselectioncamera = &camera(s, "bowselectioncamera", {39.2f, 1.45f, -2.6f}, 2, 12);
    st.bowselectioncamera->set_active(false);

    // The arrow showcase: the same archer from behind, the quiver on the back.
    st.arrowselectionobject = &s.create("arrowselectionobject");
    SceneObject& quiverman = standing_archer(s, *st.arrowselectionobject, {80, 0, 0});
    for (int i = 0; i < 8; ++i) {
        SceneObject& q = child(quiverman, "quiver", {0.1f, 1.3f, -0.22f});
        q.set_name("quiver" + std::to_string(i));
        q.set_local_rotation(Quat::euler(0, 0, -18));
        quiver(q, kArrows[i]);
        q.set_active(i == 0);
        st.quiver[i] = &q;
    }
    st.arrowselectionobject->set_active(false);
    st.arrowselectioncamera = &camera(s, "arrowselectioncamera", {80.9f, 1.7f, -2.4f}, 6, -14);
    st.arrowselectioncamera->set_active(false);
    return st;
}

}  // namespace scenes

#include "scenes/menustage.h"

#include "platform/runtime.h"
#include "scenes/menucatalogue.h"
#include "scenes/sceneparts.h"
#include "scenes/townfigures.h"
#include "scenes/townscenery.h"

namespace scenes {

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

namespace {

constexpr float kStreetLength = 220;
constexpr float kRoadWidth = 24;
constexpr Vec3 kShowcase{0, 0, 60};  // where the shop's archer stands, down the street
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
SceneObject& standing_archer(platform::Scene& s, SceneObject& parent, Vec3 at, float yaw) {
    SceneObject& figure = s.create("showcasearcher", &parent);
    figure.set_position(at);
    figure.set_rotation(Quat::euler(0, yaw, 0));
    for (float side : {1.0f, -1.0f}) {
        part(figure, "leg", "box", {0.13f * side, 0.45f, 0}, {0.18f, 0.9f, 0.22f}, kTrousers);
        part(figure, "boot", "box", {0.13f * side, 0.07f, -0.04f}, {0.2f, 0.14f, 0.3f},
             {0.16f, 0.11f, 0.08f});
        part(figure, "arm", "box", {0.34f * side, 1.28f, 0}, {0.13f, 0.62f, 0.15f}, kTunic, 6 * side);
        part(figure, "hand", "sphere", {0.38f * side, 0.95f, 0}, {0.12f, 0.12f, 0.12f}, kSkin);
    }
    part(figure, "torso", "box", {0, 1.28f, 0}, {0.52f, 0.7f, 0.3f}, kTunic);
    part(figure, "belt", "box", {0, 0.96f, 0}, {0.54f, 0.08f, 0.32f}, {0.95f, 0.78f, 0.25f});
    part(figure, "head", "sphere", {0, 1.82f, 0}, {0.32f, 0.36f, 0.32f}, kSkin);
    part(figure, "hood", "cone", {0, 2.06f, 0}, {0.36f, 0.26f, 0.36f}, kTunic);
    for (float side : {1.0f, -1.0f})
        part(figure, "eye", "sphere", {0.07f * side, 1.86f, 0.15f}, {0.05f, 0.06f, 0.04f},
             {0.05f, 0.04f, 0.04f});
    return figure;
}

// A bow standing upright: two limbs bent back from the grip, and the string.
void bow(SceneObject& o, const Gear& g) {
    const float l = g.length;
    part(o, "upperlimb", "box", {0.07f, l * 0.24f, 0}, {0.07f, l * 0.5f, 0.08f}, g.body, -16);
    part(o, "lowerlimb", "box", {0.07f, -l * 0.24f, 0}, {0.07f, l * 0.5f, 0.08f}, g.body, 16);
    part(o, "grip", "box", {0, 0, 0}, {0.1f, 0.22f, 0.11f}, g.accent);
    part(o, "tip", "sphere", {0.2f, l * 0.47f, 0}, {0.08f, 0.08f, 0.08f}, g.accent);
    part(o, "tip", "sphere", {0.2f, -l * 0.47f, 0}, {0.08f, 0.08f, 0.08f}, g.accent);
    part(o, "string", "box", {0.2f, 0, 0}, {0.012f, l * 0.94f, 0.012f}, {0.95f, 0.93f, 0.86f});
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

    // The old town's street, the horse standing in it side on, facing the buttons.
    SceneObject& street = s.create("menustreet");
    street.set_position({0, 0, -12});
    SceneObject& road = child(street, "road", {0, 0, kStreetLength / 2});
    mesh(road, "ground", {kRoadWidth, 0.2f, kStreetLength}, {0.45f, 0.42f, 0.38f});
    dress_segment(street, 2, kStreetLength, kRoadWidth);

    SceneObject& horse = s.create("menuhorse");
    horse.set_position({-2.4f, 0, 0.5f});
    horse.set_rotation(Quat::euler(0, 75, 0));
    const HorseModel model = build_horse(horse, "menuhorse");
    for (auto* part : model.coat) {
        part->materials = {{"coat", nullptr}};
        st.horse.push_back(part);
    }
    // The harness in four pieces the archer selection can take off: saddle, girth cloth, reins
    // and the bridle on the head.
    auto harness = [&](const char* name, std::initializer_list<SceneObject*> parts) {
        SceneObject& h = child(*model.pose, name);
        for (auto* p : parts)
            if (p) p->set_parent(&h);
        return &h;
    };
    SceneObject* head = model.neck->find_child("head");
    st.saddle =
        harness("HorseSdle", {model.pose->find_child("saddleseat"), model.pose->find_child("pommel")});
    st.strips = harness("Strips", {model.pose->find_child("saddlecloth")});
    st.reins = harness("Reins", {model.pose->find_child("reins")});
    st.mask = harness("Mask", {head ? head->find_child("bridle") : nullptr});

    st.rider = &child(*model.pose, "Archer", {0, 2.2f, 0});
    SceneObject& ridersbow = child(*st.rider, "bow", {0.4f, 0.3f, 0.5f});
    build_archer(*st.rider, ridersbow);

    st.mainmenucam = &camera(s, "mainmenucam", {0.3f, 2.4f, -7.2f}, 5, 0);

    // The bow showcase: an archer holding the shown bow, seen from the front.
    st.bowselectionobject = &s.create("bowselectionobject");
    // Both stand down the street, out of the menu camera's sight; only one is ever shown.
    SceneObject& bowman = standing_archer(s, *st.bowselectionobject, kShowcase, 180);
    for (int i = 0; i < 8; ++i) {
        SceneObject& b = child(bowman, "bowinhand", {-0.45f, 1.0f, 0.15f});
        b.set_local_rotation(Quat::euler(0, 180, 0));  // the curve toward the camera's side
        b.set_name("bowinhand" + std::to_string(i));
        bow(b, shop_bows()[i]);
        b.set_active(i == 0);
        st.bowsinhand[i] = &b;
    }
    st.bowselectionobject->set_active(false);
    st.bowselectioncamera = &camera(s, "bowselectioncamera", kShowcase + Vec3{1.2f, 1.25f, -3.1f}, 2, 0);
    st.bowselectioncamera->set_active(false);

    // The arrow showcase: the same archer from behind, the quiver on the back.
    st.arrowselectionobject = &s.create("arrowselectionobject");
    SceneObject& quiverman = standing_archer(s, *st.arrowselectionobject, kShowcase, 0);
    for (int i = 0; i < 8; ++i) {
        SceneObject& q = child(quiverman, "quiver", {0.08f, 1.3f, -0.24f});
        q.set_name("quiver" + std::to_string(i));
        q.set_local_rotation(Quat::euler(0, 0, -18));
        quiver(q, shop_arrows()[i]);
        q.set_active(i == 0);
        st.quiver[i] = &q;
    }
    st.arrowselectionobject->set_active(false);
    st.arrowselectioncamera = &camera(s, "arrowselectioncamera", kShowcase + Vec3{1.0f, 1.5f, -2.8f}, 6, 0);
    st.arrowselectioncamera->set_active(false);
    return st;
}

}  // namespace scenes

#include "scenes/townscenery.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "actors/envirnoment.h"
#include "platform/render.h"
#include "scenes/sceneparts.h"

namespace scenes {

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

namespace {

constexpr Vec3 kPavement{0.56f, 0.53f, 0.49f};
constexpr Vec3 kYard{0.42f, 0.50f, 0.30f};
constexpr Vec3 kWindow{0.16f, 0.20f, 0.28f};
constexpr Vec3 kLamp{0.18f, 0.18f, 0.20f};
constexpr float kPiece = 20;

// Plaster and roof colours of the old town, and the shutters'.
constexpr std::array<Vec3, 6> kWalls{{{0.90f, 0.84f, 0.70f},
                                      {0.84f, 0.62f, 0.42f},
                                      {0.76f, 0.46f, 0.36f},
                                      {0.70f, 0.76f, 0.78f},
                                      {0.78f, 0.80f, 0.62f},
                                      {0.94f, 0.92f, 0.88f}}};
constexpr std::array<Vec3, 3> kRoofs{{{0.55f, 0.22f, 0.14f}, {0.30f, 0.30f, 0.34f}, {0.62f, 0.34f, 0.20f}}};

// A small fixed hash: the same street every run, different houses along it.
std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
float pick(std::uint32_t h, float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(h % 1000) / 999.0f;
}

// A house of `floors` floors with its front to the street; side is +1 on the right, -1 on the left.
void house(SceneObject& segment, float side, float z, float frontage, std::uint32_t h, float street_edge) {
    const float depth = pick(h >> 3, 8, 12);
    const int floors = 2 + static_cast<int>(h % 4);
    const float height = 3.4f * static_cast<float>(floors) + 0.6f;
    const float x = side * (street_edge + depth / 2);
    SceneObject& home = child(segment, "house", {x, height / 2, z});
    mesh(home, "box", {depth, height, frontage}, kWalls[(h >> 5) % kWalls.size()]);
    const Vec3 roof = kRoofs[(h >> 9) % kRoofs.size()];
    piece(home, "roof", "roof", {0, height / 2 + depth / 4, 0}, {depth, depth / 2, frontage + 0.6f}, roof);
    // The street front: one band of windows a floor, and a door.
    const float front = -side * (depth / 2 + 0.05f);
    for (int f = 1; f < floors; ++f)
        piece(home, "windows", "box", {front, -height / 2 + 3.4f * static_cast<float>(f) + 1.5f, 0},
              {0.12f, 1.3f, frontage * 0.72f}, kWindow);
    piece(home, "door", "box", {front, -height / 2 + 1.2f, pick(h >> 13, -0.25f, 0.25f) * frontage},
          {0.14f, 2.4f, 1.5f}, kRoofs[(h >> 17) % kRoofs.size()] * 0.6f);
}

}  // namespace

void dress_segment(SceneObject& track, int index, float length, float road_width) {
    // Made as a clone of an empty template: everything under it then counts as cloned scenery,
    // which the dumps leave out, as they do the street's coins.
    static const platform::Template kScenery{"scenery", nullptr};
    SceneObject& segment = track.runtime().scene().clone(kScenery, track.position(), track.rotation());
    segment.set_parent(&track);
    const float half = road_width / 2;
    // The road's own mesh has its lanes and a kerbside strip; the pavement carries on to the
    // houses, with yards and alleys behind.
    for (float side : {1.0f, -1.0f}) {
        // In short pieces, so that the world's bend can curve them.
        for (float z = 0; z < length; z += kPiece) {
            const float run = std::min(kPiece, length - z);
            piece(segment, "pavement", "box", {side * (half + 2.5f), 0, z + run / 2}, {5, 0.2f, run},
                  kPavement);
            piece(segment, "yards", "box", {side * (half + 25), -0.05f, z + run / 2}, {40, 0.1f, run}, kYard);
        }
        for (float z = 20; z < length; z += 80) {
            SceneObject& lamp = child(segment, "lamp", {side * (half + 1.2f), 0, z});
            piece(lamp, "lamppost", "cylinder", {0, 2.6f, 0}, {0.18f, 5.2f, 0.18f}, kLamp);
            piece(lamp, "lamplight", "sphere", {-side * 0.4f, 5.3f, 0}, {0.55f, 0.45f, 0.55f},
                  {1, 0.93f, 0.70f});
        }
        // Houses shoulder to shoulder, with an alley now and then.
        float z = 0;
        for (std::uint32_t n = 0; z < length; ++n) {
            const std::uint32_t h = mix(static_cast<std::uint32_t>(index * 131 + (side > 0 ? 7 : 0)), n);
            const float frontage = pick(h >> 21, 12, 22);
            if (h % 7 != 0) house(segment, side, z + frontage / 2, frontage, h, half + 5);
            z += frontage + 0.5f;
        }
    }
}

void build_sky(platform::Runtime& rt, SceneObject& rider) {
    // Startled off the roof behind the start camera as the countdown begins, the flock dives past
    // the rider and away over the houses: it flies 5 units a frame and never comes round again.
    SceneObject& flock = rt.scene().create("birds", &rider);
    flock.set_local_position({14, 9, 9});
    flock.set_local_rotation(Quat::euler(-4, 62, 0));
    flock.add<envirnoment>();
    rt.scene().destroy(flock, 6);  // far behind the street's start by then
    constexpr Vec3 kBird{0.12f, 0.11f, 0.12f};
    for (int i = 0; i < 9; ++i) {
        const float row = static_cast<float>((i + 1) / 2);
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        SceneObject& bird = child(flock, "bird", {side * row * 3.5f, row * 0.6f, row * 4});
        piece(bird, "wing", "box", {0.9f, 0, 0}, {1.8f, 0.08f, 0.6f}, kBird, Quat::euler(0, 0, 18));
        piece(bird, "wing", "box", {-0.9f, 0, 0}, {1.8f, 0.08f, 0.6f}, kBird, Quat::euler(0, 0, -18));
        piece(bird, "birdbody", "sphere", {0, 0, 0}, {0.35f, 0.3f, 0.8f}, kBird);
    }
}

}  // namespace scenes

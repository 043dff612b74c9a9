// Pictures are painted from their descriptions: each shape where its distance says, each layer
// over the ones before, in the cell the atlas gave the sprite's name.

#include "render/sprites.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Kind = platform::PictureShape::Kind;

platform::PictureShape shape(Kind kind, std::vector<float> numbers, std::vector<int> of = {}) {
    platform::PictureShape s;
    s.kind = kind;
    s.numbers = std::move(numbers);
    s.of = std::move(of);
    return s;
}

platform::PictureLayer fill(int shape, platform::Paint colour) {
    platform::PictureLayer l;
    l.shape = shape;
    l.colour = colour;
    return l;
}

constexpr platform::Paint kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// The pixel at (u, v) of the picture's square [-1, 1]^2, y down.
std::array<int, 4> pixel(const render::Atlas& atlas, const render::AtlasCell& cell, float u, float v) {
    const int x = cell.x + static_cast<int>((u + 1) / 2 * render::Sprites::kSize);
    const int y = cell.y + static_cast<int>((v + 1) / 2 * render::Sprites::kSize);
    const auto* p = &atlas.pixels()[static_cast<std::size_t>((y * atlas.width() + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Sprites, ShapesAndLayersPaintWhereTheirDistancesSay) {
    platform::SpritePicture ring{"ring", {}, {}};
    ring.shapes = {shape(Kind::Circle, {0, 0, 0.6f}), shape(Kind::Ring, {0.1f}, {0})};
    ring.layers = {fill(1, kRed)};

    // A disc cut by a box, the half below y = 0 in blue, a small red dot over it.
    platform::SpritePicture layered{"layered", {}, {}};
    layered.shapes = {shape(Kind::Circle, {0, 0, 0.9f}), shape(Kind::Box, {0.5f, 0, 0.2f, 0.2f}),
                      shape(Kind::Cut, {}, {0, 1}), shape(Kind::Circle, {-0.5f, -0.5f, 0.15f})};
    auto halves = fill(2, kRed);
    halves.has_below = true;
    halves.second = kBlue;
    layered.layers = {halves, fill(3, {0, 1, 0, 1})};

    // Only the left half of a disc: a shape kept where x < 0.
    platform::SpritePicture half{"half", {}, {}};
    half.shapes = {shape(Kind::Circle, {0, 0, 0.9f}), shape(Kind::Where, {0}, {0})};
    half.layers = {fill(1, kRed)};

    render::Atlas atlas(512, 512);
    render::Sprites sprites;
    ASSERT_TRUE(sprites.draw(atlas, {ring, layered, half}));
    EXPECT_EQ(sprites.find("square"), nullptr);

    const struct {
        const char* sprite;
        float u, v;
        std::array<int, 4> rgba;
    } cases[] = {
        {"ring", 0, 0, {255, 0, 0, 0}},           // the hollow middle
        {"ring", 0.6f, 0.02f, {255, 0, 0, 255}},  // on the band
        {"ring", 0.95f, 0.95f, {255, 0, 0, 0}},
        {"layered", -0.3f, -0.2f, {255, 0, 0, 255}},  // above y = 0: its colour
        {"layered", -0.3f, 0.3f, {0, 0, 255, 255}},   // below: the second colour
        {"layered", 0.5f, 0.02f, {255, 0, 0, 0}},     // cut away
        {"layered", -0.5f, -0.5f, {0, 255, 0, 255}},  // the dot over the disc
        {"half", -0.5f, 0.02f, {255, 0, 0, 255}},
        {"half", 0.5f, 0.02f, {255, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto* cell = sprites.find(c.sprite);
        ASSERT_NE(cell, nullptr) << c.sprite;
        const auto got = pixel(atlas, *cell, c.u, c.v);
        // An empty place keeps no colour worth comparing: only its coverage.
        if (c.rgba[3] == 0)
            EXPECT_EQ(got[3], 0) << c.sprite << " at " << c.u << " " << c.v;
        else
            EXPECT_EQ(got, c.rgba) << c.sprite << " at " << c.u << " " << c.v;
    }
}

TEST(Sprites, AFullAtlasSaysSo) {
    platform::SpritePicture dot{"dot", {shape(Kind::Circle, {0, 0, 0.5f})}, {fill(0, kRed)}};
    render::Atlas atlas(100, 100);
    render::Sprites sprites;
    EXPECT_FALSE(sprites.draw(atlas, {dot, dot}));
}

}  // namespace

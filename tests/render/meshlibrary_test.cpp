// The library makes each described shape and finds the one a renderer shows: the variant along the
// renderer's longest side, the box for a name it lacks; a sliced shape repeats its parts along z.

#include "render/meshlibrary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = platform::MeshPart::Kind;

platform::MeshShape shape(const char* name, char along = 0) {
    platform::MeshShape s;
    s.name = name;
    s.along = along;
    s.parts.push_back({});
    return s;
}

TEST(MeshLibrary, FindsTheVariantAlongTheRenderersLongestSide) {
    const render::MeshLibrary lib({shape("ball"), shape("box"), shape("arrow", 'y'), shape("arrow", 'z')});
    const struct {
        const char* name;
        glm::vec3 size;
        int index;
    } cases[] = {
        {"box", {1, 1, 1}, 1},         {"ball", {1, 1, 1}, 0},        {"teapot", {1, 1, 1}, 1},
        {"arrow", {0.1f, 2, 0.1f}, 2}, {"arrow", {0.1f, 0.1f, 2}, 3}, {"arrow", {1, 1, 1}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(lib.find(c.name, c.size), c.index) << c.name;
}

TEST(MeshLibrary, ASlicedShapeRepeatsItsPartsInSlicesAlongZ) {
    platform::MeshShape ground = shape("ground");
    ground.keep_place = true;
    ground.slices = 4;
    ground.mark = 0.25f;
    platform::MeshPart& top = ground.parts[0];
    top.kind = Kind::Quad;
    top.corners = {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}};
    using platform::SliceZ;
    top.corner_z = {SliceZ::MarkStart, SliceZ::MarkEnd, SliceZ::MarkEnd, SliceZ::MarkStart};
    const render::MeshLibrary lib({ground});
    const auto& v = lib.meshes()[0].vertices;
    ASSERT_EQ(v.size(), 4u * 6);
    // Each slice a quarter long, its mark from 1/16 before its middle to 1/16 after.
    const auto [lo, hi] = std::minmax_element(
        v.begin(), v.end(), [](const auto& a, const auto& b) { return a.position.z < b.position.z; });
    EXPECT_FLOAT_EQ(lo->position.z, -0.5f + 0.125f - 0.0625f);
    EXPECT_FLOAT_EQ(hi->position.z, 0.5f - 0.125f + 0.0625f);
    EXPECT_FLOAT_EQ(v[6].position.z - v[0].position.z, 0.25f);
}

}  // namespace

// The emblem at the icons' sizes: the tile keeps clear corners for the desktop, the maskable
// form covers every pixel and keeps its figure inside the circle a launcher's mask leaves, and
// neither comes out as a plain tile, however small.

#include "tools/emblem/emblem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Picture {
    int size;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * size + x) * 4]; }
    bool same(const std::uint8_t* a, const std::uint8_t* b) const {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    }
    // Whether the pixels of row y for which `keep` holds all have one colour.
    template <class Keep>
    bool row_uniform(int y, Keep keep) const {
        const std::uint8_t* first = nullptr;
        for (int x = 0; x < size; ++x) {
            if (!keep(x)) continue;
            if (!first) first = at(x, y);
            if (!same(first, at(x, y))) return false;
        }
        return true;
    }
};

Picture picture(int size, emblem::Form form) {
    return {size, emblem::draw(size, form)};
}

TEST(Emblem, TheTileHasClearCornersAndAFigureAtEverySize) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 192, 256, 512}) {
        SCOPED_TRACE(size);
        const Picture p = picture(size, emblem::Form::tile);
        ASSERT_EQ(p.rgba.size(), static_cast<std::size_t>(size) * size * 4);
        for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(p.at(x, y)[3], 0) << "corner " << x << "," << y;
        EXPECT_EQ(p.at(size / 2, size / 2)[3], 255);
        // A row through the shoe's sides meets more than the tile's own shading.
        EXPECT_FALSE(
            p.row_uniform(size * 2 / 5, [&](int x) { return x > size / 10 && x < size - size / 10; }));
    }
}

TEST(Emblem, TheMaskableFormIsOpaqueAndKeepsItsFigureInsideTheSafeCircle) {
    for (const int size : {192, 512}) {
        SCOPED_TRACE(size);
        const Picture p = picture(size, emblem::Form::maskable);
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) ASSERT_EQ(p.rgba[i], 255) << "pixel " << i / 4;
        // Outside the circle of radius 0.4 × size only the tile shows, and the tile's shading
        // changes from row to row only.
        const double c = size / 2.0, r = 0.4 * size;
        for (int y = 0; y < size; ++y)
            EXPECT_TRUE(p.row_uniform(y, [&](int x) { return std::hypot(x + 0.5 - c, y + 0.5 - c) > r; }))
                << "row " << y;
        EXPECT_FALSE(p.row_uniform(size / 2, [](int) { return true; })) << "the figure is there";
    }
}

}  // namespace

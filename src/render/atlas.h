#pragma once
// One RGBA picture holding every glyph and sprite, so the whole UI draws from a single texture.
// Cells are packed in shelves: rows as tall as their tallest cell.

#include <cstdint>
#include <optional>
#include <vector>

namespace render {

struct AtlasCell {
    int x = 0, y = 0, width = 0, height = 0;
};

class Atlas {
public:
    static constexpr int kPadding = 2;  // between cells, so linear filtering never bleeds

    Atlas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Room for a cell of this size, or nothing when the atlas is full.
    std::optional<AtlasCell> allocate(int width, int height);
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

private:
    int width_, height_;
    int shelf_x_ = kPadding, shelf_y_ = kPadding, shelf_height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace render

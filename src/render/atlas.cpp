/*
 * Hands out cells left to right along a shelf and opens a new shelf below when a row is full;
 * space once given is not taken back.
 */
#include "render/atlas.h"

#include <algorithm>
#include <cstddef>

namespace render {

Atlas::Atlas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

std::optional<AtlasCell> Atlas::allocate(int w, int h) {
    if (w + 2 * kPadding > width_) return std::nullopt;
    // In an atlas 64 wide, a first cell of 30 moves shelf_x_ from 2 to 34. A second one would need
    // 34 + 30 + 2 = 66, so it starts a new shelf.
    if (shelf_x_ + w + kPadding > width_) {
        shelf_y_ += shelf_height_ + kPadding;
        shelf_x_ = kPadding;
        shelf_height_ = 0;
    }
    if (shelf_y_ + h + kPadding > height_) return std::nullopt;
    AtlasCell cell{shelf_x_, shelf_y_, w, h};
    shelf_x_ += w + kPadding;
    shelf_height_ = std::max(shelf_height_, h);
    return cell;
}

void Atlas::set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    auto* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(x)) *
                       4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

}  // namespace render

#pragma once
// The game's emblem, a horseshoe shot through by an arrow on a dusk-blue tile, drawn from its
// shapes at any size: the desktop's icons and the browser's come from this one drawing, made at
// build time by hoofshot-emblem without any graphics context.

#include <cstdint>
#include <vector>

namespace emblem {

enum class Form {
    // A rounded tile with clear corners, the figure filling most of it: the desktop's icons and
    // the browser's plain ones.
    tile,
    // The tile's colour to every edge and the figure kept inside the centre circle of radius
    // 0.4 × size, the part a launcher's mask always leaves (the browser's "maskable" icon).
    maskable,
};

// The emblem, size × size pixels, rows from the top, 4 bytes a pixel: red, green, blue and
// straight (not premultiplied) alpha.
std::vector<std::uint8_t> draw(int size, Form form);

}  // namespace emblem

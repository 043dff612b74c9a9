#pragma once
// The UI's pictures, drawn in code into the atlas at start-up: coin, gem, the power-up icons,
// the pause and sound icons.

#include <map>
#include <string>
#include <string_view>

#include "render/atlas.h"

namespace render {

class Sprites {
public:
    static constexpr int kSize = 96;

    // Draws every sprite; false when the atlas has no room.
    bool draw(Atlas& atlas);
    // The cell of a named sprite, or nullptr for a name that has no picture.
    const AtlasCell* find(std::string_view name) const;

private:
    std::map<std::string, AtlasCell, std::less<>> cells_;
};

}  // namespace render

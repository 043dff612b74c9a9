#pragma once
// The UI's pictures, painted into the atlas at start-up from their descriptions
// (content/sprites.catalogue): shapes as distance fields, layered with smooth edges.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shapes.h"
#include "render/atlas.h"

namespace render {

class Sprites {
public:
    static constexpr int kSize = 96;

    // Paints every picture, in order; false when the atlas has no room.
    bool draw(Atlas& atlas, const std::vector<platform::SpritePicture>& pictures);
    // The cell of a named sprite, or nullptr for a name that has no picture.
    const AtlasCell* find(std::string_view name) const;

private:
    std::map<std::string, AtlasCell, std::less<>> cells_;
};

}  // namespace render

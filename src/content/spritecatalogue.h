#pragma once
// The UI's pictures as the content files describe them (content/sprites.catalogue): named
// sprites, each its shapes and the layers painted of them. The format is in docs/content.md.

#include <string>
#include <string_view>
#include <vector>

#include "platform/shapes.h"

namespace content {

// Reads a sprite catalogue; a fault throws ContentError naming `path` and the line.
std::vector<platform::SpritePicture> read_sprite_catalogue(const std::string& path, std::string_view text);

}  // namespace content

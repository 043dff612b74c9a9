#pragma once
// The world's shapes as the content files describe them (content/meshes.catalogue): named
// meshes, each a list of parts in paints of the file's own. The format is in docs/content.md.

#include <string>
#include <string_view>
#include <vector>

#include "platform/shapes.h"

namespace content {

// Reads a mesh catalogue; a fault throws ContentError naming `path` and the line.
std::vector<platform::MeshShape> read_mesh_catalogue(const std::string& path, std::string_view text);

}  // namespace content

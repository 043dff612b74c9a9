#pragma once
// Reads a world after its frame into a draw list: every shown mesh, the live camera, the curve,
// and every shown widget in hierarchy order (parents under their children).

#include <cstdint>

#include "render/drawlist.h"
#include "render/meshlibrary.h"

namespace engine {
class World;
}

namespace render {

// The pointer's effect on the widgets: the button under it and the one held down (object ids,
// 0 for none).
struct Pointer {
    std::uint32_t hovered = 0;
    std::uint32_t pressed = 0;
};

void collect_scene(engine::World& world, const MeshLibrary& meshes, const Pointer& pointer, DrawList& out);

}  // namespace render

#pragma once
// Finding and pressing the game's widgets at a pixel of the screen, the same way in every backend
// with a pointer. Pixels are drawable pixels, origin top-left.

#include <cstdint>

#include "render/canvas.h"

namespace engine {
class World;
}
namespace platform {
class SceneObject;
class Widget;
}  // namespace platform

namespace screen {

// The object of the topmost shown widget under a screen pixel, or nullptr.
const platform::SceneObject* topmost_at(engine::World& world, const render::CanvasLayout& layout, float x,
                                        float y);
// The button or slider a press at that pixel goes to: the nearest among the topmost widget's
// object and its ancestors; nullptr where none is (a panel's blank space).
platform::Widget* widget_at(engine::World& world, const render::CanvasLayout& layout, float x, float y);
// The scroll view a drag from that pixel moves, the same way (its object's id), or 0.
std::uint32_t scroll_view_at(engine::World& world, const render::CanvasLayout& layout, float x, float y);

}  // namespace screen

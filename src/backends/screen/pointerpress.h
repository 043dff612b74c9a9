#pragma once
// A press on the game's buttons and sliders by the mouse or a finger, the same in every backend
// with a pointer: the button or slider the press goes to (widget_at: through whatever is drawn on
// top) is held when it is interactable, a held slider follows the pointer across, and a held
// button is clicked when the pointer is let go over it, unless the press dragged a scroll view
// along (then it moved the strip, not the button).

#include <cstdint>

#include "render/canvas.h"

namespace engine {
class World;
}

namespace screen {

class PointerPress {
public:
    explicit PointerPress(engine::World& world) : world_(world) {}

    void press(const render::CanvasLayout& layout, float x, float y);
    void drag(const render::CanvasLayout& layout, float x);
    void release(const render::CanvasLayout& layout, float x, float y);
    // Let go without a click (an overlay took the pointer).
    void cancel() { held_ = 0; }

    // The widget held down, and the one a hover look is for, by object id; 0 for none.
    std::uint32_t held() const { return held_; }
    std::uint32_t hovered(const render::CanvasLayout& layout, float x, float y) const;

private:
    engine::World& world_;
    std::uint32_t held_ = 0;
};

}  // namespace screen

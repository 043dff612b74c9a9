#pragma once
// Where the 1920 x 1080 canvas lands on a screen of any size. The canvas scales evenly (never
// stretched) to fit the screen; a widget then keeps to the edge it is nearest: one in the left
// third of the canvas stays at the screen's left edge, one in the right third at the right
// edge, one in the middle stays centred (and likewise top, middle and bottom). A widget that
// covers the whole canvas covers the whole screen.

#include "platform/ui.h"

namespace render {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin top-left
    bool contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

class CanvasLayout {
public:
    static constexpr float kWidth = 1920, kHeight = 1080;

    CanvasLayout(float screen_width, float screen_height);
    float scale() const { return scale_; }
    float screen_width() const { return width_; }
    float screen_height() const { return height_; }
    ScreenRect place(const platform::Rect& canvas_rect) const;

private:
    float width_, height_, scale_;
};

}  // namespace render

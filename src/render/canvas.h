#pragma once
// Where the canvas lands on a screen of any size. The canvas scales evenly (never stretched):
// the 1920 x 1080 reference just fits the screen, centred, and the screen shows more canvas on
// one axis when its shape is not 16:9 (platform::screen_canvas). Rectangles laid out from the
// screen's edges reach them; a widget that covers the whole reference covers the whole screen.

#include "platform/math.h"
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
    // A rectangle of the reference moved to keep to a point of the screen: (0, 1) the bottom-left
    // corner; (0.5, 0.5), the centre, leaves it where it is.
    platform::Rect kept_to(const platform::Rect& canvas_rect, platform::Vec2 point) const;

private:
    float width_, height_, scale_;
    platform::Rect shown_;  // the canvas the screen shows
};

}  // namespace render

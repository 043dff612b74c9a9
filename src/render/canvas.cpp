/*
 * Takes one scale and one visible rectangle from the platform for a screen size, then maps canvas
 * rectangles to pixels or shifts them towards a point of the screen.
 */
#include "render/canvas.h"

namespace render {

CanvasLayout::CanvasLayout(float screen_width, float screen_height)
    : width_(screen_width),
      height_(screen_height),
      scale_(platform::canvas_pixels(screen_width, screen_height)),
      shown_(platform::screen_canvas(screen_width, screen_height)) {}

ScreenRect CanvasLayout::place(const platform::Rect& r) const {
    if (r.x <= 0 && r.y <= 0 && r.x + r.width >= kWidth && r.y + r.height >= kHeight)
        return {0, 0, width_, height_};
    // shown_'s corner is pixel (0, 0), so it comes off before scaling.
    return {(r.x - shown_.x) * scale_, (r.y - shown_.y) * scale_, r.width * scale_, r.height * scale_};
}

platform::Rect CanvasLayout::kept_to(const platform::Rect& r, platform::Vec2 point) const {
    // The canvas the screen shows beyond the reference, on the side the point is.
    return {r.x - (point.x * 2 - 1) * shown_.x, r.y - (point.y * 2 - 1) * shown_.y, r.width, r.height};
}

}  // namespace render

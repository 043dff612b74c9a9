#include "render/canvas.h"

#include <algorithm>

namespace render {

CanvasLayout::CanvasLayout(float screen_width, float screen_height)
    : width_(screen_width),
      height_(screen_height),
      scale_(std::min(screen_width / kWidth, screen_height / kHeight)) {}

ScreenRect CanvasLayout::place(const platform::Rect& r) const {
    if (r.x <= 0 && r.y <= 0 && r.x + r.width >= kWidth && r.y + r.height >= kHeight)
        return {0, 0, width_, height_};
    // The room the even scale leaves beside the canvas, on one axis: an edge widget keeps to its
    // edge, a middle one takes half.
    auto shift = [](float centre, float canvas, float room) {
        if (centre < canvas / 3) return 0.0f;
        if (centre > canvas * 2 / 3) return room;
        return room / 2;
    };
    const float dx = shift(r.x + r.width / 2, kWidth, width_ - kWidth * scale_);
    const float dy = shift(r.y + r.height / 2, kHeight, height_ - kHeight * scale_);
    return {dx + r.x * scale_, dy + r.y * scale_, r.width * scale_, r.height * scale_};
}

}  // namespace render

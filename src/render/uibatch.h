#pragma once
// Turns the frame's widgets into one batch of textured, coloured quads in screen pixels: pictures
// from the atlas, text as distance fields, and panels, buttons and bars as rounded rectangles the
// shader draws exactly at any size.

#include <vector>

#include "render/canvas.h"
#include "render/drawlist.h"
#include "render/font.h"
#include "render/sprites.h"

namespace render {

struct UiVertex {
    float x, y;  // pixels, origin top-left
    float u, v;  // atlas (texture modes) or pixels from the rectangle's centre (rounded mode)
    float r, g, b, a;
    // mode (0 texture, 1 text field, 2 rounded rectangle), then: text: the edge threshold;
    // rounded: half width, half height, corner radius.
    float mode, p1, p2, p3;
};

// A run of vertices drawn with one scissor: the widgets of one scroll view, or the unclipped ones.
struct UiClipRun {
    std::size_t first = 0, count = 0;
    bool clipped = false;
    ScreenRect clip;  // pixels, origin top-left
};

class UiBatch {
public:
    UiBatch(const Font& font, const Sprites& sprites, int atlas_width, int atlas_height)
        : font_(font),
          sprites_(sprites),
          atlas_w_(static_cast<float>(atlas_width)),
          atlas_h_(static_cast<float>(atlas_height)) {}

    // Replaces `out` with the quads of every widget, the warning banner and the overlay.
    void build(const DrawList& list, const CanvasLayout& layout, std::vector<UiVertex>& out) const;
    // The same, with the runs of vertices that share a clip, in order.
    void build(const DrawList& list, const CanvasLayout& layout, std::vector<UiVertex>& out,
               std::vector<UiClipRun>& runs) const;

    // Where a label's text sits on screen: the rectangle its glyphs fill.
    ScreenRect text_box(const std::string& text, float font_size, const ScreenRect& rect, float scale) const;

private:
    void item(const UiItem& item, const CanvasLayout& layout, std::vector<UiVertex>& out) const;
    void rounded(std::vector<UiVertex>& out, const ScreenRect& r, float radius, glm::vec4 top,
                 glm::vec4 bottom) const;
    void picture(std::vector<UiVertex>& out, const ScreenRect& r, const AtlasCell& cell, glm::vec4 color,
                 float fill = 1) const;
    void text(std::vector<UiVertex>& out, const std::string& text, float size, const ScreenRect& rect,
              glm::vec4 color, float scale, bool centred = true) const;

    const Font& font_;
    const Sprites& sprites_;
    float atlas_w_, atlas_h_;
};

}  // namespace render

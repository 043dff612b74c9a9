/*
 * Turns a draw list into triangles in screen pixels, and into runs of vertices that share a clip
 * rectangle. Each widget is placed by the canvas layout and then built from three kinds of quad:
 * rounded rectangles, atlas pictures and glyphs. Vertices are appended back to front, so whatever
 * is added later covers what came before, and shadows, rims and faces rely on that order. The
 * warning banner and the overlay come last, in an unclipped run of their own.
 */
#include "render/uibatch.h"

#include <algorithm>

namespace render {

namespace {

constexpr glm::vec4 kShadow{0, 0, 0, 0.35f};
constexpr glm::vec4 kTextColor{1, 1, 1, 1};
constexpr glm::vec4 kTextEdge{0.05f, 0.05f, 0.1f, 0.85f};

// A factor above 1 lightens and one below 1 darkens; alpha is left alone.
glm::vec4 shade(glm::vec4 c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

// The corners must go round the quad in order, since both triangles share the diagonal from a to
// c.
void quad(std::vector<UiVertex>& out, UiVertex a, UiVertex b, UiVertex c, UiVertex d) {
    out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace

void UiBatch::rounded(std::vector<UiVertex>& out, const ScreenRect& r, float radius, glm::vec4 top,
                      glm::vec4 bottom) const {
    const float hw = r.width / 2, hh = r.height / 2;
    // A radius can't exceed half the shorter side, so too large a value gives fully round ends: a
    // 100 by 20 bar is held to 10.
    radius = std::min({radius, hw, hh});
    auto v = [&](float x, float y, float u, float w, glm::vec4 c) {
        // Mode 2 has the shader read u and v as the offset from the centre in pixels, which is why
        // the corners carry plus and minus the half sizes.
        return UiVertex{x, y, u, w, c.r, c.g, c.b, c.a, 2, hw, hh, radius};
    };
    quad(out, v(r.x, r.y, -hw, -hh, top), v(r.x + r.width, r.y, hw, -hh, top),
         v(r.x + r.width, r.y + r.height, hw, hh, bottom), v(r.x, r.y + r.height, -hw, hh, bottom));
}

void UiBatch::picture(std::vector<UiVertex>& out, const ScreenRect& r, const AtlasCell& cell, glm::vec4 c,
                      float fill) const {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0) return;
    const float u0 = static_cast<float>(cell.x) / atlas_w_, v0 = static_cast<float>(cell.y) / atlas_h_;
    // The fill cuts the texture range along with the quad, so the picture is cropped from the
    // right, not squeezed: 0.25 of a 96 pixel cell shows its left 24 pixels.
    const float u1 = (static_cast<float>(cell.x) + static_cast<float>(cell.width) * fill) / atlas_w_;
    const float v1 = static_cast<float>(cell.y + cell.height) / atlas_h_;
    const float x1 = r.x + r.width * fill;
    auto v = [&](float x, float y, float u, float w) {
        return UiVertex{x, y, u, w, c.r, c.g, c.b, c.a, 0, 0, 0, 0};
    };
    quad(out, v(r.x, r.y, u0, v0), v(x1, r.y, u1, v0), v(x1, r.y + r.height, u1, v1),
         v(r.x, r.y + r.height, u0, v1));
}

ScreenRect UiBatch::text_box(const std::string& s, float font_size, const ScreenRect& rect,
                             float scale) const {
    float size = font_size * scale;
    const float width = font_.measure(s, size);
    // Too wide for its rectangle: the text shrinks to fit rather than spill over.
    const float room = rect.width * 0.94f;
    // In a rectangle 100 wide the room is 94, so text measuring 188 is set at half size.
    if (width > room && width > 0) size *= room / width;
    // Measured again because the size may just have changed; the box is then centred in both
    // directions.
    const float w = font_.measure(s, size);
    const float h = font_.ascent(size) + font_.descent(size);
    return {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
}

void UiBatch::text(std::vector<UiVertex>& out, const std::string& s, float size, const ScreenRect& rect,
                   glm::vec4 color, float scale, bool centred) const {
    ScreenRect box = text_box(s, size, rect, scale);
    if (!centred) box.x = rect.x;
    const float h = box.height;
    // text_box returns only a rectangle, so the fitted size is worked back from its height, which
    // relies on ascent and descent growing in proportion to the size. If they add up to 1.25 at
    // size 1, a height of 50 means 40 pixels.
    const float px = h / (font_.ascent(1) + font_.descent(1));  // the size in pixels after fitting
    const float baseline = box.y + font_.ascent(px);
    auto emit = [&](float dx, float dy, glm::vec4 c, float edge) {
        font_.layout(s, px, box.x + dx, baseline + dy, [&](const GlyphQuad& g) {
            const float u0 = static_cast<float>(g.cell.x) / atlas_w_,
                        v0 = static_cast<float>(g.cell.y) / atlas_h_;
            const float u1 = static_cast<float>(g.cell.x + g.cell.width) / atlas_w_;
            const float v1 = static_cast<float>(g.cell.y + g.cell.height) / atlas_h_;
            auto v = [&](float x, float y, float u, float w) {
                return UiVertex{x, y, u, w, c.r, c.g, c.b, c.a, 1, edge, 0, 0};
            };
            quad(out, v(g.x0, g.y0, u0, v0), v(g.x1, g.y0, u1, v0), v(g.x1, g.y1, u1, v1),
                 v(g.x0, g.y1, u0, v1));
        });
    };
    // A dark rim under the letters keeps them readable over the street and the sky alike.
    const float drop = std::max(1.0f, px * 0.04f);
    // The lower threshold of 0.32 takes in field values outside the outline at 0.5, so this copy
    // is fatter than the letters. It has to be emitted first to lie beneath them.
    emit(drop, drop, kTextEdge, 0.32f);
    emit(0, 0, color, 0.5f);
}

void UiBatch::item(const UiItem& it, const CanvasLayout& layout, std::vector<UiVertex>& out) const {
    const float s = layout.scale();
    // From here on everything is in screen pixels, so fixed sizes below are multiplied by s to
    // keep their proportion to the widget.
    ScreenRect r = layout.place(it.rect);
    switch (it.kind) {
        case UiItem::Kind::Text:
            text(out, it.text, it.font_size, r, kTextColor, s);
            break;
        case UiItem::Kind::Button: {
            glm::vec4 face{0.98f, 0.7f, 0.16f, 1};
            float sink = 0;
            switch (it.look) {
                case WidgetLook::Normal:
                    break;
                case WidgetLook::Hover:
                    face = {1, 0.82f, 0.34f, 1};
                    break;
                case WidgetLook::Pressed:
                    face = {0.82f, 0.52f, 0.08f, 1};
                    // A pressed button moves down by 4 units and gets no shadow below, so it looks
                    // pushed in.
                    sink = 4 * s;
                    break;
                case WidgetLook::Disabled:
                    face = {0.55f, 0.55f, 0.58f, 0.85f};
                    break;
            }
            const float radius = std::min(r.width, r.height) * 0.22f;
            if (it.look != WidgetLook::Pressed)
                rounded(out, {r.x, r.y + 6 * s, r.width, r.height}, radius, kShadow, kShadow);
            const ScreenRect body{r.x, r.y + sink, r.width, r.height};
            // This darker body stays visible only as a border, because the lighter face is drawn
            // over it, inset by rim on each side. Taking the rim off the radius keeps both curves
            // around the same centre.
            rounded(out, body, radius, shade(face, 0.6f), shade(face, 0.5f));
            const float rim = 4 * s;
            rounded(out, {body.x + rim, body.y + rim, body.width - 2 * rim, body.height - 2 * rim},
                    radius - rim, shade(face, 1.12f), shade(face, 0.9f));
            break;
        }
        case UiItem::Kind::Slider: {
            // The track takes 30 percent of the height but at least 4 units, so a flat slider
            // still shows a line.
            const float track_h = std::max(r.height * 0.3f, 4 * s);
            const ScreenRect track{r.x, r.y + (r.height - track_h) / 2, r.width, track_h};
            rounded(out, track, track_h / 2, {0, 0, 0, 0.5f}, {0, 0, 0, 0.5f});
            const float f = std::clamp(it.fill, 0.0f, 1.0f);
            if (f > 0)
                rounded(out, {track.x, track.y, track.width * f, track.height}, track_h / 2,
                        {1, 0.8f, 0.3f, 1}, {0.9f, 0.6f, 0.1f, 1});
            const float knob = r.height;
            const glm::vec4 k =
                it.look == WidgetLook::Normal ? glm::vec4{0.95f, 0.95f, 0.95f, 1} : glm::vec4{1, 1, 0.8f, 1};
            // The knob is centred on the end of the fill, so at 0 and 1 half of it reaches past
            // the track: a 40 pixel knob at 0 starts 20 pixels to the left.
            rounded(out, {track.x + track.width * f - knob / 2, r.y, knob, knob}, knob / 2, k,
                    shade(k, 0.8f));
            break;
        }
        case UiItem::Kind::Image: {
            const glm::vec4 tint = it.look == WidgetLook::Hover     ? shade(it.color, 1.15f)
                                   : it.look == WidgetLook::Pressed ? shade(it.color, 0.8f)
                                                                    : it.color;
            // These names are drawn from rectangles and tested before the atlas lookup, so a
            // picture with one of them would not be shown here.
            if (it.sprite == "coinbar") {
                // The coin meter: a dark track and a gold fill from the left.
                const float radius = r.height / 2;
                rounded(out, r, radius, {0, 0, 0, 0.55f}, {0, 0, 0, 0.55f});
                const float f = std::clamp(it.fill, 0.0f, 1.0f);
                if (f > 0) {
                    const float inset = 4 * s;
                    // The bar is never narrower than it is high, so its ends stay round. In a 200
                    // by 40 meter with a 4 pixel inset, a fill of 0.05 would give 9.6 pixels and
                    // is widened to 32.
                    const ScreenRect bar{r.x + inset, r.y + inset,
                                         std::max((r.width - 2 * inset) * f, r.height - 2 * inset),
                                         r.height - 2 * inset};
                    rounded(out, bar, bar.height / 2, {1, 0.9f, 0.35f, 1}, {0.92f, 0.58f, 0.05f, 1});
                }
            } else if (it.sprite == "deathpanel" || it.sprite == "panel") {
                const float radius = 36 * s;
                rounded(out, {r.x, r.y + 10 * s, r.width, r.height}, radius, kShadow, kShadow);
                rounded(out, r, radius, {0.1f, 0.12f, 0.2f, 0.92f}, {0.05f, 0.06f, 0.1f, 0.92f});
                const float rim = 6 * s;
                rounded(out, {r.x + rim, r.y + rim, r.width - 2 * rim, r.height - 2 * rim}, radius - rim,
                        {0.2f, 0.25f, 0.4f, 0.9f}, {0.12f, 0.14f, 0.24f, 0.9f});
            } else if (it.sprite == "square") {
                // A plain fill with square corners: what covers the whole screen.
                rounded(out, r, 0, tint, tint);
            } else if (it.sprite == "loading") {
                rounded(out, r, 0, {0.05f, 0.06f, 0.1f, 0.96f}, {0.1f, 0.1f, 0.16f, 0.96f});
                text(out, "Loading\u2026", 72, r, kTextColor, s);
            } else if (const AtlasCell* cell = sprites_.find(it.sprite)) {
                // A picture keeps its shape: it fills the largest square that fits the rectangle,
                // unless it is a fill bar.
                ScreenRect sq = r;
                // A full picture in a 200 by 100 rectangle becomes a 100 pixel square moved in by
                // 50. With a fill below 1 it stretches over the whole rectangle before being
                // cropped.
                if (it.fill >= 1) {
                    const float side = std::min(r.width, r.height);
                    sq = {r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side};
                }
                picture(out, sq, *cell, tint, it.fill);
            } else {
                // A name without a picture still shows, as a plain panel in the widget's tint, cut
                // off on the right by the fill.
                ScreenRect filled = r;
                filled.width *= std::clamp(it.fill, 0.0f, 1.0f);
                // A backdrop over the whole screen is square: rounded corners would show the
                // world behind it.
                const bool whole = r.x <= 0 && r.y <= 0 && r.width >= layout.screen_width() &&
                                   r.height >= layout.screen_height();
                if (filled.width > 0)
                    rounded(out, filled, whole ? 0 : std::min(r.width, r.height) * 0.12f, tint,
                            shade(tint, 0.85f));
            }
            break;
        }
    }
}

void UiBatch::build(const DrawList& list, const CanvasLayout& layout, std::vector<UiVertex>& out) const {
    std::vector<UiClipRun> runs;
    // For callers that don't need clipping; the runs are worked out and dropped.
    build(list, layout, out, runs);
}

void UiBatch::build(const DrawList& list, const CanvasLayout& layout, std::vector<UiVertex>& out,
                    std::vector<UiClipRun>& runs) const {
    out.clear();
    runs.clear();
    auto same = [](const UiClipRun& run, const UiItem& it, const ScreenRect& clip) {
        // The rectangles matter only when both sides are clipped; unclipped widgets always belong
        // together.
        return run.clipped == it.clipped &&
               (!it.clipped || (run.clip.x == clip.x && run.clip.y == clip.y &&
                                run.clip.width == clip.width && run.clip.height == clip.height));
    };
    for (const auto& it : list.ui) {
        const ScreenRect clip = it.clipped ? layout.place(it.clip) : ScreenRect{};
        // Only neighbours are joined, because gathering equal clips from further apart would
        // change the drawing order. A clip that comes back later starts a new run.
        if (runs.empty() || !same(runs.back(), it, clip)) runs.push_back({out.size(), 0, it.clipped, clip});
        item(it, layout, out);
        // Counted after each widget because the number of vertices varies, and an empty picture
        // adds none.
        runs.back().count = out.size() - runs.back().first;
    }
    // The banner and the overlay after the widgets are never clipped.
    runs.push_back({out.size(), 0, false, {}});
    // The floor keeps the messages legible on a small screen: a layout scale of 0.3 is raised to
    // 0.5, which makes the band 32 pixels high.
    const float s = std::max(layout.scale(), 0.5f);
    const float band_height = 64 * s;
    if (!list.warning.empty()) {
        // The headline, then the details in smaller print on a second line.
        const auto split = list.warning.find(": ");
        // Only the first ": " splits the text, so "Error: a: b" gives "Error" and "a: b". Without
        // one, find returns npos and substr takes the whole warning as the headline.
        const std::string headline = list.warning.substr(0, split);
        const std::string details = split == std::string::npos ? "" : list.warning.substr(split + 2);
        const ScreenRect band{0, 0, layout.screen_width(), band_height};
        rounded(out, band, 0, {0.75f, 0.1f, 0.08f, 0.92f}, {0.55f, 0.05f, 0.04f, 0.92f});
        text(out, headline, 28, {0, 2 * s, band.width, 34 * s}, kTextColor, s);
        if (!details.empty()) text(out, details, 20, {0, 34 * s, band.width, 28 * s}, kTextColor, s);
    }
    if (!list.overlay.empty()) {
        const float line = 30 * s;
        float width = 0;
        // Measured at the size the lines are drawn in below, so the panel fits the widest one.
        for (const auto& l : list.overlay) width = std::max(width, font_.measure(l, 24 * s));
        // Starts below the banner when there is one, so the two don't overlap.
        const float top = list.warning.empty() ? 0 : band_height;
        rounded(out,
                {8 * s, top + 8 * s, width + 24 * s, line * static_cast<float>(list.overlay.size()) + 16 * s},
                8 * s, {0, 0, 0, 0.6f}, {0, 0, 0, 0.6f});
        for (std::size_t i = 0; i < list.overlay.size(); ++i)
            text(out, list.overlay[i], 24,
                 {20 * s, top + 16 * s + line * static_cast<float>(i), width + 200 * s, line},
                 {0.7f, 1, 0.7f, 1}, s, false);
    }
    runs.back().count = out.size() - runs.back().first;
}

}  // namespace render

/*
 * Draws the overlay's items and matches presses against its rects. Both sides pass each rect
 * through the layout's kept_to with its keep_to point, so a button is pressed where it is drawn.
 * Neither keeps any state: the caller supplies a current overlay each time.
 */
#include "backends/screen/sdkoverlay.h"

#include <cstdio>

namespace screen {

void add_overlay(const sdk::Overlay& overlay, const render::CanvasLayout& layout, render::DrawList& list) {
    for (const auto& it : overlay.items) {
        render::UiItem back;
        back.rect = layout.kept_to(it.rect, it.keep_to);
        if (it.press) {
            back.kind = render::UiItem::Kind::Button;
        } else {
            // A plain fill: an image with no picture, square where it covers the screen.
            back.kind = render::UiItem::Kind::Image;
            back.color = {it.color.x, it.color.y, it.color.z, it.alpha};
            if (it.rect.width >= render::CanvasLayout::kWidth) back.sprite = "square";
        }
        // A fill with zero alpha adds no background, but its text below is still drawn; a button's
        // background is added whatever its alpha.
        if (it.press || it.alpha > 0) list.ui.push_back(back);
        if (it.text.empty()) continue;
        render::UiItem label;
        label.kind = render::UiItem::Kind::Text;
        label.rect = back.rect;
        label.text = it.text;
        label.font_size = it.font_size;
        list.ui.push_back(label);
    }
}

bool press_overlay(const sdk::Overlay& overlay, const render::CanvasLayout& layout, float x, float y,
                   engine::Journal* journal) {
    return overlay.press([&](const platform::Rect& r, platform::Vec2 keep_to) {
        if (!layout.place(layout.kept_to(r, keep_to)).contains(x, y)) return false;
        // The overlay presses the first rect this answers yes for: the one the SDK hears.
        if (journal) {
            // The middle comes from the rect before kept_to moves it, so the words do not depend
            // on the screen's shape: x 100, y 200, width 50, height 40 gives "overlay 125 220".
            // Nine significant digits are enough to read a float back exactly.
            char words[64];
            std::snprintf(words, sizeof words, "overlay %.9g %.9g", static_cast<double>(r.x + r.width / 2),
                          static_cast<double>(r.y + r.height / 2));
            journal->command(words);
        }
        return true;
    });
}

}  // namespace screen

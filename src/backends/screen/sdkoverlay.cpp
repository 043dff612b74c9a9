#include "backends/screen/sdkoverlay.h"

namespace screen {

void add_overlay(const sdk::Overlay& overlay, render::DrawList& list) {
    for (const auto& it : overlay.items) {
        render::UiItem back;
        back.rect = it.rect;
        if (it.press) {
            back.kind = render::UiItem::Kind::Button;
        } else {
            // A plain fill: an image with no picture, square where it covers the screen.
            back.kind = render::UiItem::Kind::Image;
            back.color = {it.color.x, it.color.y, it.color.z, it.alpha};
            if (it.rect.width >= render::CanvasLayout::kWidth) back.sprite = "square";
        }
        if (it.press || it.alpha > 0) list.ui.push_back(back);
        if (it.text.empty()) continue;
        render::UiItem label;
        label.kind = render::UiItem::Kind::Text;
        label.rect = it.rect;
        label.text = it.text;
        label.font_size = it.font_size;
        list.ui.push_back(label);
    }
}

bool press_overlay(const sdk::Overlay& overlay, const render::CanvasLayout& layout, float x, float y) {
    return overlay.press([&](const platform::Rect& r) { return layout.place(r).contains(x, y); });
}

}  // namespace screen

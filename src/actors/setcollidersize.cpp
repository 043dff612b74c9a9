#include "actors/setcollidersize.h"

#include "platform/ui.h"

void SetColliderSize::on_enable() {
    auto* area = object().get<platform::BoxCollider2D>();
    const auto* widget = object().get<platform::Widget>();
    if (!area || !widget) return;
    // A laid-out rectangle is worked out now: the widget's own rect is only set after the frame.
    const auto* placed = object().get<platform::RectTransform>();
    const platform::Rect r = placed ? placed->canvas_rect() : widget->rect;
    area->size = {r.width, r.height};
}

const platform::Bindings& SetColliderSize::bindings() {
    static const platform::Bindings b = platform::BindingsOf<SetColliderSize>();
    return b;
}

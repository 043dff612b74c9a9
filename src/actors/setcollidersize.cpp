#include "actors/setcollidersize.h"

#include "platform/ui.h"

void SetColliderSize::on_enable() {
    auto* area = object().get<platform::BoxCollider2D>();
    const auto* widget = object().get<platform::Widget>();
    if (area && widget) area->size = {widget->rect.width, widget->rect.height};
}

const platform::Bindings& SetColliderSize::bindings() {
    static const platform::Bindings b = platform::BindingsOf<SetColliderSize>();
    return b;
}

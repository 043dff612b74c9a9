// The interface's components: rectangles placed on the canvas, images, buttons and sliders.

#include "platform/ui.h"

#include <algorithm>

#include "engine/world.h"

namespace platform {

namespace {
constexpr Rect kCanvas{0, 0, 1920, 1080};

// The scaler over a top-level rectangle: on its own object or an ancestor.
float root_scale(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* scaler = p->get<CanvasScaler>()) return scaler->scale_factor();
    return 1;
}
}  // namespace

float CanvasScaler::scale_factor() const {
    return reference_resolution.x > 0 ? kCanvas.width / reference_resolution.x : 1;
}

RectTransform* RectTransform::parent_rect() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* r = p->get<RectTransform>()) return r;
    return nullptr;
}

float RectTransform::scale() const {
    const RectTransform* p = parent_rect();
    return p ? p->scale() : root_scale(object());
}

Vec2 RectTransform::world_position() const {
    const RectTransform* p = parent_rect();
    const Rect parent = p ? p->canvas_rect() : kCanvas;
    const float s = scale();
    return {parent.x + anchor.x * parent.width + position.x * s,
            parent.y + anchor.y * parent.height + position.y * s};
}

Vec2 RectTransform::rect_size() const {
    if (fill.x == 0 && fill.y == 0) return size;
    const RectTransform* p = parent_rect();
    const Vec2 parent = p ? p->rect_size() : Vec2{kCanvas.width / scale(), kCanvas.height / scale()};
    return {size.x + fill.x * parent.x, size.y + fill.y * parent.y};
}

Rect RectTransform::canvas_rect() const {
    const Vec2 at = world_position();
    const float s = scale();
    const Vec2 own = rect_size();
    return {at.x - pivot.x * own.x * s, at.y - pivot.y * own.y * s, own.x * s, own.y * s};
}

void Image::set_native_size() {
    if (!source) return;
    if (auto* r = object().get<RectTransform>())
        r->size = source->size;
    else {
        rect.width = source->size.x;
        rect.height = source->size.y;
    }
}

void Button::add_listener(std::function<void()> listener, std::string operation) {
    listeners_.push_back({std::move(listener), std::move(operation), {}});
}

void Button::add_listener(std::function<void()> listener, std::string operation, std::string argument) {
    listeners_.push_back({std::move(listener), std::move(operation), std::move(argument)});
}

void Button::click() {
    // One press is one call into the game, whoever presses: a backend between frames too.
    engine::World& world = object().world();
    if (world.theatre()) return;
    if (auto* journal = world.journal()) journal->click(object().id());
    const engine::World::Dispatch press(world);
    // A listener may add listeners (or load a scene): call the ones there were.
    auto snapshot = listeners_;
    for (auto& l : snapshot) l.call();
}

bool Button::bound_to(std::string_view operation) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Listener& l) { return l.operation == operation; });
}

Rect clickable_area(const Widget& widget) {
    const auto* area = widget.object().get<BoxCollider2D>();
    if (!area) return widget.rect;
    const float cx = widget.rect.x + widget.rect.width / 2 + area->offset_x;
    const float cy = widget.rect.y + widget.rect.height / 2 + area->offset_y;
    return {cx - area->size.width / 2, cy - area->size.height / 2, area->size.width, area->size.height};
}

bool Button::bound_to(std::string_view operation, std::string_view argument) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Listener& l) { return l.operation == operation && l.argument == argument; });
}

void Slider::set_value(float v) {
    v = std::clamp(v, min, max);
    if (v == value_) return;
    value_ = v;
    const engine::World::Dispatch change(object().world());
    for (auto& l : listeners_) l(v);
}

}  // namespace platform

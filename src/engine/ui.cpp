// The interface's components: rectangles placed on the canvas, images, buttons and sliders.

#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/uilayout.h"
#include "engine/world.h"

namespace platform {

namespace {
constexpr float kReferenceWidth = 1920, kReferenceHeight = 1080;

// Where a rectangle lies, found from its parent's the same way the layout does it each frame.
engine::UiLayout::Placed placed(const RectTransform& r) {
    // The recursion climbs to the topmost rectangle, then places each one on the way back down.
    // Nothing is cached, so the answer follows the current fields, even those changed since the
    // last layout.
    if (const RectTransform* p = r.parent_rect()) return engine::UiLayout::place_in(placed(*p), r);
    return engine::UiLayout::place_in(engine::UiLayout::root(r, r.object().world().ui()), r);
}
}  // namespace

// The smaller ratio wins so that the whole reference area fits: 2400x1080 gives min(1.25, 1) = 1.
// Without a screen size it returns 1, so callers can divide by it.
float canvas_pixels(float screen_width, float screen_height) {
    if (screen_width <= 0 || screen_height <= 0) return 1;
    return std::min(screen_width / kReferenceWidth, screen_height / kReferenceHeight);
}

Rect screen_canvas(float screen_width, float screen_height) {
    const float s = canvas_pixels(screen_width, screen_height);
    const float w = screen_width > 0 ? screen_width / s : kReferenceWidth;
    const float h = screen_height > 0 ? screen_height / s : kReferenceHeight;
    // The reference area stays centred, with spare room shared equally by both sides: 2400x1080
    // gives w = 2400 and x = -240.
    return {(kReferenceWidth - w) / 2, (kReferenceHeight - h) / 2, w, h};
}

Rect safe_canvas(float screen_width, float screen_height, Insets safe) {
    const Rect shown = screen_canvas(screen_width, screen_height);
    const float k = canvas_pixels(screen_width, screen_height);
    // Insets are in pixels, hence the division; a negative one counts as 0.
    const float left = std::max(0.0f, safe.left) / k, top = std::max(0.0f, safe.top) / k;
    const float right = std::max(0.0f, safe.right) / k, bottom = std::max(0.0f, safe.bottom) / k;
    return {shown.x + left, shown.y + top, std::max(0.0f, shown.width - left - right),
            std::max(0.0f, shown.height - top - bottom)};
}

float CanvasScaler::scale_factor(float screen_width, float screen_height) const {
    if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen_width <= 0 || screen_height <= 0)
        return 1;
    // Pixels per unit, weighed between the width's and the height's on a log scale; exact on a
    // screen of the reference's shape.
    const float by_width = screen_width / reference_resolution.x;
    const float by_height = screen_height / reference_resolution.y;
    const float m = std::clamp(match, 0.0f, 1.0f);
    // Working on logs lets opposite ratios cancel: 2 by width and 0.5 by height with match 0.5
    // give exp(0) = 1. Equal ratios skip the logs and their rounding.
    const float pixels = by_width == by_height
                             ? by_width
                             : std::exp(std::log(by_width) + (std::log(by_height) - std::log(by_width)) * m);
    // The result is canvas units per scaler unit, because rectangles are placed in canvas units.
    return pixels / canvas_pixels(screen_width, screen_height);
}

RectTransform* RectTransform::parent_rect() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* r = p->get<RectTransform>()) return r;
    return nullptr;
}

float RectTransform::scale() const {
    return placed(*this).scale;
}

Vec2 RectTransform::world_position() const {
    const Rect r = canvas_rect();
    const Vec2 own = rect_size();
    const float s = scale();
    // canvas_rect() is already scaled while rect_size() is in the rectangle's own units, so only
    // the size is multiplied here.
    return {r.x + pivot.x * own.x * s, r.y + pivot.y * own.y * s};
}

Vec2 RectTransform::rect_size() const {
    return placed(*this).size;
}

Rect RectTransform::canvas_rect() const {
    return placed(*this).rect;
}

void Image::set_native_size() {
    if (!source) return;
    // With a RectTransform the layout overwrites rect, so the native size has to go into the
    // transform and shows after the next layout.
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
    // While a theatre plays, the press is dropped before the journal or a listener sees it.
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

// The collider is centred on the widget's middle plus its offset and may be larger than the
// widget: x 100, width 50, offset 10 and area width 80 give a left edge of 135 - 40 = 95.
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
    // An unchanged value stops here, so a listener that sets the same value again starts no second
    // round of calls. That also needs value_ stored before the listeners run.
    if (v == value_) return;
    value_ = v;
    const engine::World::Dispatch change(object().world());
    for (auto& l : listeners_) l(v);
}

}  // namespace platform

/*
 * Turns a press, its movement and its release into slider values and button clicks. What is held
 * is kept as an object id, looked up again on each drag, so nothing here points at a widget
 * between calls. A press has to come first: drag and release do nothing while the id is 0.
 */
#include "backends/screen/pointerpress.h"

#include <algorithm>
#include <utility>

#include "backends/screen/widgets.h"
#include "engine/world.h"
#include "platform/ui.h"

namespace screen {

namespace {

bool interactable(const platform::Widget* w) {
    if (auto* s = dynamic_cast<const platform::Slider*>(w)) return s->interactable;
    auto* b = dynamic_cast<const platform::Button*>(w);
    return !b || b->interactable;
}

}  // namespace

std::uint32_t PointerPress::hovered(const render::CanvasLayout& layout, float x, float y) const {
    auto* w = widget_at(world_, layout, x, y);
    return w && interactable(w) ? w->object().id() : 0;
}

void PointerPress::press(const render::CanvasLayout& layout, float x, float y) {
    held_ = hovered(layout, x, y);
    // A slider jumps to the pointer on the press itself, before any movement.
    drag(layout, x);
}

void PointerPress::drag(const render::CanvasLayout& layout, float x) {
    if (!held_) return;
    auto* o = world_.find_by_id(held_);
    auto* slider = o ? o->get<platform::Slider>() : nullptr;
    if (!slider || !o->active_in_hierarchy()) return;
    const render::ScreenRect r = layout.place(slider->rect);
    // With r.x 100 and width 200, a pointer at 150 gives 0.25, so a slider from 0 to 10 is set to
    // 2.5. Beyond either end the value stays at that end, and a rect without width gives min
    // instead of dividing by zero.
    const float f = r.width > 0 ? std::clamp((x - r.x) / r.width, 0.0f, 1.0f) : 0;
    const float value = slider->min + f * (slider->max - slider->min);
    if (auto* journal = world_.journal()) journal->slider(held_, value);
    slider->set_value(value);
}

void PointerPress::release(const render::CanvasLayout& layout, float x, float y) {
    // Cleared before any check, so every early return, and the click itself, leaves nothing held.
    const std::uint32_t held = std::exchange(held_, 0);
    if (!held) return;
    auto* w = widget_at(world_, layout, x, y);
    if (!w || w->object().id() != held || !interactable(w)) return;
    for (const platform::SceneObject* p = w->object().parent(); p; p = p->parent())
        if (auto* scroll = p->get<platform::ScrollRect>(); scroll && scroll->dragging()) return;
    if (auto* b = dynamic_cast<platform::Button*>(w)) b->click();
}

}  // namespace screen

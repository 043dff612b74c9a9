#include "backends/screen/widgets.h"

#include "engine/world.h"
#include "platform/ui.h"

namespace screen {

namespace {

using platform::SceneObject;

// Whether the widget shows at this pixel and so takes a press there. The same widgets as the
// renderer draws: those of objects active in the hierarchy, labels only with words on them, and
// within a scroll view only the part inside it. A button or slider takes presses over its
// clickable area, every other widget over its rectangle.
bool takes_press(const platform::Widget& w, const render::CanvasLayout& layout, float x, float y) {
    if (w.lets_presses_through) return false;
    if (w.clipped && !layout.place(w.clip).contains(x, y)) return false;
    if (auto* t = dynamic_cast<const platform::Text*>(&w); t && t->text.empty()) return false;
    const bool control =
        dynamic_cast<const platform::Button*>(&w) || dynamic_cast<const platform::Slider*>(&w);
    return layout.place(control ? platform::clickable_area(w) : w.rect).contains(x, y);
}

// In drawing order: each object's widgets in turn, then its children's, so the last found lies on top.
void find_topmost(const SceneObject& o, const render::CanvasLayout& layout, float x, float y,
                  const SceneObject*& found) {
    if (!o.active_in_hierarchy()) return;
    for (const auto& c : o.components())
        if (c->is_widget() && takes_press(static_cast<const platform::Widget&>(*c), layout, x, y)) found = &o;
    for (const auto* child : o.children()) find_topmost(*child, layout, x, y, found);
}

}  // namespace

const SceneObject* topmost_at(engine::World& world, const render::CanvasLayout& layout, float x, float y) {
    const SceneObject* found = nullptr;
    for (const auto* o : world.objects())
        if (!o->parent()) find_topmost(*o, layout, x, y, found);
    return found;
}

platform::Widget* widget_at(engine::World& world, const render::CanvasLayout& layout, float x, float y) {
    for (const SceneObject* o = topmost_at(world, layout, x, y); o; o = o->parent()) {
        if (auto* b = o->get<platform::Button>()) return b;
        if (auto* s = o->get<platform::Slider>()) return s;
    }
    return nullptr;
}

std::uint32_t scroll_view_at(engine::World& world, const render::CanvasLayout& layout, float x, float y) {
    for (const SceneObject* o = topmost_at(world, layout, x, y); o; o = o->parent())
        if (o->get<platform::ScrollRect>()) return o->id();
    return 0;
}

}  // namespace screen

#include "backends/window/controls.h"

// Finding and pressing the game's widgets, apart from SDL's events: the browser's input uses them too.

#include "engine/world.h"
#include "platform/ui.h"

namespace window {

namespace {

void find_widget(platform::SceneObject& o, const render::CanvasLayout& layout, float x, float y,
                 platform::Widget*& found) {
    if (!o.active_in_hierarchy()) return;
    for (const auto& c : o.components()) {
        if (!c->is_widget()) continue;
        auto* w = static_cast<platform::Widget*>(c.get());
        if (!(dynamic_cast<platform::Button*>(w) || dynamic_cast<platform::Slider*>(w))) continue;
        // A scroll view's widget is pressable only where it shows.
        if (w->clipped && !layout.place(w->clip).contains(x, y)) continue;
        if (layout.place(platform::clickable_area(*w)).contains(x, y)) found = w;
    }
    for (auto* child : o.children()) find_widget(*child, layout, x, y, found);
}

}  // namespace

platform::Widget* widget_at(engine::World& world, const render::CanvasLayout& layout, float x, float y) {
    platform::Widget* found = nullptr;
    for (auto* o : world.objects())
        if (!o->parent()) find_widget(*o, layout, x, y, found);
    return found;
}

bool press_pause(engine::World& world) {
    for (auto* o : world.objects()) {
        if (!o->active_in_hierarchy()) continue;
        auto* b = o->get<platform::Button>();
        if (b && b->interactable && b->bound_to("clickonpause")) {
            b->click();
            return true;
        }
    }
    return false;
}

}  // namespace window

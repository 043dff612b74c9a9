/*
 * Walks the tree of active objects depth first and records those that draw something, with their
 * place on screen and what holds them. The path from the root travels along as a stack, which is
 * searched from its nearest end for the parent and backdrop.
 */
#include "app/shownwidgets.h"

#include "engine/world.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace app {

namespace {

// What an object draws, if anything: its widget, unless that is a label with nothing to say.
const platform::Widget* drawn(const platform::SceneObject& o) {
    // An empty label is passed over, not final: a later widget on the same object still counts.
    for (const auto& c : o.components())
        if (c->is_widget()) {
            auto* t = dynamic_cast<const platform::Text*>(c.get());
            if (!t || !t->text.empty()) return static_cast<const platform::Widget*>(c.get());
        }
    return nullptr;
}

// A group drawn on the game's panel picture has the picture as its first child, behind the rest.
const platform::SceneObject* backdrop_of(const platform::SceneObject& group) {
    const auto& kids = group.children();
    if (kids.empty() || !kids.front()->active_in_hierarchy()) return nullptr;
    const auto* back = kids.front()->get<platform::Image>();
    return back && back->sprite == "panel" ? kids.front() : nullptr;
}

struct Gatherer {
    render::CanvasLayout layout;
    std::vector<ShownWidget> out;

    void visit(const platform::SceneObject& o, std::vector<const platform::SceneObject*>& up) {
        if (!o.active_in_hierarchy()) return;
        if (const platform::Widget* w = drawn(o)) {
            ShownWidget s{.object = &o, .rect = layout.place(w->rect), .under = up};
            s.outside_parent = w->outside_parent;
            s.clipped = w->clipped;
            // Tests a point one pixel inside the top-left corner, so a widget merely touching the
            // view's far edge is out.
            const bool in_view = !w->clipped || layout.place(w->clip).contains(s.rect.x + 1, s.rect.y + 1);
            for (auto it = up.rbegin(); in_view && it != up.rend(); ++it) {
                if (drawn(**it)) {
                    s.parent = *it;
                    break;
                }
                // Reached only for groups that draw nothing themselves. The picture is not its own
                // backdrop, and the nearest one found is kept.
                if (const auto* back = backdrop_of(**it); back && back != &o && !s.backdrop)
                    s.backdrop = back;
            }
            if (in_view) out.push_back(s);
        }
        // Pushed after `under` was copied, so an object is not listed above itself.
        up.push_back(&o);
        for (const auto* c : o.children()) visit(*c, up);
        up.pop_back();
    }
};

}  // namespace

std::vector<ShownWidget> shown_widgets(engine::World& world, const platform::SceneObject* root) {
    Gatherer g{{world.ui().screen_width(), world.ui().screen_height()}, {}};
    std::vector<const platform::SceneObject*> up;
    if (root)
        g.visit(*root, up);
    else
        for (const auto* o : world.objects())
            if (!o->parent()) g.visit(*o, up);
    return g.out;
}

}  // namespace app

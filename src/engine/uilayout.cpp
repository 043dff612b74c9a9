/*
 * Places the interface's rectangles on the canvas and turns touches into scrolling. Components are
 * sorted into lists as they attach; layout() first lines up the rows, then places each active
 * rectangle from its parent's placing and copies the result, with the clip of any scroll view
 * above, into the widgets beside it. Placings are kept in placed_ for one layout only. drag()
 * works between layouts: it moves a view's content by changing its position, which the next
 * layout() picks up.
 */
#include "engine/uilayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

using platform::Rect;
using platform::RectTransform;
using platform::SceneObject;
using platform::ScrollRect;

namespace {

template <class T>
void add_if(platform::Component& c, std::vector<T*>& list) {
    if (auto* t = dynamic_cast<T*>(&c)) list.push_back(t);
}
// The cast needs the whole object: once destruction has reached the Component base it yields null
// and the pointer would stay in the list, so forget() has to come earlier.
template <class T>
void remove_if(platform::Component& c, std::vector<T*>& list) {
    if (auto* t = dynamic_cast<T*>(&c)) std::erase(list, t);
}

// The right and bottom edges are outside, so two rectangles sharing an edge never both hold a
// point, and an empty one holds none.
bool inside(const Rect& r, platform::Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// Rectangles that don't meet give a width or height of 0, never a negative one.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

constexpr float kDragThreshold = 10;  // canvas units

// The scaler over a top-level rectangle: on its own object or an ancestor.
const platform::CanvasScaler* scaler_over(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* scaler = p->get<platform::CanvasScaler>()) return scaler;
    return nullptr;
}

}  // namespace

void UiLayout::attach(platform::Component& c) {
    add_if(c, rects_);
    add_if(c, rows_);
    add_if(c, scrolls_);
}

void UiLayout::forget(platform::Component& c) {
    remove_if(c, rects_);
    remove_if(c, rows_);
    remove_if(c, scrolls_);
}

// The flags are cleared before the listeners run, so a listener sees the view already released. A
// press that never became a drag ends silently.
void UiLayout::let_go(ScrollRect& s) {
    const bool was = s.dragging_;
    s.pressed_ = false;
    s.dragging_ = false;
    if (!was) return;
    auto listeners = s.end_;  // a listener may add listeners
    for (auto& l : listeners) l();
}

bool UiLayout::covered(const ScrollRect& s, platform::Vec2 p) const {
    // Views made later lie on top: the topmost view under the finger takes the touch.
    for (const ScrollRect* other : scrolls_) {
        // The id stands for the order of making; <= also leaves out the view itself.
        if (other->object().id() <= s.object().id() || !other->object().active_in_hierarchy()) continue;
        if (auto* view = other->object().get<RectTransform>(); view && inside(view->canvas_rect(), p))
            return true;
    }
    return false;
}

void UiLayout::drag(const std::vector<platform::Touch>& touches, float screen_width, float screen_height) {
    if (scrolls_.empty() || screen_width <= 0 || screen_height <= 0) return;
    // Listeners called in the loop may add views to scrolls_; the copy keeps the iteration valid,
    // and new views wait for the next call.
    const auto snapshot = scrolls_;
    for (ScrollRect* s : snapshot) {
        // A view switched off while pressed lets go, so its owner is not left thinking it is held.
        if (!s->object().active_in_hierarchy()) {
            let_go(*s);
            continue;
        }
        auto* view = s->object().get<RectTransform>();
        if (!view || !s->content) continue;
        for (const auto& t : touches) {
            const Rect screen = platform::screen_canvas(screen_width, screen_height);
            const float k = platform::canvas_pixels(screen_width, screen_height);
            // Touches count y upwards in pixels, the canvas downwards in its units, so a touch at
            // the screen's top edge lands on screen.y.
            const platform::Vec2 p{screen.x + t.x / k, screen.y + (screen_height - t.y) / k};
            if (t.phase == platform::TouchPhase::Began) {
                // A backend that works out what the touch went down on has said which view it drags.
                const bool mine = t.scroll_view ? *t.scroll_view == s->object().id()
                                                : inside(view->canvas_rect(), p) && !covered(*s, p);
                // A view already held ignores further fingers until its own touch ends.
                if (s->pressed_ || !mine) continue;
                s->pressed_ = true;
                s->touch_ = t.id;
                s->last_ = p;
                continue;
            }
            if (!s->pressed_ || t.id != s->touch_) continue;
            const platform::Vec2 d{p.x - s->last_.x, p.y - s->last_.y};
            // last_ stays at the press point until the threshold is reached, so slow movement adds
            // up and none is lost: two moves of 6 give d = 6, then 12, and the content starts by
            // moving the full 12.
            if (!s->dragging_ && std::max(std::abs(d.x), std::abs(d.y)) >= kDragThreshold) {
                s->dragging_ = true;
                auto listeners = s->begin_;
                for (auto& l : listeners) l();
            }
            if (s->dragging_) {
                // Canvas units back into the content's position's: its parent's units.
                const RectTransform* up = s->content->parent_rect();
                const float k = up ? up->scale() : s->content->scale();
                // A parent scaled to 0 has no units to convert into, so the content stays put.
                if (k > 0) {
                    if (s->horizontal) s->content->position.x += d.x / k;
                    if (s->vertical) s->content->position.y += d.y / k;
                }
                s->last_ = p;
            }
            // Checked after the move, so the last sample's travel counts before the end listeners
            // run.
            if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled)
                let_go(*s);
        }
    }
}

void UiLayout::layout(const platform::Ui& screen) {
    // place() reads this for top-level rectangles, so it is set before any placing.
    screen_ = &screen;
    for (auto* row : rows_) {
        const SceneObject& o = row->object();
        if (!o.active_in_hierarchy()) continue;
        std::vector<RectTransform*> items;
        float total = 0;
        for (auto* ch : o.children())
            if (auto* r = ch->get<RectTransform>(); r && ch->active_self()) {
                items.push_back(r);
                total += r->size.x;
            }
        if (items.empty()) continue;
        // Example: widths 100 and 50 with spacing 10 make 160, so x starts at -80 and the centres
        // fall at -30 and 55. Rows come before placing because they write the positions that
        // placing reads.
        total += row->spacing * static_cast<float>(items.size() - 1);
        float x = -total / 2;
        for (auto* r : items) {
            r->anchor = r->pivot = {0.5f, 0.5f};
            r->position = {x + r->size.x / 2, 0};
            x += r->size.x + row->spacing;
        }
    }
    // Fields may have changed since the last layout, and the keys are addresses, so no placing may
    // outlive its frame.
    placed_.clear();
    for (auto* r : rects_) {
        const SceneObject& o = r->object();
        if (!o.active_in_hierarchy()) continue;
        const Placed& me = place(*r);
        const RectTransform* p = r->parent_rect();
        // Placing r has already placed its parent, so this is a plain lookup that adds nothing to
        // the map.
        const Placed* parent = p ? &place(*p) : nullptr;
        for (const auto& c : o.components())
            if (auto* w = dynamic_cast<platform::Widget*>(c.get())) {
                w->rect = me.rect;
                // The parent's clip is used, not the rectangle's own: a scroll view's background
                // is cut only by the views around it.
                w->clipped = parent && parent->clips;
                w->clip = parent ? parent->clip : Rect{};
            }
    }
}

UiLayout::Placed UiLayout::root(const RectTransform& r, const platform::Ui& ui) {
    Placed screen;
    const float w = ui.screen_width(), h = ui.screen_height();
    const platform::CanvasScaler* scaler = scaler_over(r.object());
    screen.scale = scaler ? scaler->scale_factor(w, h) : 1;
    screen.rect = platform::safe_canvas(w, h, ui.safe_area());
    // The size is in scaler units while the rect stays in canvas units: 1920 wide at scale 1.25 is
    // 1536.
    screen.size = {screen.rect.width / screen.scale, screen.rect.height / screen.scale};
    return screen;
}

UiLayout::Placed UiLayout::place_in(const Placed& parent, const RectTransform& r) {
    Placed me;
    // fill adds a share of the parent's size: size -20 with fill 1 in a parent of 200 gives 180.
    me.size = {r.size.x + r.fill.x * parent.size.x, r.size.y + r.fill.y * parent.size.y};
    float fit = 1;
    if (r.fit && me.size.x > 0 && me.size.y > 0)
        fit = std::min(parent.size.x / me.size.x, parent.size.y / me.size.y);
    me.scale = parent.scale * fit;
    const float s = me.scale;
    // The position is in the parent's units; the size, scaled to fit, in its own.
    const float x = parent.rect.x + r.anchor.x * parent.rect.width + r.position.x * parent.scale;
    const float y = parent.rect.y + r.anchor.y * parent.rect.height + r.position.y * parent.scale;
    me.rect = {x - r.pivot.x * me.size.x * s, y - r.pivot.y * me.size.y * s, me.size.x * s, me.size.y * s};
    me.clips = parent.clips;
    me.clip = parent.clip;
    if (r.object().get<ScrollRect>()) {
        // A view nested in another shows only what both let through.
        me.clip = me.clips ? intersect(me.clip, me.rect) : me.rect;
        me.clips = true;
    }
    return me;
}

// Each rectangle is placed once a frame, from its parent's placing: a screen of nested rectangles
// costs one step per rectangle, not one walk to the screen each.
const UiLayout::Placed& UiLayout::place(const RectTransform& r) {
    if (auto it = placed_.find(&r); it != placed_.end()) return it->second;
    const RectTransform* p = r.parent_rect();
    const Placed me = place_in(p ? place(*p) : root(r, *screen_), r);
    return placed_.emplace(&r, me).first->second;
}

}  // namespace engine

/*
 * Puts the cross-promotion carousel together from UI objects, and builds the two promotion scenes
 * from their scene files. add_promo_carousel makes the view, strip and centre marker first, then
 * the dots and arrows, and the script last, because the script is given pointers to the earlier
 * parts. Dragging the view and clicking the arrows both end in calls on that one
 * ScrolRectSnapLoop, which is returned to the caller.
 */
#include "scenes/promo.h"

#include <algorithm>
#include <string>

#include "content/scenebuilder.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "promo/crosspromotiondatabase.h"
#include "promo/scrolrectsnaploop.h"
#include "promo/showcrosspromint.h"
#include "scenes/sceneparts.h"

namespace scenes {

using platform::RectTransform;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr float kEmbeddedCardWidth = 440;  // four cards of it loop within the embedded 900 units

// Callers fill this by position, so the field order matters. A trailing fill left out is zero, and
// a size left out is 100 by 100.
struct Place {
    Vec2 anchor{};
    Vec2 pivot{};
    Vec2 position{};
    Vec2 size{100, 100};
    Vec2 fill{};
};

RectTransform& place(SceneObject& o, const Place& p) {
    auto& r = o.add<RectTransform>();
    r.anchor = p.anchor;
    r.pivot = p.pivot;
    r.position = p.position;
    r.size = p.size;
    r.fill = p.fill;
    return r;
}

SceneObject& ui(SceneObject& parent, const char* name, const Place& p) {
    SceneObject& o = child(parent, name);
    place(o, p);
    return o;
}

// The caption's size is zero and its fill is one on both axes, so it takes its extent from the
// button and follows any button size. The button is returned unwired, because the loop its click
// calls doesn't exist yet.
platform::Button& arrow(SceneObject& parent, const char* name, const Place& p, const char* caption) {
    SceneObject& o = ui(parent, name, p);
    auto& b = o.add<platform::Button>();
    auto& t =
        ui(o, (std::string(name) + "label").c_str(), {{}, {}, {}, {0, 0}, {1, 1}}).add<platform::Text>();
    t.text = caption;
    t.font_size = 56;
    return b;
}

// The cards and their page indicators are content/promocard-tall.template, promocard-wide.template
// and promodot.template.
const platform::Template& card_template(bool wide) {
    return *content::find_template(wide ? "promocard-wide" : "promocard-tall");
}

// Returned by reference, and carousel_script stores the address in the loop, so the template has
// to outlive the carousel. The same holds for card_template.
const platform::Template& indicator_template() {
    return *content::find_template("promodot");
}

// Carries the parts from carousel_parts to carousel_script. The pointers don't own anything; the
// scene objects do.
struct Carousel {
    RectTransform* view;
    RectTransform* strip;
    RectTransform* centre;
    RectTransform* dots;
};

// The parts both forms share: a view the player drags, the strip in it and its centre marker.
Carousel carousel_parts(SceneObject& parent, const char* prefix, const Place& view_at, Vec2 card) {
    const std::string p = prefix;
    SceneObject& view = ui(parent, (p + "view").c_str(), view_at);
    // The dots stay null here because their place depends on the screen; add_promo_carousel sets
    // them before it calls carousel_script, which copies the pointer into the loop.
    Carousel c{view.get<RectTransform>(), nullptr, nullptr, nullptr};
    c.strip = &place(child(view, (p + "strip").c_str()), {kCentre, kCentre, {}, card});
    c.centre = &place(child(view, (p + "centre").c_str()), {kCentre, kCentre, {}, {2, 2}});
    view.add<platform::ScrollRect>().content = c.strip;
    return c;
}

ScrolRectSnapLoop& carousel_script(SceneObject& parent, const char* name, const Carousel& c, bool wide) {
    auto& loop = child(parent, name).add<ScrolRectSnapLoop>();
    loop.CrossPromoData = &shipped_cross_promotion();
    loop.AdItem = &card_template(wide);
    loop.indicator = &indicator_template();
    loop.Panel = c.strip;
    loop.IndicatorHolder = c.dots;
    loop.centre = c.centre;
    auto* scroll = c.view->object().get<platform::ScrollRect>();
    // The lambdas hold the loop by reference, so the loop must live as long as the view can report
    // drags. Both hang under the same parent.
    scroll->on_begin_drag([&loop] { loop.BeginDrag(); });
    scroll->on_end_drag([&loop] { loop.EndDrag(); });
    return loop;
}

}  // namespace

ScrolRectSnapLoop& add_promo_carousel(platform::Runtime& /*runtime*/, SceneObject& parent, platform::Rect at,
                                      bool arrows_below) {
    // Cards no wider than the view; four of them still loop within the embedded 900 units.
    const float card = std::min(kEmbeddedCardWidth, at.width - 20);
    // A view 900 wide gets cards of 440, and one 300 wide gets cards of 280. The height leaves 40
    // units of the view free.
    Carousel c = carousel_parts(parent, "promo", {{}, {}, {at.x, at.y}, {at.width, at.height}},
                                {card, at.height - 40});
    const float below = at.y + at.height + 30;
    c.dots = &place(child(parent, "promodots"), {{}, kCentre, {at.x + at.width / 2, below}, {400, 30}});
    c.dots->object().add<platform::HorizontalLayout>().spacing = 14;
    // The pivot picks the edge that is pinned. For a view at x 100, 900 wide, the arrows beside it
    // end at 80 and start at 1020, each 20 units clear; the arrows below cover 100 to 180 and 920
    // to 1000, flush with the view's sides.
    const Place prev_at = arrows_below ? Place{{}, {0, 0.5f}, {at.x, below}, {80, 64}}
                                       : Place{{}, {1, 0.5f}, {at.x - 20, at.y + at.height / 2}, {90, 130}};
    const Place next_at = arrows_below
                              ? Place{{}, {1, 0.5f}, {at.x + at.width, below}, {80, 64}}
                              : Place{{}, {0, 0.5f}, {at.x + at.width + 20, at.y + at.height / 2}, {90, 130}};
    auto& prev = arrow(parent, "promoprev", prev_at, "<");
    auto& next = arrow(parent, "promonext", next_at, ">");
    // Made last, so the strip is alive when the carousel first fills it.
    // A low strip takes cards with the picture beside the name.
    auto& loop = carousel_script(parent, "promocarousel", c, at.height < 300);
    prev.on_click<&ScrolRectSnapLoop::Pre>(loop);
    next.on_click<&ScrolRectSnapLoop::Next>(loop);
    return loop;
}

void add_cross_promo_card(platform::Runtime& rt) {
    content::build_scene_file(rt, "crosspromocard");
}

void build_promo(platform::Runtime& rt) {
    content::build_scene_file(rt, "promo");
}

}  // namespace scenes

#include "actors/panelslide.h"

#include <algorithm>

#include "actors/death.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace {

void collect(platform::SceneObject& o, const platform::Widget* backdrop,
             std::vector<platform::Widget*>& out) {
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<platform::Widget*>(c.get()); w && w != backdrop) out.push_back(w);
    for (auto* child : o.children()) collect(*child, backdrop, out);
}

}  // namespace

void panelslide::on_enable() {
    elapsed_ = 0;
    arrived_ = false;
    // Resting places are read afresh each time: the panel is shown once a crash, at rest.
    riders_.clear();
    rect_ = object().get<platform::RectTransform>();
    // A panel laid out in rectangles carries its widgets along; without, each widget rides alone.
    if (rect_) {
        rest_ = rect_->position.x;
    } else {
        std::vector<platform::Widget*> widgets;
        collect(object(), panel, widgets);
        for (auto* w : widgets) riders_.push_back({w, w->rect.x});
    }
    place(ui().screen_width() - restx);
}

// Hidden half-way (a revive before the panel arrived), everything goes back to rest.
void panelslide::on_disable() {
    place(0);
    arrived_ = true;
}

void panelslide::place(float offset) {
    if (rect_) {
        rect_->position.x = rest_ + offset;
        return;
    }
    if (panel) panel->rect.x = restx + offset;
    for (auto& r : riders_) r.widget->rect.x = r.restx + offset;
}

void panelslide::on_frame() {
    if (arrived_) return;
    // Unscaled: the slide runs whatever the game-time scale is.
    elapsed_ += time().unscaled_delta();
    const float f = std::min(1.0f, elapsed_ / seconds);
    const float ease = 1 - (1 - f) * (1 - f);
    place((ui().screen_width() - restx) * (1 - ease));
    if (f < 1) return;
    arrived_ = true;
    if (target) target->showbanner();
}

const platform::Bindings& panelslide::bindings() {
    static const platform::Bindings b = platform::BindingsOf<panelslide>()
                                            .field("panel", &panelslide::panel)
                                            .field("target", &panelslide::target)
                                            .field("seconds", &panelslide::seconds)
                                            .field("restx", &panelslide::restx);
    return b;
}

#include "engine/tweener.h"

#include <algorithm>

#include "platform/ui.h"

namespace platform {

Vec3 ui_local_position(const SceneObject& o) {
    if (const auto* r = o.get<RectTransform>()) return {r->position.x, r->position.y, 0};
    return o.local_position();
}

void set_ui_local_position(SceneObject& o, Vec3 p) {
    if (auto* r = o.get<RectTransform>())
        r->position = {p.x, p.y};
    else
        o.set_local_position(p);
}

float ease_in_out_back(float t) {
    constexpr float s = 1.70158f * 1.525f;
    float u = t * 2;
    if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
    u -= 2;
    return 0.5f * (u * u * ((s + 1) * u + s) + 2);
}

}  // namespace platform

namespace engine {

void TweenRunner::move_local_x(platform::SceneObject& object, float to, float duration, float delay,
                               std::function<void()> on_complete) {
    // Two slides of one element would fight over it, and the older one's completion (a pop-up's
    // "switch off when the menu is back") would come after whatever the newer one started.
    stop(object);
    slides_.push_back({object.id(), 0, to, std::max(duration, 0.0f), std::max(delay, 0.0f), 0, false,
                       std::move(on_complete)});
}

void TweenRunner::stop(const platform::SceneObject& object) {
    for (Slide& s : slides_)
        if (s.object_id == object.id() && s.duration >= 0) {
            s.duration = -1;
            s.on_complete = {};
        }
}

std::optional<float> TweenRunner::target_x(const platform::SceneObject& object) const {
    for (const Slide& s : slides_)
        if (s.object_id == object.id() && s.duration >= 0) return s.to;
    return std::nullopt;
}

void TweenRunner::step(float dt) {
    // Completions may ask for new slides (the second step of a pop-up): those start next frame.
    std::vector<std::function<void()>> done;
    const std::size_t n = slides_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Slide& s = slides_[i];
        if (s.duration < 0) continue;  // dropped since the last step
        platform::SceneObject* o = scene_.find_by_id(s.object_id);
        if (!o) {
            s.duration = -1;  // its object went: dropped, completion and all
            continue;
        }
        s.elapsed += dt;
        if (s.elapsed < s.delay) continue;
        if (!s.started) {
            s.started = true;
            s.from = platform::ui_local_position(*o).x;
        }
        const float t = s.duration > 0 ? std::min((s.elapsed - s.delay) / s.duration, 1.0f) : 1.0f;
        platform::Vec3 p = platform::ui_local_position(*o);
        p.x = t >= 1 ? s.to : s.from + (s.to - s.from) * platform::ease_in_out_back(t);
        platform::set_ui_local_position(*o, p);
        if (t >= 1) {
            if (s.on_complete) done.push_back(std::move(s.on_complete));
            s.duration = -1;
        }
    }
    // Slides asked for by the completions below land after the first n, which are judged here.
    auto gone = std::remove_if(slides_.begin(), slides_.begin() + static_cast<std::ptrdiff_t>(n),
                               [](const Slide& s) { return s.duration < 0; });
    slides_.erase(gone, slides_.begin() + static_cast<std::ptrdiff_t>(n));
    for (auto& f : done) f();
}

std::vector<TweenRunner::Running> TweenRunner::running() const {
    std::vector<Running> out;
    for (const auto& s : slides_) {
        if (s.duration < 0) continue;
        const auto* o = scene_.find_by_id(s.object_id);
        if (o) out.push_back({o->name(), s.from, s.to, s.duration, s.delay, s.elapsed, s.started});
    }
    return out;
}

}  // namespace engine

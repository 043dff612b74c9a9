// Behaviour of the small built-in components: buttons, clickable areas, sliders and sound sources.

#include <algorithm>

#include "engine/world.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace platform {

// Kept with an empty argument, so bound_to(operation, "") finds this listener too.
void Button::add_listener(std::function<void()> listener, std::string operation) {
    listeners_.push_back({std::move(listener), std::move(operation), {}});
}

void Button::add_listener(std::function<void()> listener, std::string operation, std::string argument) {
    listeners_.push_back({std::move(listener), std::move(operation), std::move(argument)});
}

void Button::click() {
    // One press is one call into the game, whoever presses: a backend between frames too.
    const engine::World::Dispatch press(object().world());
    // A listener may add listeners (or load a scene): call the ones there were.
    auto snapshot = listeners_;
    for (auto& l : snapshot) l.call();
}

bool Button::bound_to(std::string_view operation) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Listener& l) { return l.operation == operation; });
}

Rect clickable_area(const Widget& widget) {
    // A BoxCollider2D on the same object replaces the widget's size and shifts its centre: x 10
    // and width 100 with offset_x 5 give cx 65, so a box 40 wide starts at 45.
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
    // Clamped before the comparison: with max 1 and the value already 1, setting 5 calls no
    // listener. min must not exceed max, or std::clamp is undefined.
    v = std::clamp(v, min, max);
    if (v == value_) return;
    // Stored before the listeners run, so one that sets the same value again returns at once
    // instead of recursing.
    value_ = v;
    const engine::World::Dispatch change(object().world());
    for (auto& l : listeners_) l(v);
}

// A repeated value changes nothing. Disabling clears playing_ but leaves starts_ as it was.
void AudioSource::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled)
        playing_ = false;
    else if (play_on_enable && object().active_in_hierarchy())
        start();
}

void Camera::on_hierarchy_active(bool active) {
    // Taken anew at each activation; deactivating keeps the last number.
    if (active) activation_ = object().world().render_state().next_activation();
}

void AudioSource::play() {
    if (!enabled_ || !object().active_in_hierarchy()) return;
    start();
    // A source without a clip still counts as started but leaves no record.
    if (clip) object().world().audio_mixer().record(object().name(), clip->name, volume);
}

void AudioSource::start() {
    playing_ = true;
    ++starts_;
}

void AudioSource::stop() {
    playing_ = false;
}

void AudioSource::play_one_shot(const AudioClip* c, float volume_scale) {
    if (!enabled_ || !c || !object().active_in_hierarchy()) return;
    auto& mixer = object().world().audio_mixer();
    mixer.record(object().name(), c->name, volume * volume_scale);
    // Queued at the same volume as recorded: 0.8 scaled by 0.5 gives 0.4.
    mixer.queue_one_shot(c->name, volume * volume_scale);
}

void AudioSource::on_hierarchy_active(bool active) {
    auto& mixer = object().world().audio_mixer();
    if (active) {
        // Registered even when the source is disabled, since enabling it later does not add it.
        mixer.add_source(*this);
        if (enabled_ && play_on_enable) start();
    } else {
        // A sound does not resume by itself: the next activation starts it only if enabled_ and
        // play_on_enable are set.
        playing_ = false;
        mixer.remove_source(*this);
    }
}

}  // namespace platform

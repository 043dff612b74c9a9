#include "actors/coinrotate.h"

#include "platform/time.h"

using platform::Vec3;

namespace {
constexpr Vec3 kUp{0, 1, 0};
constexpr float kDegreesPerFrame = 1;
}  // namespace

coinrotate::Magnet coinrotate::magnet;

coinrotate::Magnet& coinrotate::Magnet::operator=(bool on) {
    if (on && !on_)
        for (auto* c : coins_) c->resume_frame_calls();
    on_ = on;
    return *this;
}

void coinrotate::deactivemagnet() {
    magnet = false;
}

void coinrotate::on_first_frame() {
    player = scene().find_with_tag("Player");
    // A fixed step per rendered frame, not per second: 60 degrees a second at 60 frames.
    object().spin(kUp, kDegreesPerFrame);
    spinning_ = true;
    index_ = coins_.size();
    coins_.push_back(this);
}

void coinrotate::on_enable() {
    if (spinning_) object().spin(kUp, kDegreesPerFrame);
}

void coinrotate::on_disable() {
    if (spinning_) object().stop_spin();
}

void coinrotate::on_destroy() {
    if (!spinning_) return;
    // The order of the coins is nobody's business: the last one takes this one's place.
    coins_[index_] = coins_.back();
    coins_[index_]->index_ = index_;
    coins_.pop_back();
}

void coinrotate::on_frame() {
    if (!magnet || !player) {
        pause_frame_calls();  // until the magnet starts
        return;
    }
    const Vec3 here = object().position();
    const Vec3 rider = player->position();
    if (platform::distance(here, rider) < 35.0f)
        object().set_position(platform::move_towards(here, rider, 100.0f * time().delta()));
}

const platform::Bindings& coinrotate::bindings() {
    static const platform::Bindings b = platform::BindingsOf<coinrotate>();
    return b;
}

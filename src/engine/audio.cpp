// Sound sources: what they play is recorded with the world's mixer, which a backend plays.

#include "platform/audio.h"

#include "engine/world.h"

namespace platform {

// Acts only on a change, so enabling twice does not restart the sound. A start from here sets the
// state but records nothing with the mixer, unlike play().
void AudioSource::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled)
        playing_ = false;
    else if (play_on_enable && object().active_in_hierarchy())
        start();
}

void AudioSource::play() {
    if (!enabled_ || !object().active_in_hierarchy()) return;
    // Runs with or without a clip; only the record below needs one.
    start();
    if (clip) object().world().audio_mixer().record(object().name(), clip->name, volume);
}

void AudioSource::start() {
    playing_ = true;
    // Counted even while playing_ is already true, so a repeated play() still shows.
    ++starts_;
}

void AudioSource::stop() {
    playing_ = false;
}

void AudioSource::play_one_shot(const AudioClip* c, float volume_scale) {
    if (!enabled_ || !c || !object().active_in_hierarchy()) return;
    auto& mixer = object().world().audio_mixer();
    // Volume 0.5 at scale 0.5 is recorded as 0.25; playing_ and starts_ stay untouched.
    mixer.record(object().name(), c->name, volume * volume_scale);
    mixer.queue_one_shot(c->name, volume * volume_scale);
}

void AudioSource::on_hierarchy_active(bool active) {
    auto& mixer = object().world().audio_mixer();
    if (active) {
        mixer.add_source(*this);
        if (enabled_ && play_on_enable) start();
    } else {
        playing_ = false;
        mixer.remove_source(*this);
    }
}

}  // namespace platform

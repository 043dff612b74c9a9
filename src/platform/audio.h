#pragma once
// Sound: clips, sources on scene objects, and the global volume.

#include <cstdint>
#include <string>

#include "platform/scene.h"

namespace platform {

// A sound asset; scenes keep their clips as constant data.
struct AudioClip {
    std::string name;
};

// A source plays its own clip (play, stop; looping or once) and any number of one-shots. It sounds
// only while it is enabled and its object is live: disabling it or its object stops its clip.
class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    // Starts its clip whenever it is enabled or its object comes live, as a loop that belongs to
    // an object (the rider's running sound) needs.
    bool play_on_enable = false;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Started and not stopped since; a clip that played to its end still counts.
    bool is_playing() const { return playing_; }
    void play();
    void stop();
    void play_one_shot(const AudioClip* clip, float volume_scale);
    // How often the clip was started: the sound output restarts it when this changes.
    std::uint32_t starts() const { return starts_; }

protected:
    void on_hierarchy_active(bool active) override;

private:
    void start();
    bool enabled_ = true;
    bool playing_ = false;
    std::uint32_t starts_ = 0;
};

class Audio {
public:
    virtual ~Audio() = default;
    virtual float volume() const = 0;
    virtual void set_volume(float volume) = 0;
};

}  // namespace platform

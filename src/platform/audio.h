#pragma once
// Sound: clips, sources on scene objects, and the global volume.

#include <string>

#include "platform/scene.h"

namespace platform {

// A sound asset; scenes keep their clips as constant data.
struct AudioClip {
    std::string name;
};

class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool is_playing() const { return playing_; }
    void play();
    void stop();
    void play_one_shot(const AudioClip* clip, float volume_scale);

private:
    bool enabled_ = true;
    bool playing_ = false;
};

class Audio {
public:
    virtual ~Audio() = default;
    virtual float volume() const = 0;
    virtual void set_volume(float volume) = 0;
};

}  // namespace platform

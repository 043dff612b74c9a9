#pragma once
// Plays the game's sound through OpenAL. Each frame's update, after World::frame, plays that
// frame's one-shots, starts and stops the scene's sources, keeps their loops going and applies
// the global volume and the sources' enabled flags. With no audio device the game plays on
// silently: that is said once in the log and is never an error.

#include <memory>

#include "platform/log.h"

namespace engine {
class World;
}

namespace sound {

class SoundSystem {
public:
    explicit SoundSystem(platform::Log& log);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // False when no device opened: updates then do nothing.
    bool has_device() const;
    void update(engine::World& world);

private:
    struct Device;
    std::unique_ptr<Device> device_;
};

}  // namespace sound

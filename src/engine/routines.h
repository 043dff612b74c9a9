#pragma once
// The routines scripts start (platform::Behaviour::start_routine), in the order they were started:
// each waits for seconds of game time or for the next frame, and stops with its script's object.
// The world takes their steps, each as one call into the game.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/clock.h"
#include "platform/behaviour.h"
#include "platform/routine.h"

namespace engine {

class Routines {
public:
    // A routine just begun on the owner's behalf; its first step is the caller's to take.
    std::size_t add(platform::Behaviour& owner, platform::Routine::Handle handle);
    // Its wait is over by game time `now` or frame `frame`, and it has not stopped.
    bool due(std::size_t i, double now, std::int64_t frame) const;
    // Takes routine i's next step, then notes what it waits for: seconds of game time from the
    // clock's time, or the frame after its frame. A step may start routines of its own.
    void step(std::size_t i, const Clock& clock);
    std::size_t count() const { return entries_.size(); }
    // The owner's routines stop where they stand.
    void stop_of(const platform::Behaviour& owner);
    // Frees the frames of routines that ended or stopped.
    void sweep();
    // Frees every routine's frame: for a world going away.
    void destroy_all();

private:
    struct Entry {
        const platform::Behaviour* owner;  // nullptr once it ended or its object went
        platform::Routine::Handle handle;
        double resume_at;           // game time, when waiting for seconds
        std::int64_t resume_frame;  // frame number, when waiting for a frame; -1 otherwise
    };
    std::vector<Entry> entries_;
};

}  // namespace engine

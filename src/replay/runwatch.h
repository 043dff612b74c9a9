#pragma once
// Follows the runs of a world frame by frame, the same way in the recording game and in the game
// that rides a replay again: when a run in "Town" begins, the rider's position every 0.1 s and a
// hash of the world every second (by the launch clock, from the scene's creation), and the end of
// the run: its final panel (looked for with each position, and whether its game over wrote the
// best distance), or the way out of the scene. Reads the world only; it changes nothing and allocates nothing
// per frame.

#include <cstdint>
#include <optional>

#include "platform/math.h"
#include "replay/replayfile.h"

namespace engine {
class World;
}

namespace replay {

class RunWatch {
public:
    explicit RunWatch(engine::World& world) : world_(world) {}

    // What the frame just run showed.
    struct Seen {
        bool ended = false;    // a run ended with this frame (its claims are claims())
        bool started = false;  // a run began with this frame (after any run that ended)
        std::optional<platform::Vec3> position;
        std::optional<std::uint64_t> hash;
    };
    const Seen& after_frame();

    // A ride that stops in the middle of a run ends it there.
    void finish();

    bool in_run() const { return in_run_; }
    // The run followed now, or the one that ended last.
    const Claims& claims() const { return claims_; }
    // Seconds of the launch clock since the run's scene was built.
    double run_time() const;
    // When the run followed now began, by the launch clock, and the rider's z at its first position.
    double started_at() const { return started_at_; }
    float start_z() const { return start_z_; }

private:
    void begin_run();
    void follow();
    void end_run();
    std::uint64_t world_hash() const;

    engine::World& world_;
    Seen seen_;
    bool in_run_ = false, over_ = false, done_ = false;
    std::uint64_t scene_ = 0;  // the scene loads seen so far
    double started_at_ = 0;
    std::int64_t positions_ = 0, hashes_ = 0;
    std::int32_t coins_at_start_ = 0, best_at_start_ = 0;
    std::uint32_t rider_ = 0;
    float start_z_ = 0, z_ = 0;
    Claims claims_;
};

}  // namespace replay

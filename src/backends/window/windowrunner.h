#pragma once
// Runs a world in the window: events, the frame, drawing, then a wait so frames come at the
// game's target rate (60 unless the game sets another) whatever the monitor's rate. Each frame
// is given the time the last one really took, capped at 0.1 s so a stall never teleports the
// rider. Unpaced (benchmarks), a frame's picture is shown after the next frame's logic, so that
// the logic runs while the driver draws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace render {
struct DrawList;
class MeshLibrary;
}  // namespace render
namespace sound {
class SoundSystem;
}

namespace window {

class Surface;

struct FrameTiming {
    double frame = 0;   // seconds since the previous frame began
    double logic = 0;   // the world's frame
    double submit = 0;  // building the draw list and the GL calls
    double gpu = 0;     // waiting for the picture (swap)
    int draw_calls = 0;
    int meshes_drawn = 0, meshes_culled = 0;
};

struct PlayOptions {
    bool paced = true;      // false: as fast as it goes (benchmarks)
    double seconds = 1e18;  // stop after this much clock
    bool keep_timings = false;
    // Seconds each frame is given; 0: the time the last frame really took (capped). Tests use a
    // fixed step to reach a moment of the run quickly and the same way every time.
    double fixed_step = 0;
    // Plays instead of a person: called before every frame with the clock.
    std::function<void(double clock)> pilot;
    // A banner the player should see while it says anything (saved progress kept in memory
    // only); asked every frame, since a store can stop saving during play.
    std::function<std::string()> warning;
    // Plays each frame's sound; none: the window is silent (tests, benchmarks).
    sound::SoundSystem* sound = nullptr;
    // Meshes drawn in the scene that are no part of the world (the best run's ghost).
    std::function<void(render::DrawList&, const render::MeshLibrary&)> more_meshes;
};

class WindowRunner {
public:
    static constexpr double kMaxFrameTime = 0.1;

    WindowRunner(engine::World& world, Surface& surface, PlayOptions options);
    ~WindowRunner();
    // Plays until the window closes, the game quits or the clock runs out; the frame count.
    std::int64_t run();
    // One frame: the events so far, the world's frame, the picture, the wait. False when the
    // game has quit or the clock has run out.
    bool step();
    const std::vector<FrameTiming>& timings() const { return timings_; }

private:
    // Shows a picture still waiting to be shown; false, for step to return.
    bool stop();
    struct Loop;
    engine::World& world_;
    Surface& surface_;
    PlayOptions options_;
    std::vector<FrameTiming> timings_;
    std::unique_ptr<Loop> loop_;
};

}  // namespace window

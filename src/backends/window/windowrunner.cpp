#include "backends/window/windowrunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "backends/window/controls.h"
#include "backends/window/sdkoverlay.h"
#include "backends/window/surface.h"
#include "engine/world.h"
#include "render/renderer.h"
#include "render/scenedraw.h"
#include "sdk/standinhooks.h"
#include "sound/soundsystem.h"

namespace window {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The developer overlay: averages over the last half second of frames.
std::vector<std::string> overlay_lines(const std::deque<FrameTiming>& recent, std::size_t objects) {
    FrameTiming sum;
    for (const auto& t : recent) {
        sum.frame += t.frame;
        sum.logic += t.logic;
        sum.submit += t.submit;
        sum.gpu += t.gpu;
        sum.draw_calls = t.draw_calls;
    }
    const double n = recent.empty() ? 1 : static_cast<double>(recent.size());
    char line[3][128];
    std::snprintf(line[0], sizeof line[0], "%.1f fps  %.2f ms a frame", sum.frame > 0 ? n / sum.frame : 0.0,
                  sum.frame / n * 1000);
    std::snprintf(line[1], sizeof line[1], "logic %.2f ms  render %.2f ms  gpu wait %.2f ms",
                  sum.logic / n * 1000, sum.submit / n * 1000, sum.gpu / n * 1000);
    std::snprintf(line[2], sizeof line[2], "%d draw calls  %zu live objects", sum.draw_calls, objects);
    return {line[0], line[1], line[2]};
}

}  // namespace

struct WindowRunner::Loop {
    Loop(engine::World& world, Surface& surface) : controls(world, surface) {}
    Controls controls;
    render::DrawList list;
    std::deque<FrameTiming> recent;
    double dt = 1.0 / 60;
    Clock::time_point frame_start = Clock::now();
    std::int64_t frames = 0;
    bool running = true;
    bool unshown = false;  // a picture drawn and not yet swapped to the screen
};

WindowRunner::WindowRunner(engine::World& world, Surface& surface, PlayOptions options)
    : world_(world),
      surface_(surface),
      options_(std::move(options)),
      loop_(std::make_unique<Loop>(world, surface)) {}

WindowRunner::~WindowRunner() = default;

std::int64_t WindowRunner::run() {
    while (step()) {
    }
    return loop_->frames;
}

bool WindowRunner::stop() {
    Loop& l = *loop_;
    if (l.unshown) surface_.swap();
    l.unshown = false;
    return l.running = false;
}

bool WindowRunner::step() {
    Loop& l = *loop_;
    if (!l.running) return stop();
    FrameTiming timing;
    SDL_Event e;
    while (SDL_PollEvent(&e)) l.controls.handle(e);

    const double dt = options_.fixed_step > 0 ? options_.fixed_step : l.dt;
    const double clock = world_.clock().launch_time() + (l.frames == 0 ? 0 : dt);
    if (clock > options_.seconds + 1e-9) return stop();
    if (options_.pilot) options_.pilot(clock);
    const auto t0 = Clock::now();
    l.running = world_.frame(dt);
    // The player left the ride for an advert or the consent form, as for lost focus.
    if (world_.newly_covered()) press_pause(world_);
    const auto t1 = Clock::now();
    if (options_.sound) options_.sound->update(world_);
    world_.audio_mixer().take_recent();  // kept for dumps, and a window shows none: a long ride keeps nothing

    render::collect_scene(world_, surface_.renderer().meshes(), l.controls.pointer(), l.list);
    add_overlay(sdk::overlay(sdk::stand_ins(world_)), l.list);
    if (options_.warning) l.list.warning = options_.warning();
    if (l.controls.overlay()) l.list.overlay = overlay_lines(l.recent, world_.objects().size());
    // Unpaced, the last frame's picture is shown only now: a software renderer's threads went on
    // drawing it while this frame's logic ran, as a graphics card would. Paced, it was shown at
    // once, and the wait after it gave them their time.
    const auto t2 = Clock::now();
    if (l.unshown) surface_.swap();
    const auto t3 = Clock::now();
    int width = 0, height = 0;
    surface_.drawable_size(width, height);
    render::Renderer& renderer = surface_.renderer();
    renderer.clear_picture(width, height);
    const render::FrameStats drawn = renderer.draw_picture(l.list, width, height);
    timing.draw_calls = drawn.draw_calls;
    timing.meshes_drawn = drawn.instances;
    timing.meshes_culled = drawn.culled;
    const auto t4 = Clock::now();
    l.unshown = true;
    if (options_.paced) {
        surface_.swap();
        l.unshown = false;
    }
    const auto t5 = Clock::now();
    timing.logic = seconds(t1 - t0);
    timing.submit = seconds((t2 - t1) + (t4 - t3));
    timing.gpu = seconds((t3 - t2) + (t5 - t4));
    ++l.frames;

    if (options_.paced) {
        const int fps = world_.clock().target_frame_rate() > 0 ? world_.clock().target_frame_rate() : 60;
        const auto due = l.frame_start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(1.0 / fps));
        // Sleep most of the wait, then spin the last stretch: sleeps overshoot.
        if (due - Clock::now() > std::chrono::milliseconds(2))
            std::this_thread::sleep_until(due - std::chrono::milliseconds(1));
        while (Clock::now() < due) std::this_thread::yield();
    }
    const auto now = Clock::now();
    timing.frame = seconds(now - l.frame_start);
    l.frame_start = now;
    l.dt = std::min(timing.frame, kMaxFrameTime);
    l.recent.push_back(timing);
    while (l.recent.size() > 30) l.recent.pop_front();
    if (options_.keep_timings) timings_.push_back(timing);
    return l.running || stop();
}

}  // namespace window

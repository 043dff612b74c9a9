#include "backends/window/windowrunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "backends/screen/frametoscreen.h"
#include "backends/window/controls.h"
#include "backends/window/surface.h"
#include "engine/world.h"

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

// The window as the frame's target. Unpaced, the last frame's picture is shown only just before
// this one is drawn: a software renderer's threads went on drawing it while this frame's logic
// ran, as a graphics card would. Paced, it is shown at once, and the wait after it gives them
// their time.
struct WindowRunner::Loop : screen::FrameToScreen::Target {
    Loop(engine::World& w, Surface& s, const PlayOptions& options)
        : world(w),
          surface(s),
          paced(options.paced),
          controls(w, s),
          frame(w, {.sound = options.sound,
                    .warning = options.warning,
                    .forget_sounds = true,
                    .more_meshes = options.more_meshes}) {}

    render::Renderer& renderer() override { return surface.renderer(); }
    void picture_size(int& width, int& height) override { surface.drawable_size(width, height); }
    void add_own(render::DrawList& list) override {
        if (controls.overlay()) list.overlay = overlay_lines(recent, world.objects().size());
    }
    void before_drawing() override {
        composed = Clock::now();
        if (unshown) surface.swap();
        shown_last = Clock::now();
    }
    void present() override {
        drawn = Clock::now();
        unshown = true;
        if (paced) {
            surface.swap();
            unshown = false;
        }
    }

    engine::World& world;
    Surface& surface;
    bool paced;
    Controls controls;
    screen::FrameToScreen frame;
    std::deque<FrameTiming> recent;
    double dt = 1.0 / 60;
    Clock::time_point frame_start = Clock::now();
    Clock::time_point composed, shown_last, drawn;  // this frame's moments around its drawing
    std::int64_t frames = 0;
    bool running = true;
    bool unshown = false;  // a picture drawn and not yet swapped to the screen
};

WindowRunner::WindowRunner(engine::World& world, Surface& surface, PlayOptions options)
    : world_(world),
      surface_(surface),
      options_(std::move(options)),
      loop_(std::make_unique<Loop>(world, surface, options_)) {}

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
    // Nothing of the game reads its world while a replay holds its run-wide values aside.
    if (options_.pilot && !world_.theatre()) options_.pilot(clock);
    const auto t0 = Clock::now();
    l.running = world_.frame(dt);
    const auto t1 = Clock::now();
    l.frame.after_frame();
    const render::FrameStats drawn = l.frame.show(l, l.controls.pointer());
    const auto t5 = Clock::now();
    timing.draw_calls = drawn.draw_calls;
    timing.meshes_drawn = drawn.instances;
    timing.meshes_culled = drawn.culled;
    timing.logic = seconds(t1 - t0);
    timing.submit = seconds((l.composed - t1) + (l.drawn - l.shown_last));
    timing.gpu = seconds((l.shown_last - l.composed) + (t5 - l.drawn));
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
    l.dt = screen::frame_time_as_fed(std::min(timing.frame, kMaxFrameTime));
    l.recent.push_back(timing);
    while (l.recent.size() > 30) l.recent.pop_front();
    if (options_.keep_timings) timings_.push_back(timing);
    return l.running || stop();
}

}  // namespace window

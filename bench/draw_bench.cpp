// Drawing "Town" in the window, with the autopilot riding. Run under a virtual display with
// Mesa's software renderer on two threads, as scripts/bench-window does:
// - BM_DrawFrameAtMinute: frames as fast as they go (no pacing) at 1280 x 720 at minute 1 and
//   minute 30 of a run: the frame rate (items per second) and the draw calls of a frame. A long
//   run leaves thousands of coins behind; culling and instancing keep them out of both figures.
//   Targets: at least 120 frames a second, at most 60 draw calls.
// - BM_PacedWindowedRun: ten minutes of real play paced at 60 frames a second: the worst and the
//   99th-percentile frame time. Target: no frame over 33 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/autopilot.h"
#include "app/launcher.h"
#include "backends/window/surface.h"
#include "backends/window/windowrunner.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"

namespace {

struct WindowRide {
    engine::LogSink log{nullptr};
    engine::MemoryPrefsStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Autopilot> pilot;
    std::unique_ptr<window::Surface> surface;
    std::int64_t frame = 0;
    std::string why;

    WindowRide() {
        prefs.set_int("totalgems", 1'000'000);  // the autopilot revives for as long as the bench runs
        prefs.set_int("isttime", 2);
        world = std::make_unique<engine::World>(engine::WorldConfig{}, prefs, log);
        app::register_scenes(*world, {});
        world->load_now("Town");
        pilot = std::make_unique<app::Autopilot>(*world);
        window::OpenFailure failure;
        window::SurfaceOptions options;
        options.width = 1280;
        options.height = 720;
        surface = window::Surface::open(options, failure, why);
        world->set_screen(1280, 720);
    }
    // The logic alone, on the fixed step: how a long run gets to its later minutes quickly.
    void ride_to(double seconds) {
        while (frame < static_cast<std::int64_t>(seconds * 60)) {
            pilot->before_frame(static_cast<double>(frame++) / 60);
            world->frame(1.0 / 60);
        }
    }
};

// The window's own frame, unpaced: events, logic, the draw list and the picture.
void BM_DrawFrameAtMinute(benchmark::State& state) {
    WindowRide ride;
    if (!ride.surface) {
        state.SkipWithError(("no window: " + ride.why).c_str());
        return;
    }
    ride.ride_to(static_cast<double>(state.range(0)) * 60);
    window::PlayOptions play;
    play.paced = false;
    play.fixed_step = 1.0 / 60;
    play.keep_timings = true;
    play.pilot = [&](double clock) { ride.pilot->before_frame(clock); };
    window::WindowRunner runner(*ride.world, *ride.surface, play);
    for (auto _ : state) runner.step();
    state.SetItemsProcessed(state.iterations());
    const window::FrameTiming& last = runner.timings().back();
    // Where a frame's time goes, on average: the game's logic, building the draw list and
    // handing it to the driver, and waiting for the picture.
    window::FrameTiming sum;
    for (const auto& t : runner.timings()) {
        sum.logic += t.logic;
        sum.submit += t.submit;
        sum.gpu += t.gpu;
    }
    const double ms = 1000.0 / static_cast<double>(runner.timings().size());
    state.counters["logic_ms"] = sum.logic * ms;
    state.counters["submit_ms"] = sum.submit * ms;
    state.counters["wait_ms"] = sum.gpu * ms;
    state.counters["draw_calls"] = last.draw_calls;
    state.counters["meshes_drawn"] = last.meshes_drawn;
    state.counters["meshes_culled"] = last.meshes_culled;
    state.counters["objects"] = static_cast<double>(ride.world->objects().size());
}
BENCHMARK(BM_DrawFrameAtMinute)
    ->ArgName("minute")
    ->Arg(1)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(600);

void BM_PacedWindowedRun(benchmark::State& state) {
    WindowRide ride;
    if (!ride.surface) {
        state.SkipWithError(("no window: " + ride.why).c_str());
        return;
    }
    std::vector<double> frames;
    double worst_at = 0, worst = 0;
    for (auto _ : state) {
        window::PlayOptions play;
        play.seconds = static_cast<double>(state.range(0));
        play.keep_timings = true;
        play.pilot = [&](double clock) { ride.pilot->before_frame(clock); };
        window::WindowRunner runner(*ride.world, *ride.surface, play);
        runner.run();
        // The first frame has no frame before it to be timed from.
        double clock = 0;
        for (std::size_t i = 1; i < runner.timings().size(); ++i) {
            const double f = runner.timings()[i].frame;
            clock += f;
            frames.push_back(f);
            if (f > worst) {
                worst = f;
                worst_at = clock;
            }
        }
    }
    std::sort(frames.begin(), frames.end());
    if (frames.empty()) return;
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["worst_ms"] = frames.back() * 1000;
    state.counters["worst_at_s"] = worst_at;
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100] * 1000;
    state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
    state.counters["over_33ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 0.033; }));
}
BENCHMARK(BM_PacedWindowedRun)
    ->ArgName("seconds")
    ->Arg(600)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

// The runtime's own cost: a frame with 10,000 scripts that update, and how much faster than real
// time a headless run of "Town" goes.

#include <benchmark/benchmark.h>

#include <map>
#include <sstream>
#include <string>

#include "app/launcher.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/behaviour.h"

namespace {

// A script with a little per-frame work, as a spinning coin has.
class Spinner : public platform::Behaviour {
public:
    float angle = 0;

private:
    void on_frame() override { angle += 1; }
};

void BM_FrameWith10kScripts(benchmark::State& state) {
    engine::MemoryPrefsStore prefs;
    engine::LogSink log(nullptr);
    engine::World world({}, prefs, log);
    world.register_scene("bench", [](platform::Runtime& rt) {
        for (int i = 0; i < 10000; ++i) rt.scene().create("spinner").add<Spinner>();
    });
    world.load_now("bench");
    world.frame(1.0 / 60);
    for (auto _ : state) world.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10kScripts)->Unit(benchmark::kMicrosecond);

// A plain loop over a contiguous array of the same work, for scale.
void BM_ContiguousLoop10k(benchmark::State& state) {
    std::vector<float> angles(10000);
    for (auto _ : state) {
        for (auto& a : angles) a += 1;
        benchmark::DoNotOptimize(angles.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ContiguousLoop10k)->Unit(benchmark::kMicrosecond);

// One minute of "Town" headless, from launch (building the scene, opening the saved progress) to
// the end, with the rider left alone (it soon crashes and stands) or ridden by the autopilot. The
// counter is how many times faster than real time it runs.
void BM_HeadlessTownMinute(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "hoofshot-bench-headless";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string prefs = (dir / "prefs.sqlite3").string();
    std::vector<const char*> argv = {"hoofshot",  "--headless", "--scene", "Town",
                                     "--seconds", "60",         "--prefs", prefs.c_str()};
    if (state.range(0)) argv.push_back("--autopilot");
    double seconds = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        auto start = std::chrono::steady_clock::now();
        app::run(static_cast<int>(argv.size()), argv.data(), out, err);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_real_time"] = 60.0 * static_cast<double>(state.iterations()) / seconds;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessTownMinute)
    ->ArgName("autopilot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// A headless minute of "Town" with the autopilot riding, recorded and not: recording must cost
// under 2 % of it. The recorded run's bytes a minute show how far a ten-minute run keeps under
// its 100 KB.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/autopilot.h"
#include "app/game.h"
#include "core/runwidevalues.h"
#include "engine/facilities.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"
#include "replay/recorder.h"

namespace {

// Everything one ride needs, built in the order of dependence: the store on the scratch folder,
// the world on the store and log, then the recorder and the autopilot on the world.
struct RecordedMinute {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "hoofshot-bench-replay";
    engine::LogSink log{nullptr};
    std::unique_ptr<engine::SqlitePrefsStore> prefs;
    std::unique_ptr<engine::World> world;
    std::optional<replay::Recorder> recorder;
    std::unique_ptr<app::Autopilot> pilot;

    explicit RecordedMinute(bool recording) {
        // An interrupted run leaves its folder behind; clearing it first keeps old progress out of
        // this ride.
        std::filesystem::remove_all(dir);
        prefs = std::make_unique<engine::SqlitePrefsStore>(dir / "prefs.sqlite3", &log);
        prefs->set_int("totalgems", 1'000'000);  // the autopilot revives all minute
        prefs->set_int("isttime", 2);
        engine::WorldConfig config;
        config.fresh_start = reset_run_wide_values;
        world = std::make_unique<engine::World>(config, *prefs, log);
        app::register_scenes(*world, {});
        // Attached before load_now, so the recorder is already there when the scene loads.
        if (recording) recorder.emplace(*world, replay::Header{}, std::filesystem::path(), log);
        world->load_now("Town");
        pilot = std::make_unique<app::Autopilot>(*world);
    }
    // Released by hand because the order matters: the recorder before its world, the world before
    // its store, and the folder once the store has let go of its file.
    ~RecordedMinute() {
        recorder.reset();
        world.reset();
        prefs.reset();
        std::filesystem::remove_all(dir);
    }
    void ride() {
        // 3600 frames of 1/60 s make the minute; the pilot gets the time at which the frame
        // starts, so frame 90 is 1.5 s.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            pilot->before_frame(frame / 60.0);
            world->frame(1.0 / 60);
        }
    }
};

// Only ride() is timed: building and tearing down the world happen while the clock is paused.
void BM_HeadlessMinute(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto minute = std::make_unique<RecordedMinute>(recording);
        state.ResumeTiming();
        minute->ride();
        state.PauseTiming();
        // Must be read before the reset destroys the recorder. Each iteration overwrites it, so
        // the counter shows the last ride's size.
        if (minute->recorder) bytes = minute->recorder->so_far().stream.size();
        minute.reset();
        state.ResumeTiming();
    }
    if (recording) state.counters["bytes_a_minute"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HeadlessMinute)
    ->ArgNames({"recording"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

// A frame of a long run of "Town" with the autopilot riding: the cost of the game's logic plus
// physics at minute 1 and at minute 30 of game time. A long run leaves clones behind (coins
// nobody took, some 3,000 by minute 30); they cost nothing while the magnet is off, so the
// second figure should stay within 1.5 times the first. The third holds the magnet on at
// minute 30: the worst case, every coin left behind measuring its distance to the rider.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "actors/coinrotate.h"
#include "app/autopilot.h"
#include "app/launcher.h"
#include "engine/facilities.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"

namespace {

struct LongRun {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "hoofshot-bench-longrun";
    engine::LogSink log{nullptr};
    std::unique_ptr<engine::SqlitePrefsStore> prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Autopilot> pilot;
    std::int64_t frame = 0;

    LongRun() {
        std::filesystem::remove_all(dir);
        prefs = std::make_unique<engine::SqlitePrefsStore>(dir / "prefs.sqlite3", &log);
        prefs->set_int("totalgems", 1'000'000);  // the autopilot revives for as long as the bench runs
        prefs->set_int("isttime", 2);
        world = std::make_unique<engine::World>(engine::WorldConfig{}, *prefs, log);
        app::register_scenes(*world, {});
        world->load_now("Town");
        pilot = std::make_unique<app::Autopilot>(*world);
    }
    ~LongRun() {
        world.reset();
        prefs.reset();
        std::filesystem::remove_all(dir);
    }
    void step() {
        pilot->before_frame(static_cast<double>(frame++) / 60);
        world->frame(1.0 / 60);
    }
    void ride_to(double seconds) {
        while (frame < static_cast<std::int64_t>(seconds * 60)) step();
    }
};

void BM_TownFrameAtMinute(benchmark::State& state) {
    LongRun run;
    run.ride_to(static_cast<double>(state.range(0)) * 60);
    const bool magnet = state.range(1) != 0;
    std::size_t objects = run.world->objects().size();
    for (auto _ : state) {
        state.PauseTiming();
        run.pilot->before_frame(static_cast<double>(run.frame++) / 60);
        if (magnet) coinrotate::magnet = true;
        state.ResumeTiming();
        run.world->frame(1.0 / 60);
    }
    coinrotate::magnet = false;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["score"] = static_cast<double>(run.world->prefs().get_int("heighestscore"));
}
BENCHMARK(BM_TownFrameAtMinute)
    ->ArgNames({"minute", "magnet"})
    ->Args({1, 0})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

}  // namespace

// A frame of "Menu" with its carousel gliding and its full-screen card shown: what laying out
// every rectangle once a frame costs a screen made of them (the menu gives every widget one).

#include <benchmark/benchmark.h>

#include "app/launcher.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "promo/scrolrectsnaploop.h"

namespace {

void BM_MenuFrameWithCarousels(benchmark::State& state) {
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world(engine::WorldConfig{}, prefs, log);
    app::register_scenes(world, {});
    world.load_now("Menu");
    for (int i = 0; i < 180; ++i) world.frame(1.0 / 60);  // past the full-screen card's 2 s
    std::vector<ScrolRectSnapLoop*> carousels;
    for (auto* o : world.objects())
        if (auto* c = o->get<ScrolRectSnapLoop>()) carousels.push_back(c);
    int n = 0;
    for (auto _ : state) {
        // Every second a card further, so the strips keep gliding.
        if (++n % 60 == 0)
            for (auto* c : carousels) c->Next();
        world.frame(1.0 / 60);
    }
    state.counters["objects"] = static_cast<double>(world.objects().size());
    state.counters["carousels"] = static_cast<double>(carousels.size());
}
BENCHMARK(BM_MenuFrameWithCarousels)->Unit(benchmark::kMicrosecond);

}  // namespace

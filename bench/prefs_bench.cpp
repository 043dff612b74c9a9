// The saved-progress store under the game's load: four reads every frame, and writes that must
// never stall one. The files live under the temp folder; TMPDIR picks the disk measured.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/prefskeys.h"
#include "engine/sqliteprefsstore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 300;
constexpr std::array<std::string_view, 4> kFrameKeys = {keys::totalcoins, keys::totalgems, keys::heighestscore,
                                                        keys::magnetduration};

// A store with the game's keys and kKeys more, in a folder of its own that goes with it.
class BenchStore {
public:
    BenchStore()
        : dir_(fs::temp_directory_path() / ("hoofshot-prefs-bench-" + std::to_string(getpid()) + "-" +
                                            std::to_string(next_id_++))),
          store_(dir_ / "prefs.sqlite3") {
        for (int i = 0; i < kKeys; ++i) {
            names_.push_back("key" + std::to_string(i));
            store_.set_int(names_.back(), i);
        }
        for (const auto key : kFrameKeys) store_.set_int(key, 100);
        store_.set_string("playername", "Rider");
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;
    ~BenchStore() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    engine::SqlitePrefsStore& store() { return store_; }
    const std::string& name(std::size_t i) const { return names_[i % names_.size()]; }

private:
    static inline int next_id_ = 0;
    fs::path dir_;  // before store_: it is removed after the store has closed
    engine::SqlitePrefsStore store_;
    std::vector<std::string> names_;
};

void BM_PrefsGetInt(benchmark::State& state) {
    BenchStore s;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.store().get_int(kFrameKeys[i++ & 3]));
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsGetString(benchmark::State& state) {
    BenchStore s;
    for (auto _ : state) benchmark::DoNotOptimize(s.store().get_string("playername"));
}
BENCHMARK(BM_PrefsGetString);

void BM_PrefsHasKey(benchmark::State& state) {
    BenchStore s;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.store().has_key(s.name(i++)));
}
BENCHMARK(BM_PrefsHasKey);

// A set that changes the value: one committed transaction.
void BM_PrefsSetInt(benchmark::State& state) {
    BenchStore s;
    std::int32_t value = kKeys;
    std::size_t i = 0;
    for (auto _ : state) s.store().set_int(s.name(i++), ++value);
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

// A set of the value already held, as a per-frame "save" would do.
void BM_PrefsSetIntUnchanged(benchmark::State& state) {
    BenchStore s;
    for (auto _ : state) s.store().set_int(keys::totalcoins, 100);
}
BENCHMARK(BM_PrefsSetIntUnchanged);

// 200,000 changing sets over kKeys keys, with a frame's four reads after every fourth, each
// call timed: the worst call shows whether a checkpoint ever lands on the game thread.
void BM_PrefsWriteHeavyRun(benchmark::State& state) {
    constexpr int kSets = 200'000;
    for (auto _ : state) {
        BenchStore s;
        auto& store = s.store();
        Clock::duration worst_write{}, worst_read{}, writing{}, reading{};
        std::int64_t reads = 0, slow_calls = 0;
        const auto start = Clock::now();
        for (int n = 0; n < kSets; ++n) {
            const auto t0 = Clock::now();
            store.set_int(s.name(static_cast<std::size_t>(n) * 7), n);
            const auto t1 = Clock::now();
            writing += t1 - t0;
            worst_write = std::max(worst_write, t1 - t0);
            slow_calls += t1 - t0 >= std::chrono::milliseconds(1);
            if (n % 4 != 0) continue;
            for (const auto key : kFrameKeys) {
                const auto r0 = Clock::now();
                benchmark::DoNotOptimize(store.get_int(key));
                const auto r1 = Clock::now();
                reading += r1 - r0;
                worst_read = std::max(worst_read, r1 - r0);
                slow_calls += r1 - r0 >= std::chrono::milliseconds(1);
                ++reads;
            }
        }
        const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
        state.counters["sets_per_s"] = kSets / std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["mean_write_us"] = us(writing) / kSets;
        state.counters["worst_write_us"] = us(worst_write);
        // Includes the two clock reads around it, some 20-40 ns.
        state.counters["mean_read_ns"] = us(reading) * 1000 / static_cast<double>(reads);
        state.counters["worst_read_us"] = us(worst_read);
        state.counters["calls_over_1ms"] = static_cast<double>(slow_calls);
    }
}
BENCHMARK(BM_PrefsWriteHeavyRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

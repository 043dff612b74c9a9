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
#include <thread>
#include <vector>

#include "core/prefskeys.h"
#include "engine/sqliteprefsstore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 300;
constexpr std::array<std::string_view, 4> kFrameKeys = {keys::totalcoins, keys::totalgems,
                                                        keys::heighestscore, keys::magnetduration};

// A store with the game's keys and kKeys more, in a folder of its own that goes with it.
class BenchStore {
public:
    BenchStore()
        : dir_(fs::temp_directory_path() /
               ("hoofshot-prefs-bench-" + std::to_string(getpid()) + "-" + std::to_string(next_id_++))),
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
    fs::path file() const { return dir_ / "prefs.sqlite3"; }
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

// Opening and closing the store of a player who has played a while, as every launch does: the lock, the
// checks of format and integrity and the load in one transaction, then the checkpointer's start.
void BM_PrefsOpen(benchmark::State& state) {
    BenchStore s;
    const fs::path file = s.file().parent_path() / "reopened.sqlite3";
    {
        engine::SqlitePrefsStore store(file);
        for (int i = 0; i < kKeys; ++i) store.set_int(s.name(static_cast<std::size_t>(i)), i);
    }
    for (auto _ : state) {
        engine::SqlitePrefsStore store(file);
        benchmark::DoNotOptimize(store.get_int(keys::totalcoins));
    }
}
BENCHMARK(BM_PrefsOpen)->Unit(benchmark::kMillisecond);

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

// Changing sets over kKeys keys in frames of `per_frame` sets and the frame's four reads, a
// frame starting every `period` (zero: back to back). Each call is timed on its own.
void run_sets(benchmark::State& state, int sets, int per_frame, std::chrono::microseconds period) {
    for (auto _ : state) {
        BenchStore s;
        auto& store = s.store();
        const fs::path wal = s.file().string() + "-wal";
        Clock::duration worst_write{}, worst_read{}, writing{}, reading{};
        std::int64_t reads = 0, slow_calls = 0, slowish_calls = 0;
        std::uintmax_t wal_peak = 0;
        auto timed = [&](auto&& call, Clock::duration& total, Clock::duration& worst) {
            const auto t0 = Clock::now();
            call();
            const auto t = Clock::now() - t0;
            total += t;
            worst = std::max(worst, t);
            slow_calls += t >= std::chrono::milliseconds(1);
            slowish_calls += t >= std::chrono::microseconds(250);
        };
        auto next_frame = Clock::now();
        for (int n = 0; n < sets; ++n) {
            if (n % per_frame == 0) {
                for (const auto key : kFrameKeys) {
                    timed([&] { benchmark::DoNotOptimize(store.get_int(key)); }, reading, worst_read);
                    ++reads;
                }
                std::error_code ec;
                wal_peak = std::max(wal_peak, fs::exists(wal, ec) ? fs::file_size(wal, ec) : 0);
                next_frame += period;
                std::this_thread::sleep_until(next_frame);
            }
            timed([&] { store.set_int(s.name(static_cast<std::size_t>(n) * 7), n); }, writing, worst_write);
        }
        const auto us = [](Clock::duration d) {
            return std::chrono::duration<double, std::micro>(d).count();
        };
        state.counters["mean_write_us"] = us(writing) / sets;
        state.counters["worst_write_us"] = us(worst_write);
        // Includes the two clock reads around it, and caches gone cold in the frame's sleep.
        state.counters["mean_read_ns"] = us(reading) * 1000 / static_cast<double>(reads);
        state.counters["worst_read_us"] = us(worst_read);
        state.counters["calls_over_250us"] = static_cast<double>(slowish_calls);
        state.counters["calls_over_1ms"] = static_cast<double>(slow_calls);
        state.counters["wal_peak_mib"] = static_cast<double>(wal_peak) / (1 << 20);
    }
}

// 30,000 sets, four to a frame at 250 frames a second: 1,000 sets a second for half a minute,
// far more than the game ever saves. The worst call shows whether the disk's fsyncs
// (checkpoints, the start of each new WAL) ever land on the game thread.
void BM_PrefsWriteHeavyRun(benchmark::State& state) {
    run_sets(state, 30'000, 4, std::chrono::milliseconds(4));
}
BENCHMARK(BM_PrefsWriteHeavyRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 20,000 sets back to back with no idle time. No checkpoint can then catch up with the
// writer, so the WAL grows by a page a set until the writes pause (SQLite can only start it
// over once it is all in the database); the worst call shows what that costs once the
// kernel is writing back tens of MiB.
void BM_PrefsBackToBackSets(benchmark::State& state) {
    run_sets(state, 20'000, 4, std::chrono::microseconds(0));
}
BENCHMARK(BM_PrefsBackToBackSets)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

#pragma once
// Records every run of a session: listens to the world from before its first scene is built (the
// header says what the session stood on then), keeps the frame stream as it comes, and when a run
// in "Town" reaches its final panel or leaves the scene, writes the session so far as the last
// run's replay (replays/last.hsr), and as the best run's (replays/best.hsr) when its game over
// wrote the best distance. Each file is written whole beside its old copy, then renamed over it.
// A kept replay found damaged when the session starts is reported and set aside, never ridden.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/journal.h"
#include "replay/replayfile.h"
#include "replay/runwatch.h"

namespace engine {
class World;
}
namespace platform {
class Log;
}

namespace replay {

class Recorder final : public engine::Journal {
public:
    // `folder` empty: the replays are kept in memory only (last() has them).
    Recorder(engine::World& world, Header header, std::filesystem::path folder, platform::Log& log);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The replay of the run that ended last, if one has.
    const std::optional<ReplayFile>& last() const { return last_; }
    // The replay a run ending now would be kept as: the session so far and the run's claims.
    ReplayFile so_far();
    // The runs of the world it records, as it follows them.
    const RunWatch& watch() const { return watch_; }
    // Told each file's name and bytes once it is kept whole (a page copies it to its storage).
    using Kept = std::function<void(const char* name, const std::string& bytes)>;
    void on_kept(Kept kept) { kept_ = std::move(kept); }

    void frame_begins(double unscaled_dt) override;
    void frame_ended() override;
    void key(platform::Key key) override;
    void touch(const platform::Touch& touch) override;
    void swipe(platform::SwipeDirection direction) override;
    void click(std::uint32_t object_id) override;
    void slider(std::uint32_t object_id, float value) override;
    void screen(float width, float height) override;
    void command(std::string_view words) override;

private:
    void flush_frames();
    void put_frame(double dt);
    void put_followed(const RunWatch::Seen& seen);
    void keep(const ReplayFile& file, const char* name);
    void set_aside_if_damaged(const char* name);

    engine::World& world_;
    Header header_;
    std::filesystem::path folder_;
    platform::Log& log_;
    RunWatch watch_;
    std::string stream_;
    double times_[kTimeTable] = {};
    std::size_t time_count_ = 0;
    double last_dt_ = 0;
    bool have_last_ = false;
    std::uint64_t repeats_ = 0;  // frames of last_dt_ not yet written
    std::int64_t cx_ = 0, cy_ = 0, cz_ = 0;
    std::optional<ReplayFile> last_;
    Kept kept_;
};

}  // namespace replay

/*
 * Plays a kept replay for the screen and finds the replay to play. Watch counts the runs in the
 * stream, rides silently until the last of them has begun, then moves on by the chosen speed at
 * each displayed frame. Its buttons set flags and the speed, which take effect at the next frame
 * call.
 */
#include "replay/watch.h"

#include <cstddef>

#include "replay/buildid.h"
#include "replay/verify.h"

namespace replay {

namespace {

std::size_t runs_in(std::string_view stream) {
    StreamReader records(stream);
    Record r;
    std::size_t runs = 0;
    while (records.next(r))
        if (r.count == 0 && r.tag == record::kRunStarts) ++runs;
    return runs;
}

}  // namespace

Watch::Watch(const ReplayFile& file)
    : stream_(file.stream), session_(std::make_unique<Session>(file.header)) {
    // The ride reads the member's copy of the stream in place, so the copy has to live as long as
    // the ride.
    ride_.emplace(session_->world(), stream_);
    // Counted in a pass of its own, since the ride learns of a run only on reaching it. With no
    // run in the file the loop below does not ride at all.
    const std::size_t run = runs_in(stream_);
    // What came before the run (the menu, earlier runs) is ridden unheard.
    while (ride_->recorded().size() < run && ride_->frame()) {
        session_->world().audio_mixer().take_recent();
        session_->world().audio_mixer().take_one_shots();
    }
}

bool Watch::frame() {
    // False comes only from "back". A paused or finished watch still answers true, which keeps its
    // last picture up.
    if (leaving_) return false;
    if (paused_ || ended_) return true;
    // At x4 one displayed frame runs four recorded ones, each with its recorded length, so the
    // speed does not change how the run comes out.
    for (int i = 0; i < speed_ && !ended_; ++i) ended_ = !ride_->frame();
    return true;
}

void Watch::press(std::string_view control) {
    if (control == "pause")
        paused_ = !paused_;
    else if (control == "x1")
        speed_ = 1;
    else if (control == "x2")
        speed_ = 2;
    else if (control == "x4")
        speed_ = 4;
    else if (control == "back")
        leaving_ = true;
}

std::optional<ReplayFile> kept_replay(const std::optional<ReplayFile>& last,
                                      const std::filesystem::path& folder, std::string_view which) {
    if (which == "last") return last;
    if (which != "best") return std::nullopt;
    std::string why;
    const auto bytes = read_replay_bytes(folder / "best.hsr", why);
    if (!bytes) return std::nullopt;
    auto file = decode(*bytes, why);
    // The build id is compared since a file of another build may not ride the same way here.
    if (!file || file->header.build_id != build_id()) return std::nullopt;
    return file;
}

}  // namespace replay

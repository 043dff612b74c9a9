/*
 * Turns the calls the world makes on its journal into one growing byte string, the frame stream,
 * and copies a replay out of it whenever the run watch reports that a run ended. Frames of equal
 * time are only counted, and the count is written before another record is appended, so the order
 * of the stream is the order in which things happened. StreamReader rebuilds the time table, the
 * last frame time and the last position from the bytes, so a change to how they are written here
 * needs the same change there.
 */
#include "replay/recorder.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/world.h"
#include "platform/log.h"
#include "replay/samebits.h"
#include "replay/verify.h"

namespace replay {

namespace {

// A ten-minute run at 60 frames a second keeps well inside this, so no frame makes it grow.
constexpr std::size_t kStreamReserve = 1 << 20;

// Rounds to whole centimetres, halves away from zero: 1.234 gives 123 and 1.239 gives 124.
std::int64_t centimetres(float metres) {
    return static_cast<std::int64_t>(std::llround(static_cast<double>(metres) * 100));
}

// Compares bits, not values: 0.0 and -0.0 are different times, so a replay gets back exactly the
// dt that was recorded.
bool same(double a, double b) {
    return same_bits<std::uint64_t>(a) == same_bits<std::uint64_t>(b);
}

}  // namespace

Recorder::Recorder(engine::World& world, Header header, std::filesystem::path folder, platform::Log& log)
    : world_(world), header_(std::move(header)), folder_(std::move(folder)), log_(log), watch_(world) {
    stream_.reserve(kStreamReserve);
    world_.set_journal(this);
    if (!folder_.empty())
        for (const char* name : {"last.hsr", "best.hsr"}) set_aside_if_damaged(name);
}

// Moves a kept replay that cannot be read or decoded out of the way without losing its bytes:
// best.hsr gets a name starting with best.hsr.bad-, so Ghost no longer finds it. A file that is
// not there is no error.
void Recorder::set_aside_if_damaged(const char* name) {
    const auto path = folder_ / name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::string why;
    const auto bytes = read_replay_bytes(path, why);
    if (bytes && decode(*bytes, why)) return;
    // Named with the local time, as a damaged saved progress is.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
    auto aside = path;
    aside += std::string(".bad-") + stamp;
    std::filesystem::rename(path, aside, ec);
    log_.error("replay: " + path.string() + " is damaged (" + why + ")" +
               (ec ? "; it could not be set aside: " + ec.message() : "; set aside as " + aside.string()));
}

Recorder::~Recorder() {
    // Another journal may have been set since; only this object's own registration is taken back.
    if (world_.journal() == this) world_.set_journal(nullptr);
}

// Writes the pending repeats as one record. It must run before any other record is appended, or a
// key pressed after ten equal frames would read as pressed before nine of them. With none pending
// it writes nothing, as the reader refuses a repeat of 0.
void Recorder::flush_frames() {
    if (repeats_ == 0) return;
    stream_.push_back(static_cast<char>(record::kRepeat));
    put_varint(stream_, repeats_);
    repeats_ = 0;
}

// A dt already in the table costs one byte, its index. A new one is written in full as a table
// entry and then followed by its index, because the entry alone is not a frame. Once the table is
// full, a dt outside it is written in full each time.
void Recorder::put_frame(double dt) {
    for (std::size_t i = 0; i < time_count_; ++i)
        if (same(times_[i], dt)) {
            stream_.push_back(static_cast<char>(i));
            return;
        }
    if (time_count_ < kTimeTable) {
        stream_.push_back(static_cast<char>(record::kNewTime));
        put_u64(stream_, same_bits<std::uint64_t>(dt));
        times_[time_count_] = dt;
        stream_.push_back(static_cast<char>(time_count_++));
        return;
    }
    stream_.push_back(static_cast<char>(record::kOddFrame));
    put_u64(stream_, same_bits<std::uint64_t>(dt));
}

// Four equal frames become one frame record and repeats_ = 3. A key or touch between them does not
// force the dt to be written again, since the reader remembers its last dt across other records.
void Recorder::frame_begins(double dt) {
    if (have_last_ && same(dt, last_dt_)) {
        ++repeats_;
        return;
    }
    flush_frames();
    put_frame(dt);
    last_dt_ = dt;
    have_last_ = true;
}

void Recorder::frame_ended() {
    const RunWatch::Seen& seen = watch_.after_frame();
    if (!seen.position && !seen.hash && !seen.started && !seen.ended) return;
    // frame_begins has already counted this frame, so flushing now puts the marks below after the
    // frame they belong to.
    flush_frames();
    // The final panel's frame may also be a whole second or a tenth of the run: its hash and
    // position are the ended run's last and go into its file. A frame that begins a run looks
    // only at the new one.
    const bool ends_its_own = seen.ended && !seen.started;
    if (ends_its_own) put_followed(seen);
    if (seen.ended) {
        // The run that ended is kept before a run that began in the same frame is marked.
        last_ = so_far();
        keep(*last_, "last.hsr");
        if (last_->claims.best) keep(*last_, "best.hsr");
    }
    if (seen.started) {
        stream_.push_back(static_cast<char>(record::kRunStarts));
        // The reader zeroes its position at the same record, so a run's first position is written
        // whole, not as a step from the previous run.
        cx_ = cy_ = cz_ = 0;
    }
    if (!ends_its_own) put_followed(seen);
}

// Writes differences between rounded positions, not rounded differences, so the rounding error
// does not add up along a run. From 1200 to 1217 only 17 is written.
void Recorder::put_followed(const RunWatch::Seen& seen) {
    if (seen.position) {
        const std::int64_t x = centimetres(seen.position->x), y = centimetres(seen.position->y),
                           z = centimetres(seen.position->z);
        stream_.push_back(static_cast<char>(record::kPosition));
        put_signed(stream_, x - cx_);
        put_signed(stream_, y - cy_);
        put_signed(stream_, z - cz_);
        cx_ = x, cy_ = y, cz_ = z;
    }
    if (seen.hash) {
        stream_.push_back(static_cast<char>(record::kHash));
        put_u64(stream_, *seen.hash);
    }
}

// Flushes first so the copied stream holds the frames still being counted. Recording then goes on
// in the same stream, so a later run's file also contains the session's earlier runs.
ReplayFile Recorder::so_far() {
    flush_frames();
    return ReplayFile{header_, stream_, watch_.claims()};
}

void Recorder::key(platform::Key key) {
    flush_frames();
    stream_.push_back(static_cast<char>(record::kKey));
    stream_.push_back(static_cast<char>(key));
}

void Recorder::touch(const platform::Touch& touch) {
    flush_frames();
    stream_.push_back(static_cast<char>(record::kTouch));
    put_varint(stream_, static_cast<std::uint32_t>(touch.id));
    stream_.push_back(static_cast<char>(touch.phase));
    put_f32(stream_, touch.x);
    put_f32(stream_, touch.y);
    // Shifted by one so that 0 can mean no scroll view: view 7 is written as 8.
    put_varint(stream_, touch.scroll_view ? std::uint64_t{*touch.scroll_view} + 1 : 0);
}

void Recorder::swipe(platform::SwipeDirection direction) {
    flush_frames();
    stream_.push_back(static_cast<char>(record::kSwipe));
    stream_.push_back(static_cast<char>(direction));
}

void Recorder::click(std::uint32_t object_id) {
    flush_frames();
    stream_.push_back(static_cast<char>(record::kClick));
    put_varint(stream_, object_id);
}

void Recorder::slider(std::uint32_t object_id, float value) {
    flush_frames();
    stream_.push_back(static_cast<char>(record::kSlider));
    put_varint(stream_, object_id);
    put_f32(stream_, value);
}

void Recorder::screen(float width, float height) {
    flush_frames();
    stream_.push_back(static_cast<char>(record::kScreen));
    put_f32(stream_, width);
    put_f32(stream_, height);
}

void Recorder::command(std::string_view words) {
    flush_frames();
    stream_.push_back(static_cast<char>(record::kCommand));
    put_text(stream_, words);
}

// A failed write or rename is logged and leaves the previous replay in place. With no folder set,
// nothing is written and kept_ is not called.
void Recorder::keep(const ReplayFile& file, const char* name) {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const auto path = folder_ / name;
    auto fresh = path;
    fresh += ".new";
    const std::string bytes = encode(file);
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out now, so that a full disk shows in the check below and not
        // unnoticed when the file closes.
        out.flush();
        if (!out) {
            log_.error("replay: could not write " + fresh.string());
            std::filesystem::remove(fresh, ec);
            return;
        }
    }
    // The block above has closed the file by now; some platforms refuse to rename an open one.
    std::filesystem::rename(fresh, path, ec);
    if (ec) {
        log_.error("replay: could not keep " + path.string() + ": " + ec.message());
        return;
    }
    if (kept_) kept_(name, bytes);
}

}  // namespace replay

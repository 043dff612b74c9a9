#pragma once
// A replay as it is kept in a file (.hsr, docs/replays.md): what the session stood on at launch
// (the seed, the wall clock, the screen, the saved progress, the consent answer) and the frame
// stream since, which ends with the claims of the run it was kept for. Reading checks the shape
// of every record; it never runs the game.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

inline constexpr std::uint16_t kFormatVersion = 1;

struct SavedValue {
    std::string key;
    bool is_int = true;
    std::int32_t int_value = 0;
    std::string text_value;
};

struct Header {
    std::string build_id;
    std::uint64_t seed = 1;
    bool wall_clock_set = false;  // false only for a file made before the clock was set: refused
    std::uint64_t wall_ticks = 0;
    float screen_width = 1920, screen_height = 1080;
    std::string first_scene = "Menu";
    bool region_requires_consent = false;
    std::optional<std::string> consent_file;  // the consent answer's file beside the progress
    std::vector<SavedValue> saved;
};

// What the run the file was kept for ended with, as the recording game counted it.
struct Claims {
    std::int32_t score = 0;
    std::int64_t units = 0;
    std::int64_t coins = 0;
    bool best = false;  // its game over wrote the best distance
};

// The frame stream's records; the byte values are the file's.
namespace record {
inline constexpr std::uint8_t kTableFrames = 0x80;  // below: one frame of the table's dt
inline constexpr std::uint8_t kRepeat = 0x80;       // n more frames of the last frame's dt
inline constexpr std::uint8_t kNewTime = 0x81;      // a dt for the table
inline constexpr std::uint8_t kKey = 0x82;
inline constexpr std::uint8_t kTouch = 0x83;
inline constexpr std::uint8_t kSwipe = 0x84;
inline constexpr std::uint8_t kClick = 0x85;
inline constexpr std::uint8_t kCommand = 0x86;
inline constexpr std::uint8_t kHash = 0x87;
inline constexpr std::uint8_t kPosition = 0x88;
inline constexpr std::uint8_t kRunStarts = 0x89;
inline constexpr std::uint8_t kEnd = 0x8A;
inline constexpr std::uint8_t kOddFrame = 0x8B;  // one frame of a dt given in full
inline constexpr std::uint8_t kScreen = 0x8C;
inline constexpr std::uint8_t kSlider = 0x8D;
}  // namespace record

inline constexpr std::size_t kTimeTable = 0x80;

// A replay's bytes in memory: the header's, the stream's, and the end record's.
struct ReplayFile {
    Header header;
    std::string stream;  // records up to the end record, not including it
    Claims claims;
};

// The whole file.
std::string encode(const ReplayFile& file);

// The build id of a file's prefix, or nothing when it does not start as a replay.
std::optional<std::string> prefix_build_id(std::string_view bytes);

// The file read whole, or nothing with `why` set to one word (see docs/replays.md): "magic",
// "version", "truncated", "damaged".
std::optional<ReplayFile> decode(std::string_view bytes, std::string& why);

// Little-endian, varint and zigzag pieces of the format, shared by the writer and the reader.
void put_varint(std::string& out, std::uint64_t v);
void put_signed(std::string& out, std::int64_t v);
void put_u64(std::string& out, std::uint64_t v);
void put_f32(std::string& out, float v);
void put_text(std::string& out, std::string_view text);

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ == bytes_.size(); }
    std::size_t at() const { return at_; }
    // Each is false once the bytes ran out or a value is out of shape; the reader then stays failed.
    bool byte(std::uint8_t& v);
    bool varint(std::uint64_t& v);
    bool signed_varint(std::int64_t& v);
    bool u64(std::uint64_t& v);
    bool f32(float& v);
    bool f64(double& v);
    bool text(std::string& v);
    bool ran_out() const { return ran_out_; }

private:
    bool take(std::size_t n, const char*& p);
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ran_out_ = false;
};

// A stream's records one by one, shape checked.
struct Record {
    std::uint8_t tag = 0;
    std::uint64_t count = 0;  // frames: how many (1, or a repeat's n)
    double dt = 0;            // frames: each one's time
    std::uint8_t small = 0;   // key, swipe, touch phase
    std::uint32_t id = 0;     // click: the object; touch: the finger
    std::optional<std::uint32_t> scroll_view;
    float x = 0, y = 0, z = 0;  // touch x, y; position (metres, the rider's)
    std::uint64_t hash = 0;
    std::string words;
};

class StreamReader {
public:
    explicit StreamReader(std::string_view stream) : in_(stream) {}
    // The next record; false at the end of the stream or at a record out of shape (bad() says).
    bool next(Record& r);
    bool bad() const { return bad_; }

private:
    Reader in_;
    std::vector<double> times_;
    double last_dt_ = 0;
    bool have_last_ = false;
    bool bad_ = false;
    std::int64_t cx_ = 0, cy_ = 0, cz_ = 0;  // the last position, in centimetres
};

}  // namespace replay

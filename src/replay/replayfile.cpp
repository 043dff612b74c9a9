/*
 * Encodes a replay into bytes and decodes it again, with small put functions on one side and a
 * Reader that mirrors them on the other. decode works through the prefix, the header and the
 * claims behind the stream, then walks the stream itself with StreamReader, and returns a file
 * only if all of that is in shape. StreamReader carries the time table, the last frame time and
 * the last position from record to record, so a stream has to be read in order from its start. The
 * writing and reading sides must change together.
 */
#include "replay/replayfile.h"

#include <algorithm>
#include <cstring>

#include "platform/input.h"
#include "replay/samebits.h"

namespace replay {

namespace {

// The fixed offsets in decode and prefix_build_id follow from these four bytes: the version is at
// 4, the id's length at 6, the id at 7.
constexpr std::string_view kMagic = "HSRP";
// No one keeps more saved values or longer texts; a count past these is damage, not a save.
constexpr std::uint64_t kMaxSaved = 100000;
constexpr std::uint64_t kMaxText = 1 << 20;

}  // namespace

// Seven bits to a byte, lowest first, with the high bit set while more follow: 300 goes out as
// 0xAC 0x02. Zero still takes one byte.
void put_varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Zigzag moves the sign into the lowest bit, so -1 becomes 1, 1 becomes 2 and -3 becomes 5.
// Written as plain unsigned values, small negatives would take ten bytes. For a negative v, v >>
// 63 is all ones and flips the shifted bits.
void put_signed(std::string& out, std::int64_t v) {
    put_varint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

// Shifts rather than a memory copy, so the file's bytes do not depend on the machine's byte order.
void put_u64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_f32(std::string& out, float v) {
    const auto bits = same_bits<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

void put_text(std::string& out, std::string_view text) {
    put_varint(out, text.size());
    out.append(text);
}

// Every read comes down to this. at_ never passes the end, so the subtraction cannot wrap, while
// at_ + n could for a huge n. A failed take moves nothing and sets ran_out_, after which even a
// take that would fit fails.
bool Reader::take(std::size_t n, const char*& p) {
    if (ran_out_ || bytes_.size() - at_ < n) {
        ran_out_ = true;
        return false;
    }
    p = bytes_.data() + at_;
    at_ += n;
    return true;
}

bool Reader::byte(std::uint8_t& v) {
    const char* p = nullptr;
    if (!take(1, p)) return false;
    v = static_cast<std::uint8_t>(*p);
    return true;
}

// Reads at most ten bytes, enough for 64 bits. If the tenth still has its high bit set, the value
// is refused without setting ran_out_, so decode reports damage and not a cut file.
bool Reader::varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b = 0;
        if (!byte(b)) return false;
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

bool Reader::signed_varint(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!varint(u)) return false;
    // Undoes put_signed: 5 is 2 with the sign bit set, and 2 ^ -1 is -3.
    v = static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    return true;
}

bool Reader::u64(std::uint64_t& v) {
    const char* p = nullptr;
    if (!take(8, p)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[i])) << (8 * i);
    return true;
}

bool Reader::f32(float& v) {
    const char* p = nullptr;
    if (!take(4, p)) return false;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[i])) << (8 * i);
    v = same_bits<float>(bits);
    return true;
}

bool Reader::f64(double& v) {
    std::uint64_t bits = 0;
    if (!u64(bits)) return false;
    v = same_bits<double>(bits);
    return true;
}

bool Reader::text(std::string& v) {
    std::uint64_t n = 0;
    if (!varint(n)) return false;
    // Comes before the cast, since size_t may have only 32 bits, and before take, which would
    // report an absurd length as a file cut short.
    if (n > kMaxText) return false;
    const char* p = nullptr;
    if (!take(static_cast<std::size_t>(n), p)) return false;
    v.assign(p, static_cast<std::size_t>(n));
    return true;
}

// The order of the writes is the format, and decode reads the fields in the same order. The id's
// length has a single byte, so an id may have at most 255 characters; build_id() gives 16.
std::string encode(const ReplayFile& file) {
    const Header& h = file.header;
    std::string out(kMagic);
    out.push_back(static_cast<char>(kFormatVersion & 0xff));
    out.push_back(static_cast<char>(kFormatVersion >> 8));
    out.push_back(static_cast<char>(h.build_id.size()));
    out += h.build_id;
    put_varint(out, h.seed);
    // Three flags in one number: a set clock and a consent file give 1 + 4 = 5. Without the 4 no
    // consent text is written at all, so the reader must look at the flag first.
    put_varint(out, (h.wall_clock_set ? 1u : 0u) | (h.region_requires_consent ? 2u : 0u) |
                        (h.consent_file ? 4u : 0u));
    put_varint(out, h.wall_ticks);
    put_f32(out, h.screen_width);
    put_f32(out, h.screen_height);
    put_text(out, h.first_scene);
    if (h.consent_file) put_text(out, *h.consent_file);
    put_varint(out, h.saved.size());
    for (const SavedValue& v : h.saved) {
        put_text(out, v.key);
        out.push_back(v.is_int ? 1 : 0);
        if (v.is_int)
            put_signed(out, v.int_value);
        else
            put_text(out, v.text_value);
    }
    // The length covers the stream alone. The kEnd byte after it lets the reader confirm that the
    // stream stops where the length says.
    put_varint(out, file.stream.size());
    out += file.stream;
    out.push_back(static_cast<char>(record::kEnd));
    put_signed(out, file.claims.score);
    put_signed(out, file.claims.units);
    put_signed(out, file.claims.coins);
    out.push_back(file.claims.best ? 1 : 0);
    return out;
}

// Needs only the first bytes, so it can name the build of a file that decode would refuse. The
// version is not compared.
std::optional<std::string> prefix_build_id(std::string_view bytes) {
    if (bytes.size() < 7 || bytes.substr(0, 4) != kMagic) return std::nullopt;
    const auto n = static_cast<std::uint8_t>(bytes[6]);
    if (bytes.size() < 7u + n) return std::nullopt;
    return std::string(bytes.substr(7, n));
}

std::optional<ReplayFile> decode(std::string_view bytes, std::string& why) {
    // A file cut inside its prefix is still ours, cut short; an empty one is nothing.
    const std::size_t head = std::min<std::size_t>(bytes.size(), kMagic.size());
    // Compares only as much of the magic as is there: a file holding just HS passes and is called
    // truncated below, while HX fails as magic.
    if (bytes.empty() || bytes.substr(0, head) != kMagic.substr(0, head)) {
        why = "magic";
        return std::nullopt;
    }
    if (bytes.size() < 6) {
        why = "truncated";
        return std::nullopt;
    }
    Reader in(bytes.substr(4));
    ReplayFile f;
    Header& h = f.header;
    // Running out of bytes takes precedence over the given word, so a value cut off in the middle
    // counts as a truncated file.
    const auto fail = [&](const char* word) {
        why = in.ran_out() ? "truncated" : word;
        return std::nullopt;
    };
    std::uint8_t lo = 0, hi = 0, id_length = 0;
    // At least six bytes are known to be there, so these two reads cannot fail.
    in.byte(lo);
    in.byte(hi);
    if (static_cast<std::uint16_t>(lo | hi << 8) != kFormatVersion) {
        why = "version";
        return std::nullopt;
    }
    if (!in.byte(id_length)) return fail("damaged");
    h.build_id.resize(id_length);
    for (char& c : h.build_id) {
        std::uint8_t b = 0;
        if (!in.byte(b)) return fail("damaged");
        c = static_cast<char>(b);
    }
    std::uint64_t flags = 0, saved = 0, stream = 0;
    if (!in.varint(h.seed) || !in.varint(flags) || flags > 7 || !in.varint(h.wall_ticks) ||
        !in.f32(h.screen_width) || !in.f32(h.screen_height) || !in.text(h.first_scene))
        return fail("damaged");
    h.wall_clock_set = flags & 1;
    h.region_requires_consent = flags & 2;
    if (flags & 4) {
        std::string consent;
        if (!in.text(consent)) return fail("damaged");
        h.consent_file = consent;
    }
    if (!in.varint(saved) || saved > kMaxSaved) return fail("damaged");
    // Entries are added as they are read and no room is reserved from the count, so a false count
    // ends when the bytes do.
    for (std::uint64_t i = 0; i < saved; ++i) {
        SavedValue v;
        std::uint8_t is_int = 0;
        if (!in.text(v.key) || !in.byte(is_int) || is_int > 1) return fail("damaged");
        v.is_int = is_int == 1;
        std::int64_t n = 0;
        if (v.is_int ? !in.signed_varint(n) : !in.text(v.text_value)) return fail("damaged");
        // n is still 0 for a text value, so only integers can fail here.
        if (n < INT32_MIN || n > INT32_MAX) return fail("damaged");
        v.int_value = static_cast<std::int32_t>(n);
        h.saved.push_back(std::move(v));
    }
    if (!in.varint(stream)) return fail("damaged");
    // The reader began behind the magic, so its offset is four short of the offset in the file.
    const std::size_t stream_at = 4 + in.at();
    // Compared by subtraction, as adding a huge length to stream_at could wrap.
    if (bytes.size() - stream_at < stream) {
        why = "truncated";
        return std::nullopt;
    }
    f.stream = std::string(bytes.substr(stream_at, static_cast<std::size_t>(stream)));
    Reader tail(bytes.substr(stream_at + static_cast<std::size_t>(stream)));
    std::uint8_t end = 0, best = 0;
    std::int64_t score = 0;
    if (!tail.byte(end) || end != record::kEnd || !tail.signed_varint(score) ||
        !tail.signed_varint(f.claims.units) || !tail.signed_varint(f.claims.coins) || !tail.byte(best) ||
        best > 1 || score < INT32_MIN || score > INT32_MAX) {
        why = tail.ran_out() ? "truncated" : "damaged";
        return std::nullopt;
    }
    // The claims are the last thing in a file; bytes left over behind them make it damaged.
    if (!tail.done()) {
        why = "damaged";
        return std::nullopt;
    }
    f.claims.score = static_cast<std::int32_t>(score);
    f.claims.best = best == 1;
    // Every record of the stream in shape, before anyone rides it.
    StreamReader records(f.stream);
    Record r;
    while (records.next(r)) {
    }
    // next() returns false both at the end and at a bad record, and bad() tells the two apart.
    // After this check a later walk over the stream, such as Ghost::track_of, can do without
    // asking.
    if (records.bad()) {
        why = "damaged";
        return std::nullopt;
    }
    return f;
}

// Reads one tag and its fields and updates the state that later records build on. Frame records
// come back with a count above 0 and the others with 0, which is how Ghost::track_of skips frames.
bool StreamReader::next(Record& r) {
    if (bad_ || in_.done()) return false;
    // Sets bad_ and yields false in one expression; from then on next() reads nothing more.
    const auto fail = [this] { return !(bad_ = true); };
    std::uint8_t tag = 0;
    in_.byte(tag);
    // Clears what the previous record left behind, since each case fills in only its own fields.
    r = Record{};
    r.tag = tag;
    if (tag < record::kTableFrames) {
        // An index counts only once a kNewTime record has added that entry.
        if (tag >= times_.size()) return fail();
        r.count = 1;
        r.dt = last_dt_ = times_[tag];
        have_last_ = true;
        return true;
    }
    switch (tag) {
        case record::kRepeat:
            // A repeat needs an earlier frame to take its dt from.
            if (!have_last_ || !in_.varint(r.count) || r.count == 0) return fail();
            r.dt = last_dt_;
            return true;
        case record::kOddFrame:
            // Written as a negation so that NaN, which fails both comparisons, is refused as well.
            if (!in_.f64(r.dt) || !(r.dt >= 0 && r.dt < 1e6)) return fail();
            r.count = 1;
            last_dt_ = r.dt;
            have_last_ = true;
            return true;
        case record::kNewTime: {
            double dt = 0;
            // Adds a time without being a frame, so last_dt_ stays as it was. The size limit keeps
            // every index below 0x80, where the other tags begin.
            if (!in_.f64(dt) || !(dt >= 0 && dt < 1e6) || times_.size() >= kTimeTable) return fail();
            times_.push_back(dt);
            r.dt = dt;
            return true;
        }
        case record::kKey:
            // Key::L is the highest value accepted; a key numbered above it would need this bound
            // raised.
            return (in_.byte(r.small) && r.small <= static_cast<std::uint8_t>(platform::Key::L)) || fail();
        case record::kSwipe:
            return (in_.byte(r.small) &&
                    r.small <= static_cast<std::uint8_t>(platform::SwipeDirection::Other)) ||
                   fail();
        case record::kTouch: {
            std::uint64_t finger = 0, view = 0;
            if (!in_.varint(finger) || finger > UINT32_MAX || !in_.byte(r.small) ||
                r.small > static_cast<std::uint8_t>(platform::TouchPhase::Canceled) || !in_.f32(r.x) ||
                !in_.f32(r.y) || !in_.varint(view) || view > UINT32_MAX)
                return fail();
            r.id = static_cast<std::uint32_t>(finger);
            // Undoes the writer's shift: 8 is view 7, and 0 leaves scroll_view empty.
            if (view > 0) r.scroll_view = static_cast<std::uint32_t>(view - 1);
            return true;
        }
        case record::kClick: {
            std::uint64_t id = 0;
            if (!in_.varint(id) || id == 0 || id > UINT32_MAX) return fail();
            r.id = static_cast<std::uint32_t>(id);
            return true;
        }
        case record::kCommand:
            return in_.text(r.words) || fail();
        case record::kSlider: {
            std::uint64_t id = 0;
            if (!in_.varint(id) || id == 0 || id > UINT32_MAX || !in_.f32(r.x)) return fail();
            r.id = static_cast<std::uint32_t>(id);
            return true;
        }
        case record::kScreen:
            return (in_.f32(r.x) && in_.f32(r.y) && r.x >= 1 && r.y >= 1 && r.x <= 65536 && r.y <= 65536) ||
                   fail();
        case record::kHash:
            return in_.u64(r.hash) || fail();
        case record::kPosition: {
            std::int64_t d[3] = {};
            for (auto& v : d)
                if (!in_.signed_varint(v)) return fail();
            // The sums stay in whole centimetres and only the result becomes metres: 1200 plus 17
            // gives 12.17.
            cx_ += d[0], cy_ += d[1], cz_ += d[2];
            r.x = static_cast<float>(cx_) / 100, r.y = static_cast<float>(cy_) / 100,
            r.z = static_cast<float>(cz_) / 100;
            return true;
        }
        case record::kRunStarts:
            cx_ = cy_ = cz_ = 0;
            return true;
        // An unknown tag has no known length, so nothing after it could be read. kEnd lands here
        // too, as it belongs behind the stream and not in it.
        default:
            return fail();
    }
}

}  // namespace replay

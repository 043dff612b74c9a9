/*
 * Builds JSON text by appending to one string, with no tree behind it. Each key, value and opening
 * bracket first goes through separate, which decides on the comma from a stack holding one flag
 * per open container and from whether a key was just written. The end calls pop that stack
 * unchecked, so callers must pair each with its begin.
 */
#include "engine/json.h"

#include <cmath>

#include "platform/numbers.h"

namespace engine {

// For {"a":1,"b":2} the key a clears the object's flag without a comma, the value 1 only uses up
// after_key_, and the key b finds the flag cleared and writes the comma. With no container open,
// no comma is ever written.
void JsonWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::begin_object() {
    separate();
    out_ += '{';
    // Pushed only after separate has run, so the comma before the bracket is judged by the
    // enclosing container.
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    separate();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    out_ += ']';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    separate();
    raw_string(k);
    out_ += ':';
    after_key_ = true;
    return *this;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 when its first byte
// starts none (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut
// short).
std::size_t utf8_length(std::string_view s) {
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The caller must pass at least one byte.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // The narrowed second byte shuts out what the lead byte alone lets through: E0 80 80 is
        // overlong, ED A0 80 a surrogate, F4 90 80 80 past the last code point.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut short is never read past its end.
    if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return n;
}

}  // namespace

// Text that is not valid UTF-8 (a stored value can hold any bytes) would make the line invalid
// JSON: each byte that starts no well-formed sequence is written as U+FFFD.
void JsonWriter::raw_string(std::string_view s) {
    out_ += '"';
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t n = utf8_length(s.substr(i));
            if (n == 0) {
                out_ += "\xEF\xBF\xBD";
                // Only one byte is skipped, and the next is judged afresh: C3 followed by 'A'
                // gives U+FFFD and then a plain A.
                ++i;
            } else {
                out_.append(s, i, n);
                i += n;
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\r':
                out_ += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out_ += "\\u00";
                    out_ += hex[(c >> 4) & 0xf];
                    out_ += hex[c & 0xf];
                } else {
                    out_ += c;
                }
        }
    }
    out_ += '"';
}

JsonWriter& JsonWriter::value(std::string_view v) {
    separate();
    raw_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(bool v) {
    separate();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t v) {
    separate();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(double v) {
    separate();
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    out_ += platform::format_number(v);
    return *this;
}

// Kept apart from the double overload because widening shows: 0.1f as a double has the shortest
// exact form 0.10000000149011612.
JsonWriter& JsonWriter::value(float v) {
    separate();
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    out_ += platform::format_number(v);
    return *this;
}

}  // namespace engine

/*
 * Turns bytes into padded base64 and back, three bytes to four letters, by packing each group into
 * the low 24 bits of v. Decoding looks letters up in a table built from the encoder's own
 * alphabet, so the two agree, and gives up at the first fault.
 */
#include "engine/base64.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decode_table() {
    std::array<int, 256> t{};
    // -1 marks bytes outside the alphabet, '=' among them, so base64_decode must handle padding
    // before the lookup.
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kLetters[i])] = i;
    return t;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes give n + 1 letters: the single byte 0x4D makes v 0x4D0000, indexes 19 and 16, so
        // "TQ==".
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kLetters[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    static constexpr auto kTable = decode_table();
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the last group; elsewhere '=' reaches
            // the table and is refused.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            const int d = kTable[static_cast<unsigned char>(c)];
            // A letter after padding is refused too, as in "TQ=A".
            if (d < 0 || pad) return std::nullopt;
            v = (v << 6) | static_cast<unsigned>(d);
        }
        // Bits below the last byte must be zero, so each byte string has one spelling.
        if ((pad == 1 && (v & 0xff)) || (pad == 2 && (v & 0xffff))) return std::nullopt;
        for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xff);
    }
    return out;
}

}  // namespace engine

/*
 * Checks a proposed name and returns the first problem found, in words, or nothing when it passes.
 * The bytes are decoded to code points first, because the length, invisible-character and
 * edge-space tests look at characters, not bytes. Text that does not decode is refused before
 * those tests run.
 */
#include "server/displayname.h"

#include <cstdint>
#include <vector>

namespace server {

namespace {

// Decodes UTF-8 strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::vector<std::uint32_t>> code_points(std::string_view s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xe0) == 0xc0 ? 1
                    : (b & 0xf0) == 0xe0 ? 2
                    : (b & 0xf8) == 0xf0 ? 3
                                         : -1;
        if (extra < 0) return std::nullopt;
        // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1, C3 & 1F gives 3, and
        // 3 << 6 | 29 gives E9.
        std::uint32_t cp = extra == 0 ? b : b & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) return std::nullopt;
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xc0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (c & 0x3f);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // The least value for each length catches overlong forms: C0 AF decodes to 2F, below 80,
        // so it is rejected.
        if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool hidden(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) ||         // control characters
           (cp >= 0x200b && cp <= 0x200f) ||                  // zero-width and direction marks
           (cp >= 0x2028 && cp <= 0x202e) ||                  // line breaks and direction overrides
           (cp >= 0x2060 && cp <= 0x206f) || cp == 0xfeff ||  // invisible operators, isolates
           cp == 0xad || (cp >= 0xfff9 && cp <= 0xfffb);      // soft hyphen, annotation marks
}

bool space(std::uint32_t cp) {
    return cp == ' ' || cp == 0xa0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200a);
}

}  // namespace

std::optional<std::string> name_problem(std::string_view name) {
    const auto cps = code_points(name);
    if (!cps) return "name is not valid UTF-8";
    if (cps->empty()) return "name is empty";
    // Counts code points, so 20 four-byte characters (80 bytes) still fit.
    if (static_cast<int>(cps->size()) > kNameMaxCharacters)
        return "name is longer than " + std::to_string(kNameMaxCharacters) + " characters";
    for (auto cp : *cps)
        if (hidden(cp)) return "name holds a control or invisible character";
    // front() and back() rely on the empty check above. Spaces inside the name pass.
    if (space(cps->front()) || space(cps->back())) return "name starts or ends with a space";
    return std::nullopt;
}

}  // namespace server

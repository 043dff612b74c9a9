#include "replay/buildid.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "content/contentfiles.h"
#include "replay/rulesrevision.h"

namespace replay {

namespace {

// FNV-1a, 64 bits: fixed, simple, the same everywhere.
void mix(std::uint64_t& h, std::string_view bytes) {
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
}

}  // namespace

std::string build_id() {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    mix(h, rules_revision());
    const auto& files = content::ContentFiles::instance();
    for (const std::string& name : files.names()) {
        // Each name and text ends with a NUL, so no two different sets read alike.
        mix(h, name);
        mix(h, std::string_view("\0", 1));
        mix(h, files.text(name));
        mix(h, std::string_view("\0", 1));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace replay

/*
 * Takes the build id from the front of a replay, or gives nothing when the prefix is malformed.
 */
#include "server/replayprefix.h"

#include <algorithm>

namespace server {

std::optional<std::string> replay_build_id(std::string_view bytes) {
    constexpr std::size_t kHead = 4 + 2;
    if (bytes.size() < kHead + 1 || bytes.substr(0, 4) != "HSRP") return std::nullopt;
    // The cast keeps a length above 127 from turning negative where char is signed.
    const std::size_t n = static_cast<unsigned char>(bytes[kHead]);
    if (n == 0 || bytes.size() < kHead + 1 + n) return std::nullopt;
    const auto id = bytes.substr(kHead + 1, n);
    const bool printable = std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
    if (!printable) return std::nullopt;
    return std::string(id);
}

}  // namespace server

#pragma once
// What the server reads of a replay itself: the prefix naming the build that recorded it, which
// picks the verifier. Everything after it is the verifier's to judge.

#include <optional>
#include <string>
#include <string_view>

namespace server {

// "HSRP", the format version (u16 little-endian), one length byte and that many ASCII bytes
// of build id. Nothing when the bytes do not start so.
std::optional<std::string> replay_build_id(std::string_view bytes);

}  // namespace server

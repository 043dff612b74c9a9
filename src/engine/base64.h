#pragma once
// Replays travel inside JSON as standard base64 (RFC 4648, padded).

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string base64_encode(std::string_view bytes);
// Nothing for text that is not exactly such base64 (wrong letters, length or padding).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace engine

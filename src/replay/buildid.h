#pragma once
// The id a replay is bound to: the rules' revision and every content file the game reads, as 16
// lowercase hex digits. The desktop and the browser build of one tree share it, so a replay of
// one verifies on the other; a content file edited (or read from a folder) gives another id.

#include <string>

namespace replay {

std::string build_id();

}  // namespace replay

#pragma once
// The revision of the game's sources this program was built from: 16 hex digits, the same for
// every build of one tree (made at build time from the sources themselves).

namespace replay {

const char* rules_revision();

}  // namespace replay

#pragma once
// Saved counters (coins, gems) and run counters change by read, add, write. Sums that would pass
// the 32-bit range stop at its end instead: a wrapped balance would be a corrupted save.

#include <cstdint>
#include <string_view>

namespace platform {
class PrefsStore;
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b);
// Reads key, adds delta with saturation, writes the result back and returns it.
std::int32_t add_to_key(platform::PrefsStore& prefs, std::string_view key, std::int32_t delta);

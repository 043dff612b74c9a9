/*
 * Clamps 32-bit sums and applies them to stored integers; add_to_key returns the very value it has
 * stored.
 */
#include "core/counters.h"

#include <limits>

#include "platform/prefs.h"

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    // Widened before adding, as a 32-bit sum could overflow ahead of the checks: 2147483647 + 1 is
    // held exactly, then cut back to 2147483647.
    std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

std::int32_t add_to_key(platform::PrefsStore& prefs, std::string_view key, std::int32_t delta) {
    std::int32_t value = saturating_add(prefs.get_int(key), delta);
    prefs.set_int(key, value);
    return value;
}

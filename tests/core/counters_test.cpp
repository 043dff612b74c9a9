// Saved counters stop at the ends of the 32-bit range instead of wrapping.

#include "core/counters.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/memoryprefsstore.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The pairs around kMax test both sides of the limit: kMax - 20 plus 20 lands exactly on it, while
// kMax - 19 plus 20 would be one past it and is held there.
TEST(Counters, SumsSaturateAtTheEndsOfTheRange) {
    const struct {
        std::int32_t a, b, sum;
    } cases[] = {
        {1, 2, 3},        {kMax, 1, kMax},     {kMax - 20, 20, kMax}, {kMax - 19, 20, kMax},
        {kMin, -1, kMin}, {kMin, 1, kMin + 1}, {-500, 200, -300},     {kMax, kMin, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(Counters, AddToKeyReadsAddsAndWritesBack) {
    engine::MemoryPrefsStore prefs;
    EXPECT_EQ(add_to_key(prefs, "totalcoins", 20), 20);  // an absent key counts from 0
    prefs.set_int("totalcoins", kMax - 5);
    EXPECT_EQ(add_to_key(prefs, "totalcoins", 20), kMax);
    // The stored value is checked apart from the returned one: the sum would pass the limit by 15,
    // and the capped number is what must be saved.
    EXPECT_EQ(prefs.get_int("totalcoins"), kMax);
    EXPECT_EQ(add_to_key(prefs, "totalgems", -1), -1);
}

}  // namespace

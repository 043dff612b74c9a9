#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

template <class T>
std::string standard(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Dumps written before this path existed used std::to_chars; they must not change by a byte.
TEST(FormatNumber, WritesWhatTheStandardShortestFormWrites) {
    const double doubles[] = {0.0,
                              -0.0,
                              0.1,
                              1.0 / 3,
                              123.5,
                              1e21,
                              1e22,
                              1e-5,
                              1e-7,
                              5e-324,
                              1.7976931348623157e308,
                              2.2250738585072014e-308,
                              100,
                              1234567,
                              9007199254740993.0,
                              0.000123,
                              12345678901234567890.0,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double v : doubles) EXPECT_EQ(platform::format_number(v), standard(v)) << standard(v);
    const float floats[] = {0.1f, 1.0f / 3, 16777216.0f, 1e-45f, 3.4028235e38f, 0.5f, 60.0f, -2.75f};
    for (float v : floats) EXPECT_EQ(platform::format_number(v), standard(v)) << standard(v);

    // Every exponent, powers of two (where the gap below a value is half the gap above) included.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 40000; ++i) {
        const auto bits = rng();
        const double d = std::bit_cast<double>(i % 4 == 0 ? bits & 0xFFF0000000000000ull : bits);
        if (std::isfinite(d)) {
            ASSERT_EQ(platform::format_number(d), standard(d)) << standard(d);
        }
        const float f =
            std::bit_cast<float>(static_cast<std::uint32_t>(i % 4 == 0 ? bits & 0xFF800000u : bits));
        if (std::isfinite(f)) {
            ASSERT_EQ(platform::format_number(f), standard(f)) << standard(f);
        }
    }
}

TEST(ParseNumber, ReadsWholeDecimalTextOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"0.25", true, 0.25}, {"-3", true, -3},     {"1e3", true, 1000}, {".5", true, 0.5},
        {"", false, 0},       {"-", false, 0},      {"+1", false, 0},    {" 1", false, 0},
        {"1 ", false, 0},     {"0x10", false, 0},   {"1e999", false, 0}, {"12abc", false, 0},
        {"1e", false, 0},     {"-0x1p3", false, 0},
    };
    for (const auto& c : cases) {
        double out = -99;
        EXPECT_EQ(platform::parse_number(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -99) << c.text;
    }
    double out = 0;
    EXPECT_FALSE(platform::parse_number(std::string_view("1\0"
                                                         "2",
                                                         3),
                                        out));

    int n = 7;
    EXPECT_TRUE(platform::parse_number("42", n));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(platform::parse_number("4x", n));
    EXPECT_FALSE(platform::parse_number("99999999999", n));
    EXPECT_EQ(n, 42);
}

TEST(ParseNumber, ReadsBackWhatFormatWrites) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(rng());
        if (!std::isfinite(d) || std::fpclassify(d) == FP_SUBNORMAL) continue;
        double back = 0;
        ASSERT_TRUE(platform::parse_number(platform::format_number(d), back)) << platform::format_number(d);
        ASSERT_EQ(back, d);
    }
}

}  // namespace

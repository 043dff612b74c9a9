#pragma once
// Names for the cases of parameterised tests, so that a case reads as what it tests in the
// test list and `ctest -R` can pick it: `FrameRates/CoinSpin.TurnsOneDegreeAFrame/fps_30`.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace testing_support {

// A number as a test name allows it: 3.5 -> "3_5", -2 -> "minus2".
inline std::string name_part(double v) {
    char text[64];
    const double size = v < 0 ? -v : v;
    std::snprintf(text, sizeof text, size == std::floor(size) && size < 1e15 ? "%.0f" : "%g", size);
    std::string s = v < 0 ? std::string("minus") + text : text;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// "<prefix><value>" for a case that is one number.
template <class T>
auto number_name(std::string prefix) {
    return [prefix](const testing::TestParamInfo<T>& info) {
        return prefix + name_part(static_cast<double>(info.param));
    };
}

// The case's own `name` field.
template <class T>
std::string field_name(const testing::TestParamInfo<T>& info) {
    return info.param.name;
}

}  // namespace testing_support

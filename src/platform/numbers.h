#pragma once
// Numbers as text, one way for every build: dumps, log lines, scenario files and the command line
// print and read numbers through here, so a desktop run and a browser run write the same bytes.
// Floating-point text is the shortest that reads back as the same value, in fixed or scientific
// form, whichever is shorter (fixed on a tie): 0.1, 1e+22, 123.5, -0, inf, nan.

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace platform {

std::string format_number(double v);
std::string format_number(float v);

// The whole of `text` as a number: no spaces, no leading '+', no hexadecimal, nothing left over.
// A value too large or too small to hold is refused. `out` is untouched on failure.
bool parse_number(std::string_view text, double& out);

template <std::integral T>
bool parse_number(std::string_view text, T& out) {
    T v{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

}  // namespace platform

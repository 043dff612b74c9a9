#include "platform/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

// Not every standard library we build with has floating-point to_chars/from_chars, so the shortest
// form is found with printf and strtod, which round correctly in both C libraries we use: the first
// digit count whose correctly rounded text reads back as the value is the shortest.

namespace platform {

namespace {

// Significant digits and the decimal exponent of the first one: 0.0125 is {"125", -2}.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

template <class T>
bool reads_back(const char* text, T v) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr) == v;
    else
        return std::strtod(text, nullptr) == v;
}

// "-d.ddde-XX" as its digits and exponent.
Decimal split(const char* text) {
    Decimal d;
    if (*text == '-') {
        d.negative = true;
        ++text;
    }
    for (; *text != 'e'; ++text)
        if (*text != '.') d.digits += *text;
    d.exponent = std::atoi(text + 1);
    return d;
}

// The same count of digits, one unit higher in the last: 1.99e+03 becomes 2.00e+03.
Decimal next_up(Decimal d) {
    int i = static_cast<int>(d.digits.size()) - 1;
    for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits.insert(0, 1, '1');
        d.digits.pop_back();
        ++d.exponent;
    }
    return d;
}

std::string scientific(const Decimal& d) {
    std::string s = d.negative ? "-" : "";
    s += d.digits[0];
    if (d.digits.size() > 1) s += '.' + d.digits.substr(1);
    s += d.exponent < 0 ? "e-" : "e+";
    const std::string e = std::to_string(std::abs(d.exponent));
    if (e.size() < 2) s += '0';
    return s + e;
}

template <class T>
Decimal shortest_decimal(T v) {
    constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
    char buf[40];
    Decimal d;
    for (int p = 1; p <= kMaxDigits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
        d = split(buf);
        if (p == kMaxDigits || reads_back(buf, v)) break;
        // Just above a power of two the values are twice as far apart as just below it, so the
        // nearest text may fall short below while the next one up still reads back.
        if (std::fabs(std::strtod(buf, nullptr)) < std::fabs(static_cast<double>(v))) {
            const Decimal up = next_up(d);
            if (reads_back(scientific(up).c_str(), v)) {
                d = up;
                break;
            }
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string fixed(const Decimal& d) {
    std::string s = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) return s + "0." + std::string(-d.exponent - 1, '0') + d.digits;
    if (d.exponent + 1 >= n) return s + d.digits + std::string(d.exponent + 1 - n, '0');
    return s + d.digits.substr(0, d.exponent + 1) + '.' + d.digits.substr(d.exponent + 1);
}

template <class T>
std::string format(T v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    const Decimal d = shortest_decimal(v);
    std::string f = fixed(d), s = scientific(d);
    if (f.size() > s.size()) return s;
    // A whole number written in full shows its exact digits, not the shortest ones padded with 0s.
    if (d.exponent + 1 > static_cast<int>(d.digits.size())) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
        return buf;
    }
    return f;
}

}  // namespace

std::string format_number(double v) {
    return format(v);
}
std::string format_number(float v) {
    return format(v);
}

bool parse_number(std::string_view text, double& out) {
    // strtod is laxer than the text we accept: it skips spaces, takes a '+' and hexadecimal.
    if (text.empty()) return false;
    const std::size_t first = text[0] == '-' ? 1 : 0;
    if (first == text.size()) return false;
    const char c = text[first];
    if (c != '.' && (c < '0' || c > '9') && c != 'i' && c != 'I' && c != 'n' && c != 'N') return false;
    if (c == '0' && first + 1 < text.size() && (text[first + 1] == 'x' || text[first + 1] == 'X'))
        return false;
    const std::string copy(text);  // strtod needs the terminating NUL
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace platform

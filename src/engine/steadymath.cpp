#include "platform/steadymath.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kHalfPi = kPi / 2;
// pi/2 in three parts whose products with a whole number of quarter turns up to 2^20 are exact,
// so the reduced angle keeps its bits for any angle the game turns through.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;

// sin(r) and cos(r) for |r| <= pi/4 by their Taylor series, far past float precision.
double sin_series(double r) {
    const double r2 = r * r;
    double sum = 0;
    // The terms from the 23rd power down, Horner's way: each coefficient is -1/((2k)(2k+1)).
    for (int k = 11; k >= 1; --k) sum = (sum + 1) * (-r2 / ((2.0 * k) * (2.0 * k + 1)));
    return r * (1 + sum);
}

double cos_series(double r) {
    const double r2 = r * r;
    double sum = 0;
    for (int k = 11; k >= 1; --k) sum = (sum + 1) * (-r2 / ((2.0 * k - 1) * (2.0 * k)));
    return 1 + sum;
}

// The angle as a quarter-turn count and what is left of it, |rest| <= pi/4.
long long reduce(double x, double& rest) {
    const double turns = std::floor(x / kHalfPi + 0.5);
    rest = ((x - turns * kHalfPi1) - turns * kHalfPi2) - turns * kHalfPi3;
    return static_cast<long long>(turns);
}

void sincos_double(double x, double& s, double& c) {
    double r = 0;
    const long long q = reduce(x, r) & 3;
    const double sr = sin_series(r), cr = cos_series(r);
    switch (q) {
        case 0:
            s = sr, c = cr;
            break;
        case 1:
            s = cr, c = -sr;
            break;
        case 2:
            s = -sr, c = -cr;
            break;
        default:
            s = -cr, c = sr;
            break;
    }
}

// atan(t) for any finite t: two halvings of the angle, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))),
// bring |t| below tan(pi/16) < 0.2, where the series converges fast.
double atan_double(double t) {
    const bool inverted = std::fabs(t) > 1;
    if (inverted) t = 1 / t;
    for (int i = 0; i < 2; ++i) t = t / (1 + std::sqrt(1 + t * t));
    const double t2 = t * t;
    double sum = 0;
    for (int k = 14; k >= 1; --k) sum = sum * -t2 + 1.0 / (2 * k + 1);
    double a = 4 * (t - t * t2 * sum);
    if (inverted) a = (a > 0 ? kHalfPi : -kHalfPi) - a;
    return a;
}

bool huge(float x) {
    // Beyond this a quarter-turn count no longer fits the exact split of pi/2.
    return std::fabs(x) > 1e6f;
}

}  // namespace

void steady_sincos(float x, float& s, float& c) {
    if (!std::isfinite(x)) {
        s = c = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    double sd = 0, cd = 0;
    if (huge(x)) {
        // Reduce in steps small enough for the split of pi/2 (exactly, as fmod is exact).
        sincos_double(std::fmod(static_cast<double>(x), 2 * kPi), sd, cd);
    } else {
        sincos_double(x, sd, cd);
    }
    s = static_cast<float>(sd);
    c = static_cast<float>(cd);
}

float steady_sin(float x) {
    float s = 0, c = 0;
    steady_sincos(x, s, c);
    return s;
}

float steady_cos(float x) {
    float s = 0, c = 0;
    steady_sincos(x, s, c);
    return c;
}

float steady_atan2(float yf, float xf) {
    if (std::isnan(yf) || std::isnan(xf)) return std::numeric_limits<float>::quiet_NaN();
    const double y = yf, x = xf;
    if (std::isinf(y) || std::isinf(x)) {
        // The limits the C library gives: the sign of y, the quadrant of the infinite sides.
        const bool ay = std::isinf(y), ax = std::isinf(x);
        double a = 0;
        if (ay && ax)
            a = x > 0 ? kPi / 4 : 3 * kPi / 4;
        else if (ay)
            a = kHalfPi;
        else
            a = x > 0 ? 0 : kPi;
        return static_cast<float>(std::copysign(a, y));
    }
    if (x == 0 && y == 0) return static_cast<float>(std::signbit(x) ? std::copysign(kPi, y) : y);
    if (x == 0) return static_cast<float>(std::copysign(kHalfPi, y));
    // y / x is exact enough in double: both are floats, so the quotient carries 53 good bits.
    double a = atan_double(y / x);
    if (x < 0) a += std::signbit(y) ? -kPi : kPi;
    return static_cast<float>(a);
}

float steady_asin(float xf) {
    const double x = xf;
    if (!(std::fabs(x) <= 1)) return std::numeric_limits<float>::quiet_NaN();
    // 1 - x^2 is exact in double for a float x, so the angle keeps its bits near the poles.
    const double c = std::sqrt(1 - x * x);
    if (c == 0) return static_cast<float>(std::copysign(kHalfPi, x));
    return static_cast<float>(atan_double(x / c));
}

float steady_acos(float xf) {
    const double x = xf;
    if (!(std::fabs(x) <= 1)) return std::numeric_limits<float>::quiet_NaN();
    const double s = std::sqrt(1 - x * x);
    if (x == 0) return static_cast<float>(kHalfPi);
    double a = atan_double(s / x);
    if (x < 0) a += kPi;
    return static_cast<float>(a);
}

float steady_hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<float>::infinity();
    const double dx = x, dy = y;
    // The squares of two floats fit a double exactly in range; their sum rounds once.
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace platform

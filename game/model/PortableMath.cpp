#include "game/model/PortableMath.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kInverseLn2 = 1.4426950408889634074;
constexpr double kSqrtHalf = 0.70710678118654752440;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kSixthPi = 0.52359877559829887308;
constexpr double kSqrt3 = 1.73205080756887729353;
// tan(pi / 12): above it the arc tangent is taken from pi / 6.
constexpr double kTanTwelfthPi = 0.26794919243112270647;

// ln(m) for m in [sqrt(1/2), sqrt(2)): 2 atanh(s) with s = (m - 1) / (m + 1),
// |s| <= 0.1716, so s^2 <= 0.0295 and thirteen terms of the series leave
// less than 1e-19.
double lnNearOne(double m)
{
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double sum = 1.0 / 25.0;
    for (int k = 11; k >= 0; --k) sum = sum * s2 + 1.0 / static_cast<double>(2 * k + 1);
    return 2.0 * s * sum;
}

// atan(u) for |u| <= tan(pi / 12): u^2 <= 0.0718, and sixteen terms of the
// series leave less than 1e-19.
double atanSmall(double u)
{
    const double u2 = u * u;
    double sum = -1.0 / 31.0;
    for (int k = 14; k >= 0; --k) sum = sum * u2 + (k % 2 == 0 ? 1.0 : -1.0) / static_cast<double>(2 * k + 1);
    return u * sum;
}

// atan(t) for t in [0, 1].
double atanUnit(double t)
{
    if (t <= kTanTwelfthPi) return atanSmall(t);
    // atan(t) = pi/6 + atan((t sqrt3 - 1) / (t + sqrt3)).
    return kSixthPi + atanSmall((t * kSqrt3 - 1.0) / (t + kSqrt3));
}

} // namespace

double portableLog2(double x)
{
    if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    // x = m 2^e exactly, then m moved into [sqrt(1/2), sqrt(2)).
    int exponent = 0;
    double m = std::frexp(x, &exponent);
    if (m < kSqrtHalf) {
        m *= 2.0;
        --exponent;
    }
    return static_cast<double>(exponent) + lnNearOne(m) * kInverseLn2;
}

double portableAtan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    double angle = 0.0;
    if (ax == ay) {
        // Both zero lie on the axis; equal non-zero sides (infinities too)
        // on the diagonal.
        angle = ax == 0.0 ? 0.0 : kHalfPi / 2.0;
    } else if (ay < ax) {
        angle = atanUnit(ay / ax);
    } else {
        angle = kHalfPi - atanUnit(ax / ay);
    }
    if (std::signbit(x)) angle = kPi - angle;
    return std::signbit(y) ? -angle : angle;
}

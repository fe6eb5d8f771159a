// The portable logarithm and arc tangent against the C library's: within
// 1e-15 of them (relative; exact where the value is exact), over grids
// that cover the exponents, the angles and the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

#include "game/model/PortableMath.h"

namespace {

constexpr double kMostRelativeError = 1e-15;

// The argument (y, or y and x) is named in a failure.
void expectClose(double mine, double system, double y, double x = 1.0)
{
    const bool close = system == 0.0 ? mine == 0.0 && std::signbit(mine) == std::signbit(system)
                                     : std::fabs(mine - system) <= kMostRelativeError * std::fabs(system);
    if (!close) ADD_FAILURE() << "at " << y << ", " << x << ": " << std::setprecision(17) << mine << " vs " << system;
}

TEST(PortableMath, Log2IsExactOnPowersOfTwoAndCloseElsewhere)
{
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        ASSERT_EQ(portableLog2(std::ldexp(1.0, exponent)), exponent);
    }
    // Speeds, defences and the numbers around 1, where the result is small.
    for (int n = 1; n <= 100000; ++n) {
        for (const double x : {static_cast<double>(n), 1.0 + n * 1e-6, 1.0 - n * 4e-6}) {
            expectClose(portableLog2(x), std::log2(x), x);
        }
    }
    // Every binade, at 37 points each.
    for (int step = -1000 * 37; step <= 1000 * 37; ++step) {
        const double x = std::exp2(step / 37.0);
        expectClose(portableLog2(x), std::log2(x), x);
    }
    EXPECT_EQ(portableLog2(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(portableLog2(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(portableLog2(-1.0)));
    EXPECT_TRUE(std::isnan(portableLog2(std::numeric_limits<double>::quiet_NaN())));
}

TEST(PortableMath, Atan2IsCloseOnEveryAngleAndKeepsTheSignedZeros)
{
    constexpr int kSteps = 7200;
    for (int step = -kSteps; step <= kSteps; ++step) {
        const double angle = std::acos(-1.0) * step / kSteps;
        for (const double radius : {1e-30, 0.75, 1.0, 360.0, 1e12}) {
            const double y = radius * std::sin(angle);
            const double x = radius * std::cos(angle);
            expectClose(portableAtan2(y, x), std::atan2(y, x), y, x);
        }
    }
    // The board's own offsets: whole and half pixels.
    for (int y = -40; y <= 40; ++y) {
        for (int x = -40; x <= 40; ++x) {
            expectClose(portableAtan2(y * 0.5, x), std::atan2(y * 0.5, x), y * 0.5, x);
        }
    }
    for (const double y : {0.0, -0.0, 1.0, -1.0}) {
        for (const double x : {0.0, -0.0, 1.0, -1.0}) {
            expectClose(portableAtan2(y, x), std::atan2(y, x), y, x);
        }
    }
    EXPECT_TRUE(std::isnan(portableAtan2(std::numeric_limits<double>::quiet_NaN(), 1.0)));
    EXPECT_TRUE(std::isnan(portableAtan2(1.0, std::numeric_limits<double>::quiet_NaN())));
}

} // namespace

// Caps of statistic arithmetic and the defence curve.
#include <gtest/gtest.h>

#include <cmath>

#include "game/model/StatMath.h"

namespace {

TEST(StatMath, AmountsAreCappedAtTwoBillion)
{
    EXPECT_EQ(capAmount(5), 5);
    EXPECT_EQ(capAmount(3'000'000'000LL), 2'000'000'000);
    EXPECT_EQ(capAmount(-3'000'000'000LL), -2'000'000'000);
    // Fractions are cut toward zero, so -2.7 gives -2. Infinity meets the cap, and NaN, which no
    // comparison would catch, becomes 0.
    EXPECT_EQ(truncateCapped(517.9), 517);
    EXPECT_EQ(truncateCapped(-2.7), -2);
    EXPECT_EQ(truncateCapped(1e30), 2'000'000'000);
    EXPECT_EQ(truncateCapped(-INFINITY), -2'000'000'000);
    EXPECT_EQ(truncateCapped(NAN), 0);
}

TEST(StatMath, DefenceCurveNeverTakesTheLogarithmOfZero)
{
    EXPECT_DOUBLE_EQ(defenceCurve(50000), 1.0);
    // The values fit ln(x) / ln(50000): ln 224 is about 5.41 and ln 50000 about 10.82.
    EXPECT_NEAR(defenceCurve(224), 0.5, 1e-3);
    for (double low : {1.0, 0.5, 0.0, -40.0}) EXPECT_EQ(defenceCurve(low), 0.0) << low;
}

} // namespace

/*
 * Helpers that compare two 4x4 matrices within a tolerance and fill one from sixteen floats in
 * storage order, column by column.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "ember/math/Mat4.h"

inline ::testing::AssertionResult MatricesNear(const ember::Mat4& actual, const ember::Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        /* Written as a negated <= so that a NaN entry fails too. */
        if (!(std::abs(actual.m[i] - expected.m[i]) <= tolerance))
            return ::testing::AssertionFailure()
                << "m[" << i << "] is " << actual.m[i] << ", expected " << expected.m[i];
    }
    return ::testing::AssertionSuccess();
}

inline ember::Mat4 MatrixFromColumns(const float (&values)[16])
{
    ember::Mat4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = values[i];
    return m;
}

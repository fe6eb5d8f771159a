/*
 * Checks the three colour types, two of bytes and one of floats: their named constants, defaults,
 * conversions and comparisons. The conversions are not symmetric, since float to byte truncates
 * and clamps while byte to float divides by 255. A mixed comparison converts the right operand to
 * the left operand's kind, so swapping the operands can change the answer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ember/math/Colors.h"

using ember::Color3B;
using ember::Color4B;
using ember::Color4F;

TEST(Colors, NamedConstants)
{
    struct Case {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F c4f;
        int r, g, b;
        float fr, fg, fb;
    };
    const Case cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, 255, 255, 255, 1, 1, 1},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, 255, 255, 0, 1, 1, 0},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, 0, 255, 0, 0, 1, 0},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, 0, 0, 255, 0, 0, 1},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, 255, 0, 0, 1, 0, 0},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, 255, 0, 255, 1, 0, 1},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, 0, 0, 0, 0, 0, 0},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, 255, 127, 0, 1, 0.5f, 0},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, 166, 166, 166, 0.65f, 0.65f, 0.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c3, Color3B(c.r, c.g, c.b));
        EXPECT_EQ(c.c4, Color4B(c.r, c.g, c.b, 255));
        EXPECT_EQ(c.c4f, Color4F(c.fr, c.fg, c.fb, 1.0f));
    }
    // The byte and float sets are independent.
    EXPECT_TRUE(Color4F::ORANGE != Color4B::ORANGE);
    // With bytes on the left, 0.65 * 255 = 165.75 truncates to 165, which differs from the stored
    // 166.
    EXPECT_TRUE(Color4B::GRAY != Color4F::GRAY);
}

TEST(Colors, DefaultsAreZero)
{
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    // Alpha defaults to 0 as well, so a default colour is fully transparent, not opaque black.
    EXPECT_EQ(Color4B(), Color4B(0, 0, 0, 0));
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));
}

TEST(Colors, ByteConversions)
{
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3), 9), Color4B(1, 2, 3, 9));
    EXPECT_TRUE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 5));
}

TEST(Colors, FloatToByteTruncatesAndSaturates)
{
    struct Case { float in; int out; };
    // Truncation shows in 0.999 * 255 = 254.745, which gives 254. The huge value and NAN need
    // handling before the cast, because converting a float that does not fit the integer type is
    // undefined in C++.
    const Case cases[] = {
        {0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {0.65f, 165}, {0.999f, 254},
        {1.5f, 255}, {-0.5f, 0}, {1e30f, 255}, {NAN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color3B(Color4F(c.in, 0, 0, 0)).r, c.out) << c.in;
        EXPECT_EQ(Color4B(Color4F(0, 0, 0, c.in)).a, c.out) << c.in;
    }
}

TEST(Colors, ByteToFloat)
{
    const Color4F white(Color3B::WHITE, 0.25f);
    EXPECT_EQ(white.r, 1.0f);  // exactly
    EXPECT_EQ(white.a, 0.25f);
    // 51 / 255 is 0.2.
    EXPECT_FLOAT_EQ(Color4F(Color3B(51, 0, 0), 1.0f).r, 0.2f);
}

TEST(Colors, MixedComparisons)
{
    EXPECT_TRUE(Color4B(127, 127, 127, 127) == Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(Color4B(128, 127, 127, 127) == Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    // Out-of-range floats are compared as integers, not clamped to a byte.
    EXPECT_TRUE(Color4B(255, 255, 255, 255) != Color4F(2.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Color4F(Color3B::RED, 1.0f) == Color4B::RED);
    // With floats on the left the bytes are widened instead: 127 / 255 is about 0.498, not 0.5,
    // although the reverse order above accepts the same pair.
    EXPECT_FALSE(Color4F(0.5f, 0, 0, 1) == Color4B(127, 0, 0, 255));
}

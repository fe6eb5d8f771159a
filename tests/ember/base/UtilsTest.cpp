/*
 * Tests small helpers: number parsing, rounding up to a power of two, the millisecond clock, the
 * version text and the shared random engine. The engine is global state, so the random test seeds
 * it before relying on a sequence.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "ember/base/RandomHelper.h"
#include "ember/base/Utils.h"
#include "ember/base/Version.h"

using namespace ember;

TEST(UtilsAtof, CutsFractionToSevenDigitsAndKeepsExponent)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Extra fraction digits are dropped, not rounded: 3.14159265 gives 3.1415926, where rounding
    // would give 3.1415927. The exponent behind the dropped digits still applies, so 1.123456789e2
    // becomes 1.1234567e2, or 112.34567.
    const Case cases[] = {
        {"3.14159265", 3.1415926},
        {"1.5e3", 1500.0},
        {"1.2345678e3", 1234.5678},
        {"1.123456789e2", 112.34567},
        {"-2.99999999", -2.9999999},
        {"42", 42.0},
        {"0.5", 0.5},
        {"abc", 0.0},
        {"", 0.0},
        {"7.", 7.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(utils::atof(c.text), c.expected);
    }
    EXPECT_EQ(utils::atof(nullptr), 0.0);
}

TEST(UtilsAtof, ReadsOnlyTheFirst255Characters)
{
    // Index 254 is the last character kept. Reading 255 digits gives about 1.1e254, while all 300
    // would give about 1.1e299, so a wrong limit changes the magnitude.
    std::string text(300, '1');
    text[254] = '2';
    text[255] = '9'; // beyond the kept part
    const double value = utils::atof(text.c_str());
    EXPECT_DOUBLE_EQ(value, std::stod(text.substr(0, 255)));
}

TEST(UtilsNextPot, Values)
{
    // Powers of two map to themselves. Above 0x80000000 the next power is 2^32, which doesn't fit
    // in 32 bits, so the result is 0.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {1025, 2048}, {0x80000000u, 0x80000000u}, {0x80000001u, 0},
    };
    for (const auto& [input, expected] : cases)
    {
        EXPECT_EQ(emNextPOT(input), expected) << input;
    }
}

TEST(UtilsTime, MatchesSystemClockInMilliseconds)
{
    using namespace std::chrono;
    // Two readings bracket the call, so no tolerance is needed. This relies on the system clock
    // not being set back in between.
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t now = utils::getTimeInMilliseconds();
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(Version, Text)
{
    EXPECT_STREQ(emberVersion(), "ember-1.0.0");
}

TEST(RandomHelper, SameEngineAndSeedGivesSameSequence)
{
    // Equal addresses mean one shared engine, which is why seed() affects draws made through a
    // later getEngine().
    EXPECT_EQ(&RandomHelper::getEngine(), &RandomHelper::getEngine());

    RandomHelper::seed(1234);
    std::uniform_int_distribution<int> dice(1, 6);
    int first[16];
    for (int& roll : first) roll = dice(RandomHelper::getEngine());

    RandomHelper::seed(1234);
    for (int roll : first) EXPECT_EQ(dice(RandomHelper::getEngine()), roll);

    // Standard MT19937: the 10000th draw from the default seed is fixed.
    RandomHelper::seed(std::mt19937::default_seed);
    // Skipping 9999 draws makes the next one the 10000th. This holds only if seed() fully restarts
    // the engine, which the loops above have already advanced.
    RandomHelper::getEngine().discard(9999);
    EXPECT_EQ(RandomHelper::getEngine()(), 4123659995u);
}

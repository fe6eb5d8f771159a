// The game's random source: our own arithmetic over the standard
// generator, so a seed replays the same numbers on every library.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "game/model/GameRandom.h"

namespace {

TEST(GameRandom, RawOutputIsTheStandardGenerator)
{
    // The standard fixes the 10000th output of the default seed.
    GameRandom random(5489);
    for (int i = 1; i < 10000; ++i) random.next();
    EXPECT_EQ(random.next(), 4123659995u);
}

TEST(GameRandom, FixedSeedGivesFixedDraws)
{
    GameRandom random(42);
    std::vector<int> dice;
    for (int i = 0; i < 10; ++i) dice.push_back(random.intInRange(1, 6));
    EXPECT_EQ(dice, std::vector<int>({1, 6, 5, 5, 1, 6, 5, 3, 5, 6}));

    random.seed(7);
    std::vector<int> cards(8);
    std::iota(cards.begin(), cards.end(), 0);
    random.shuffle(cards.begin(), cards.end());
    EXPECT_EQ(cards, std::vector<int>({2, 4, 0, 3, 5, 1, 6, 7}));
}

TEST(GameRandom, RangesHoldTheirBounds)
{
    GameRandom random(1);
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 2000; ++i) {
        const int value = random.intInRange(3, 12);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 12);
        ++seen[value - 3];
        const double real = random.real();
        ASSERT_GE(real, 0.0);
        ASSERT_LT(real, 1.0);
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int count) { return count > 120; }));

    // A single value (or an empty range) draws nothing.
    GameRandom a(5), b(5);
    EXPECT_EQ(a.intInRange(4, 4), 4);
    EXPECT_EQ(a.intInRange(9, 2), 9);
    EXPECT_EQ(a.next(), b.next());
    // The full 32-bit range is one draw.
    EXPECT_EQ(a.intInRange(INT32_MIN, INT32_MAX), static_cast<int>(static_cast<std::int64_t>(INT32_MIN) + b.next()));
}

} // namespace

// The gold display's count toward the gold held.
#include <gtest/gtest.h>

#include "game/world/GoldDisplay.h"

namespace {

TEST(GoldCount, BigStepsFirstThenTheGold)
{
    struct Case
    {
        double shown, gold, next;
    };
    // A step is taken only when the gap exceeds it: 10,000,001 moves 10,000,000, but exactly
    // 10,000,000 moves 1,000,000. A gap of 14 closes at once, up or down.
    const Case cases[] = {
        {0, 25'000'000, 10'000'000}, {0, 10'000'001, 10'000'000}, {0, 10'000'000, 1'000'000},
        {0, 1'500, 1'000},           {0, 101, 100},               {0, 15, 14},
        {0, 14, 14},                 {500, 486, 486},             {5'000, 0, 4'000},
        {7, 7, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(stepShownGold(c.shown, c.gold), c.next) << c.shown << " -> " << c.gold;
}

TEST(GoldCount, ReachesTheGoldInAFewFrames)
{
    double shown = 0;
    int frames = 0;
    // Exact comparison works because doubles hold these whole numbers exactly; the cap ends a
    // count that never lands.
    while (shown != 123'456'789 && frames < 1000) {
        shown = stepShownGold(shown, 123'456'789);
        ++frames;
    }
    EXPECT_EQ(shown, 123'456'789);
    EXPECT_LT(frames, 60);
}

} // namespace

// Rank levels from rank points, the label beside them, the formation
// capacities and the badges of the levels.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/SpriteTestSupport.h"
#include "game/model/RankTables.h"

namespace {

using gametest::GameTest;

// Checks rank lookups on both sides of their limits against literal tables. Points give a level
// and a label, while thresholds, capacities and badge frames are looked up from a level. The table
// tests need no setup; the sprite test runs on a fixture, writes a small badge sheet to disk and
// checks which frame the returned sprites display.
TEST(RankTables, LevelsAndLabelsFromPoints)
{
    struct Case
    {
        std::int32_t points, level;
        const char* label;
    };
    // A threshold belongs to the level it opens: 99 points are level 0, 100 are level 1. Negative
    // points stay at level 0 and are shown as they are, while points above 496000 are shown as
    // 496000.
    const Case cases[] = {
        {-50, 0, "-50 / 100"},
        {0, 0, "0 / 100"},
        {99, 0, "99 / 100"},
        {100, 1, "100 / 265"},
        {264, 1, "264 / 265"},
        {265, 2, "265 / 372"},
        {5399, 8, "5399 / 5400"},
        {5400, 9, "5400 / 9000"},
        {319999, 16, "319999 / 320000"},
        {320000, 17, "320000 / 496000"},
        {495999, 17, "495999 / 496000"},
        {496000, 18, "496000 / 496000"},
        {600000, 18, "496000 / 496000"},
        {2147483647, 18, "496000 / 496000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getRankLevel(c.points), c.level) << c.points;
        EXPECT_EQ(getRankPointsText(c.points), c.label) << c.points;
    }
    EXPECT_EQ(capRankPoints(600000), 496000);
    EXPECT_EQ(capRankPoints(496000), 496000);
    EXPECT_EQ(capRankPoints(99), 99);
}

TEST(RankTables, NextThresholds)
{
    // The result is the points that open the level after the given one, so 17 gives 496000. Levels
    // below 0 answer like 0, and levels from 18 on keep the last threshold.
    const std::pair<std::int32_t, std::int32_t> cases[]
        = {{-1, 100}, {0, 100}, {1, 265}, {16, 320000}, {17, 496000}, {18, 496000}, {19, 496000}};
    for (const auto& [level, threshold] : cases) EXPECT_EQ(getNextRankThreshold(level), threshold) << level;
}

TEST(RankTables, FormationCapacities)
{
    // Indexed by level, with 18 entries for levels 0 to 17; the loop must not run further.
    const std::int32_t capacities[]
        = {8, 10, 14, 18, 24, 30, 36, 42, 48, 54, 60, 68, 76, 84, 92, 100, 108, 116};
    for (std::int32_t level = 0; level <= 17; ++level) {
        EXPECT_EQ(getFormationCapacity(level), capacities[level]) << level;
    }
    // Negative levels get 120 too, not level 0's 8. The smallest value is written as a subtraction
    // because 2147483648 does not fit an int, and the braced list needs one type.
    for (std::int32_t level : {18, 19, -1, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(getFormationCapacity(level), 120) << level;
    }
}

TEST(RankTables, BadgeFrames)
{
    // Levels 1 to 18 fall into three groups of six, and the number restarts in each: level 12 is
    // silver06, 13 is golden01.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "grade_vagabond.png"},  {1, "grade_bronze01.png"},  {6, "grade_bronze06.png"},
        {7, "grade_silver01.png"},  {12, "grade_silver06.png"}, {13, "grade_golden01.png"},
        {18, "grade_golden06.png"}, {19, "grade_vagabond.png"}, {-3, "grade_vagabond.png"},
    };
    for (const auto& [level, frame] : cases) EXPECT_EQ(getRankGradeFrameName(level), frame) << level;
}

class RankBadgeTest : public GameTest
{};

TEST_F(RankBadgeTest, SpriteShowsTheLevelsFrameFromTheBadgeSheet)
{
    if (!glAvailable) GTEST_SKIP() << "no headless GL ES context: " << glUnavailableReason;
    std::filesystem::create_directories(dir.file("ui"));
    ASSERT_TRUE(ember::test::writeSolidPNG(dir.file("ui/rankGrade.png"), 4, 4, 200, 100, 50));
    ember::ValueMap frames;
    // Level 1's bronze frame is left out on purpose, for the last check.
    for (const char* name : {"grade_vagabond.png", "grade_silver01.png"}) {
        frames[name]
            = ember::ValueMap {{"frame", "{{0,0},{4,4}}"}, {"offset", "{0,0}"}, {"sourceSize", "{4,4}"}};
    }
    ember::ValueMap sheet {
        {"frames", ember::Value(frames)},
        {"metadata", ember::ValueMap {{"format", 2}, {"textureFileName", "rankGrade.png"}}}};
    ASSERT_TRUE(ember::FileUtils::getInstance()->writeValueMapToFile(sheet, dir.file("ui/rankGrade.plist")));

    ember::SpriteFrameCache* cache = ember::SpriteFrameCache::getInstance();
    const std::pair<std::int32_t, const char*> cases[]
        = {{7, "grade_silver01.png"}, {19, "grade_vagabond.png"}, {-3, "grade_vagabond.png"}};
    for (const auto& [level, frame] : cases) {
        // The badge is asked for before the cache is, because this test only writes the sheet and
        // does not load it itself.
        ember::Sprite* badge = getRankGradeSprite(level);
        ASSERT_NE(badge, nullptr);
        EXPECT_TRUE(badge->isFrameDisplayed(cache->getSpriteFrameByName(frame))) << level;
    }
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/rankGrade.plist"));
    // A frame the sheet lacks still gives a sprite, an empty one.
    EXPECT_NE(getRankGradeSprite(1), nullptr);
}

} // namespace

// The class unlock rules: thresholds, order, one class per call.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "GameTestSupport.h"
#include "game/model/ClassUnlock.h"
#include "game/model/Unit.h"

namespace {

using gametest::GameTest;
using Levels = std::array<std::int32_t, kPlayerClassCount>;

// Levels by class id; every class not named is closed.
Levels levels(const std::map<std::int32_t, std::int32_t>& byClass)
{
    // Zero stands for a closed class, so a class left out of the map is one that can still be
    // earned.
    Levels result {};
    // Class ids start at 1 and the array at 0. The ids must lie between 1 and kPlayerClassCount,
    // since nothing here checks them.
    for (const auto& [classId, level] : byClass) result[classId - 1] = level;
    return result;
}

TEST(ClassUnlock, RulesAndThresholds)
{
    struct Case
    {
        const char* what;
        Levels levels;
        std::int32_t earned;
    };
    // Several rows have more than one class due and fix which comes first. The order is not that
    // of the ids: thief (4) and healer (5) come before scout (3), and sorcerer (8) before warrior
    // (6). Other rows sit just below a threshold, such as soldier 24 against 25.
    const Case cases[] = {
        {"soldier 5, archer 5", levels({{1, 5}, {2, 5}}), 0},
        {"soldier 6, archer 6", levels({{1, 6}, {2, 6}}), 4},
        {"soldier 6, archer 5", levels({{1, 6}, {2, 5}}), 0},
        {"soldier 25", levels({{1, 25}, {2, 1}, {4, 1}}), 6},
        {"soldier 24", levels({{1, 24}, {2, 1}, {4, 1}}), 0},
        {"thief and scout due", levels({{1, 6}, {2, 15}}), 4},
        {"healer before scout", levels({{1, 10}, {2, 15}, {4, 8}}), 5},
        {"sorcerer at healer 13", levels({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 13}}), 8},
        {"warrior after the sorcerer", levels({{1, 25}, {2, 1}, {3, 1}, {4, 1}, {5, 13}}), 8},
        {"cannoneer", levels({{1, 1}, {2, 50}, {3, 50}, {4, 1}, {7, 38}, {10, 1}}), 13},
        {"closed classes meet nothing", levels({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 200}, {8, 200}, {6, 1}}),
         11},
        {"negative levels count as closed", levels({{1, 6}, {2, 6}, {4, -3}}), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(checkNewClassOpen(c.levels), c.earned) << c.what;

    Levels all;
    all.fill(500);
    // With every class open there is nothing left to earn, however high the levels are.
    EXPECT_EQ(checkNewClassOpen(all), 0);
}

TEST(ClassUnlock, OneClassPerCallUntilNoneIsDue)
{
    // High soldier and archer levels: each new class opens at level 1, so
    // only the rules over soldier and archer alone come due, in rule order.
    Levels unit = levels({{1, 200}, {2, 150}});
    const std::int32_t expected[] = {4, 3, 6};
    for (std::int32_t classId : expected) {
        const std::int32_t earned = checkNewClassOpen(unit);
        EXPECT_EQ(earned, classId);
        // Zero is no class, and going on would index the array at -1.
        if (earned == 0) break;
        // Opening the class keeps it from being earned again, so the next call moves on to the
        // next rule.
        unit[earned - 1] = 1;
    }
    EXPECT_EQ(checkNewClassOpen(unit), 0);
}

TEST(ClassUnlock, RoyalGuardAndWizardNeedEveryNamedClass)
{
    // Classes 1 to 23 are open, which leaves only the last ones to earn. Class 22 at 99 is one
    // level short, and that alone holds class 24 back.
    Levels guard = levels({{1, 200}, {2, 1},    {3, 1},  {4, 1},    {5, 1},    {6, 150}, {7, 1},    {8, 1},
                           {9, 150}, {10, 1},   {11, 1}, {12, 150}, {13, 1},   {14, 1},  {15, 150}, {16, 1},
                           {17, 1},  {18, 150}, {19, 1}, {20, 1},   {21, 100}, {22, 99}, {23, 1}});
    EXPECT_EQ(checkNewClassOpen(guard), 0);
    guard[22 - 1] = 100;
    EXPECT_EQ(checkNewClassOpen(guard), 24);

    // Here class 24 is open too, so 25 is the one being tested. Lowering class 11 from 150 to 149
    // is enough to lose it.
    Levels wizard
        = levels({{1, 1},    {2, 1},  {3, 1},    {4, 1},    {5, 200}, {6, 1},    {7, 1},    {8, 200},
                  {9, 1},    {10, 1}, {11, 150}, {12, 1},   {13, 1},  {14, 120}, {15, 1},   {16, 1},
                  {17, 120}, {18, 1}, {19, 1},   {20, 120}, {21, 1},  {22, 1},   {23, 100}, {24, 1}});
    EXPECT_EQ(checkNewClassOpen(wizard), 25);
    wizard[11 - 1] = 149;
    EXPECT_EQ(checkNewClassOpen(wizard), 0);
}

// Making a real Unit calls for the game fixture; the tests above pass plain arrays and do without
// it.
class ClassUnlockUnitTest : public GameTest
{};

TEST_F(ClassUnlockUnitTest, ReadsTheUnitsClassLevels)
{
    Unit* unit = Unit::create(1, kSidePlayer, 10001, {}, 1, true);
    ASSERT_NE(unit, nullptr);
    // Clears the levels the new unit starts with, so only the two set below count.
    std::fill(std::begin(unit->classLevels), std::end(unit->classLevels), 0);
    unit->classLevels[0] = 6;
    unit->classLevels[1] = 6;
    EXPECT_EQ(checkNewClassOpen(*unit), 4);
    // Index 3 is class 4, the one just earned. Once it is open, levels of 6 and 6 meet no other
    // rule.
    unit->classLevels[3] = 1;
    EXPECT_EQ(checkNewClassOpen(*unit), 0);
}

} // namespace

// Recommended macros, their resolution against owned codes, the reset and
// the clean-up after a class change.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "game/model/MacroCodes.h"
#include "game/model/Unit.h"

namespace {

using gametest::GameTest;
using Slots = std::vector<MacroPair>;

Slots slotsOf(const Unit& unit)
{
    Slots slots;
    for (int i = 0; i < kMacroSlotCount; ++i) slots.emplace_back(unit.macroConditions[i], unit.macroActions[i]);
    return slots;
}

// The list must hold at least kMacroSlotCount pairs, as the index is not checked.
void setSlots(Unit& unit, const Slots& slots)
{
    for (int i = 0; i < kMacroSlotCount; ++i) {
        unit.macroConditions[i] = slots[i].first;
        unit.macroActions[i] = slots[i].second;
    }
}

TEST(MacroCodes, GroupCodesAndResolution)
{
    EXPECT_EQ(getGroupCode(1901), 1401);
    EXPECT_EQ(getGroupCode(1902), 1410);
    EXPECT_EQ(getGroupCode(1903), 1419);
    EXPECT_EQ(getGroupCode(1904), 1436);
    EXPECT_EQ(getGroupCode(1102), 1102);

    // 1407 stands before 1403, yet 1901 must resolve to 1403, so the order of the owned codes does
    // not decide.
    const std::vector<std::int32_t> owned = {0, 1101, 1102, 1103, 1104, 1105, 1407, 1403, 1430, 1305};
    struct Case
    {
        std::int32_t code, resolved;
    };
    // 1904 finds the owned 1430 although its group code is 1436. Without an owned code of the
    // group a fallback is taken: 1105 for 1902, 1104 for 1903. 1210 and 1215 become 1102, while
    // 1216 and the unowned 1306 give 0.
    const Case cases[] = {
        {1901, 1403}, {1902, 1105}, {1903, 1104}, {1904, 1430}, {1305, 1305},
        {1306, 0},    {1210, 1102}, {1215, 1102}, {1216, 0},    {1104, 1104},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveMacroCode(c.code, owned), c.resolved) << c.code;
}

class MacroTest : public GameTest
{
protected:
    Unit* unit(std::int32_t classId, std::int32_t side)
    {
        Unit* made = Unit::create(classId, side, 10001, {}, 1, true);
        // EXPECT and not ASSERT, which returns without a value and so cannot be used in a function
        // that returns one.
        EXPECT_NE(made, nullptr);
        return made;
    }
};

TEST_F(MacroTest, PlayerUnitsKeepWhatTheyOwnAndHaveLearned)
{
    Unit* healer = unit(5, kSidePlayer);
    healer->learnedSkills = {0, 2001, 2114, 2115};
    healer->setBestMacros({0, 1101, 1102, 1104, 1410});
    EXPECT_EQ(slotsOf(*healer), Slots({{1410, 2114}, {1104, 2115}, {1102, 2001}, {0, 0}, {0, 0}}));
    // Without a code of its group the fallback 1105 stands, owned or not;
    // 1104 is not owned, so that pair goes.
    healer->setBestMacros({0, 1102});
    // The dropped pair leaves no gap: {1102, 2001} moves up from the third slot to the second.
    EXPECT_EQ(slotsOf(*healer), Slots({{1105, 2114}, {1102, 2001}, {0, 0}, {0, 0}, {0, 0}}));

    Unit* alchemist = unit(11, kSidePlayer);
    alchemist->learnedSkills = {2128};
    alchemist->setBestMacros({1105});
    // The plain pair {1102, 2001} stays although 1102 is not owned and 2001 not learned, and it
    // may stand twice.
    EXPECT_EQ(slotsOf(*alchemist), Slots({{1102, 2001}, {1105, 2128}, {1102, 2001}, {0, 0}, {0, 0}}));
}

TEST_F(MacroTest, EnemiesTakeTheListWithGroupCodesFixed)
{
    Unit* scout = unit(3, kSideEnemy);
    scout->setBestMacros({});
    // Nothing is owned, yet all five pairs stand: an enemy's list is not filtered by owned codes.
    // 1436 is what getGroupCode() gives for 1904.
    EXPECT_EQ(slotsOf(*scout), Slots({{1436, 2110}, {1102, 2109}, {1102, 2108}, {1102, 2107}, {1102, 2001}}));

    Unit* snowMan = unit(68, kSideEnemy);
    setSlots(*snowMan, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}});
    snowMan->setBestMacros({});
    // Only the first two slots are written; the other three keep what they held.
    EXPECT_EQ(slotsOf(*snowMan), Slots({{1102, 2175}, {1102, 2001}, {5, 6}, {7, 8}, {9, 10}}));

    // Classes without a list, even on the player's side, take the default.
    Unit* goblin = unit(51, kSidePlayer);
    goblin->setBestMacros({});
    EXPECT_EQ(slotsOf(*goblin)[0], MacroPair(1102, 2102));
    EXPECT_EQ(slotsOf(*goblin)[1], MacroPair(1102, 2001));
}

TEST_F(MacroTest, ResetLeavesThePlainAttack)
{
    Unit* soldier = unit(1, kSidePlayer);
    setSlots(*soldier, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}});
    soldier->resetMacros();
    EXPECT_EQ(slotsOf(*soldier), Slots({{1102, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

TEST_F(MacroTest, ClassChangeDropsBoundSkillsOfOtherClasses)
{
    struct Case
    {
        const char* what;
        std::int32_t newClass;
        Slots before, after;
    };
    // Removing a pair moves the later ones up, but a slot that was already empty stays: in the
    // first case the leading {0, 0} remains and {1201, 2001} goes from the third slot to the
    // second. In the last case 2101 and 2191 go, so 2104 moves from the fourth slot to the second.
    const Case cases[] = {
        {"a plain pair stays in place, the bound fire arrow goes", 1,
         {{0, 0}, {1102, 2106}, {1201, 2001}, {0, 0}, {0, 0}},
         {{0, 0}, {1201, 2001}, {0, 0}, {0, 0}, {0, 0}}},
        {"the knight's bound charge goes", 22,
         {{1103, 2125}, {1102, 2102}, {1102, 2001}, {0, 0}, {0, 0}},
         {{1102, 2102}, {1102, 2001}, {0, 0}, {0, 0}, {0, 0}}},
        {"the leap strike stays with both knights", 22,
         {{1103, 2159}, {1103, 2161}, {0, 0}, {0, 0}, {0, 0}},
         {{1103, 2159}, {1103, 2161}, {0, 0}, {0, 0}, {0, 0}}},
        {"a bound skill stays with its class", 2,
         {{1102, 2106}, {1102, 2101}, {1102, 2191}, {1102, 2104}, {0, 0}},
         {{1102, 2106}, {1102, 2104}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit is made with class 9 in each case; what stays is decided by the class passed to
        // removeInvalidMacros().
        Unit* knight = unit(9, kSidePlayer);
        setSlots(*knight, c.before);
        knight->removeInvalidMacros(c.newClass);
        EXPECT_EQ(slotsOf(*knight), c.after);
    }
}

} // namespace

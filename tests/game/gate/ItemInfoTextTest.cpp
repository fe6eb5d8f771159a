// The texts of an equipment item's info box, which the gate's item shop and
// the result screen show alike.
#include <gtest/gtest.h>

#include "game/GameTestSupport.h"
#include "game/gate/ItemShopStock.h"
#include "game/model/Item.h"

namespace {

// Writes a small table of label texts before each test, then compares the strings and grade colour
// built from an item with literal values. One test reads items as created from their ids, the
// other overwrites one item's bonuses to reach every line and then none.
class ItemInfoTextTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The line breaks belong to these texts, so changing one here changes the expected strings
        // below.
        writeTablesWithTexts({
            {21001, "Req. Lv %d\n", "", ""},  {21006, "Common", "", ""},   {21037, "Epic", "", ""},
            {21298, "Fine", "", ""},          {21007, "\nHead\n", "", ""}, {21009, "\nWeapon\n", "", ""},
            {21010, "\nAccessory\n", "", ""}, {21011, "All", "", ""},      {21012, "Swords", "", ""},
            {21331, "Haste", "", ""},
        });
    }
};

TEST_F(ItemInfoTextTest, TheLinesSayWhatTheItemIsAndWhatItGives)
{
    Item* ring = Item::createWithId(40005, 1, false);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(getItemGradeColour(ring->level), ember::Color3B(255, 255, 255));
    EXPECT_EQ(getItemRequirementText(*ring), "Req. Lv 3\nCommon\nAccessory\nAll");
    // A bonus line ends in a line break, the special skill's text does not.
    EXPECT_EQ(getItemStatsText(*ring), "Speed +1\nHaste");

    // A level-5 sword needs its table level plus 90 x 5 x 4.
    Item* sword = Item::createWithId(30001, 5, false);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(getItemGradeColour(sword->level), ember::Color3B(174, 0, 255));
    // 90 x 5 x 4 is 1800, so the table level supplies the remaining 5.
    EXPECT_EQ(getItemRequirementText(*sword), "Req. Lv 1805\nEpic\nWeapon\nSwords");
    EXPECT_EQ(getItemStatsText(*sword), "Att +" + std::to_string(sword->attack) + "\n");
}

TEST_F(ItemInfoTextTest, EveryBonusHasItsLineAndAnItemWithoutAnyShowsNone)
{
    Item* item = Item::createWithId(10003, 2, false);
    ASSERT_NE(item, nullptr);
    // Six different values, so two bonuses swapped in the text would show.
    item->hp = 100;
    item->attack = 10;
    item->magic = 11;
    item->defence = 3;
    item->magicDefence = 4;
    item->speed = 1;
    // Skill 99 adds nothing to the expected text, which ends after the speed line.
    item->specialSkill = 99;
    EXPECT_EQ(getItemGradeColour(item->level), ember::Color3B(255, 204, 0));
    EXPECT_EQ(getItemStatsText(*item), "HP +100\nAtt +10\nMag +11\nDef +3%\nM-Def +4%\nSpeed +1\n");

    // A zero bonus drops its whole line rather than reading +0.
    item->hp = item->attack = item->magic = item->defence = item->magicDefence = item->speed = 0;
    item->specialSkill = 0;
    EXPECT_EQ(getItemStatsText(*item), "");
    EXPECT_EQ(getItemGradeColour(11), ember::Color3B(255, 255, 255)) << "an unknown grade reads as common";
}

} // namespace

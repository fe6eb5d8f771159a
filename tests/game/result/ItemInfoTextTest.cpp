// The texts of the result screen's item info panel.
#include <gtest/gtest.h>

#include "game/GameTestSupport.h"
#include "game/model/Item.h"
#include "game/result/ItemInfoText.h"

namespace {

// Builds items from the fixture tables and compares the strings and colours describeItem() returns
// for them. The fixture first writes a table holding the few texts the panel is made of, line
// breaks included. One test takes items as the tables define them, the other sets the bonus fields
// by hand to reach the lines and the fallback that those items do not show.
class ItemInfoTextTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        writeTablesWithTexts({
            {21001, "Req. Lv %d\n", "", ""},  {21006, "Common", "", ""},   {21037, "Epic", "", ""},
            {21298, "Fine", "", ""},          {21007, "\nHead\n", "", ""}, {21009, "\nWeapon\n", "", ""},
            {21010, "\nAccessory\n", "", ""}, {21011, "All", "", ""},      {21012, "Swords", "", ""},
            {21035, "Sell: %d", "", ""},      {21331, "Haste", "", ""},
        });
    }
};

TEST_F(ItemInfoTextTest, TheLinesSayWhatTheItemIsAndWhatItGives)
{
    Item* ring = Item::createWithId(40005, 1, false);
    ASSERT_NE(ring, nullptr);
    const ItemInfoText ringText = describeItem(*ring);
    EXPECT_EQ(ringText.name, ring->name);
    EXPECT_EQ(ringText.nameColour, ember::Color3B(255, 255, 255));
    // The breaks come from the table texts: "Req. Lv %d\n", "Common", "\nAccessory\n" and "All"
    // are simply joined.
    EXPECT_EQ(ringText.info, "Req. Lv 3\nCommon\nAccessory\nAll");
    EXPECT_EQ(ringText.stats, "Speed +1\nHaste");
    EXPECT_EQ(ringText.price, "Sell: " + std::to_string(ring->getSellPrice()));

    Item* sword = Item::createWithId(30001, 5, false);
    ASSERT_NE(sword, nullptr);
    const ItemInfoText swordText = describeItem(*sword);
    EXPECT_EQ(swordText.nameColour, ember::Color3B(174, 0, 255));
    EXPECT_EQ(swordText.info, "Req. Lv " + std::to_string(sword->getRequiredLevel()) + "\nEpic\nWeapon\nSwords");
    EXPECT_EQ(swordText.stats, "Att +" + std::to_string(sword->attack) + "\n");
}

TEST_F(ItemInfoTextTest, EveryBonusHasItsLineAndAnItemWithoutAnyShowsNone)
{
    Item* item = Item::createWithId(10003, 2, false);
    ASSERT_NE(item, nullptr);
    item->hp = 100;
    item->attack = 10;
    item->magic = 11;
    item->defence = 3;
    item->magicDefence = 4;
    item->speed = 1;
    // 99 names no skill, so the expected text ends after the speed line.
    item->specialSkill = 99;
    const ItemInfoText text = describeItem(*item);
    EXPECT_EQ(text.nameColour, ember::Color3B(255, 204, 0));
    EXPECT_EQ(text.stats, "HP +100\nAtt +10\nMag +11\nDef +3%\nM-Def +4%\nSpeed +1\n");

    item->hp = item->attack = item->magic = item->defence = item->magicDefence = item->speed = 0;
    item->specialSkill = 0;
    // With the bonuses at zero the text is empty, without even a line break.
    item->level = 11;
    EXPECT_EQ(describeItem(*item).stats, "");
    EXPECT_EQ(describeItem(*item).nameColour, ember::Color3B(255, 255, 255)) << "an unknown grade reads as common";
}

} // namespace

// What every panel shows alike: the defence percentages, the special skill
// texts and the lines of an equipment item's info box.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/GameTestSupport.h"
#include "game/model/Item.h"
#include "game/model/Language.h"
#include "game/model/StatusTexts.h"

namespace {

class ItemInfoTextTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the tables are written with the texts these tests
        // expect, before an item is created.
        GameTest::SetUp();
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
    // The line breaks come from the table texts: "Req. Lv %d\n", "Common", "\nAccessory\n" and
    // "All" are simply joined. A break added in code would show up here as an empty line.
    EXPECT_EQ(getItemRequirementText(*ring), "Req. Lv 3\nCommon\nAccessory\nAll");
    // Each bonus line ends with a break, while the skill's text comes last without one. Skill 17
    // of the fixture ring maps to text 21331, "Haste".
    EXPECT_EQ(getItemStatsText(*ring), "Speed +1\nHaste");

    // A level-5 sword needs its table level plus 90 x 5 x 4.
    Item* sword = Item::createWithId(30001, 5, false);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(getItemGradeColour(sword->level), ember::Color3B(174, 0, 255));
    EXPECT_EQ(getItemRequirementText(*sword), "Req. Lv 1805\nEpic\nWeapon\nSwords");
    // The attack is read back from the item, so this checks the line's form and not how attack
    // grows with the item level.
    EXPECT_EQ(getItemStatsText(*sword), "Att +" + std::to_string(sword->attack) + "\n");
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
    // Skill 99 has no text, so the expected lines stop after Speed.
    item->specialSkill = 99;
    EXPECT_EQ(getItemGradeColour(item->level), ember::Color3B(255, 204, 0));
    // The lines read the same in every language.
    for (int language : {kLanguageEnglish, kLanguageKorean, kLanguageJapanese}) {
        game()->language = language;
        EXPECT_EQ(getItemStatsText(*item), "HP +100\nAtt +10\nMag +11\nDef +3%\nM-Def +4%\nSpeed +1\n")
            << "language " << language;
    }
    // The language is set on the game object, so it goes back to English before the remaining
    // checks.
    game()->language = kLanguageEnglish;

    item->hp = item->attack = item->magic = item->defence = item->magicDefence = item->speed = 0;
    item->specialSkill = 0;
    EXPECT_EQ(getItemStatsText(*item), "");
    EXPECT_EQ(getItemGradeColour(11), ember::Color3B(255, 255, 255)) << "an unknown grade reads as common";
}

TEST(StatusNumbersTest, DefenceShowsTheEquipmentAndFiftyTimesTheCurve)
{
    struct Case
    {
        std::int32_t defence;
        std::int32_t equipment;
        std::int32_t shown;
    };
    // The shown number is the equipment's share plus the whole part of 50 times the curve. Defence
    // 223 gives about 24.99 and shows 24. Defence 100000 is not held at 50: the curve passes 1
    // there, 50 x 1.064 is cut to 53, and equipment 10 makes it 63.
    const Case cases[] = {
        {1, 0, 0},      {1, 5, 5},         {50000, 5, 55}, {223, 0, 24}, {100000, 10, 63},
        {50000, 0, 50}, {50000, 10, 60},
        // No defence: the equipment's share alone.
        {0, 3, 3},      {-7, 3, 3},        {-40, 3, 3},    {0, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownDefence(c.defence, c.equipment), c.shown) << c.defence << " " << c.equipment;
        EXPECT_EQ(defencePercentText(c.defence, c.equipment), std::to_string(c.shown) + " %") << c.defence;
    }
}

TEST(StatusNumbersTest, SpecialSkillsHaveTheirTexts)
{
    // Skills 1 to 15 map to 21019 plus the skill, so 15 gives 21034. Skill 16 breaks the run with
    // 21302, and 17 to 19 belong to a second run from 21331. Numbers outside 1 to 19 give 0, which
    // stands for no text.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {1, 21020}, {15, 21034}, {16, 21302}, {17, 21331}, {19, 21333}, {20, 0}, {-1, 0}};
    for (const auto& [skill, text] : cases) EXPECT_EQ(specialSkillText(skill), text) << skill;
}

} // namespace

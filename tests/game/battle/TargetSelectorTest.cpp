// The macro conditions: which search each code asks for, and the unit each
// chooses on one small board; the taunter first only where the code says
// so; hidden, held and fallen units; the search bound and its ties.
#include <gtest/gtest.h>

#include <map>

#include "BehaviourTestSupport.h"
#include "game/battle/behaviour/MacroConditions.h"

namespace {

using battletest::BehaviourTest;

// Pure lookup: conditionRule needs no board, so this runs without the fixture. It checks the rule
// behind a code (selector, side, value, stat, flag); EachCodeChoosesItsUnitOnTheBoard checks what
// the search then makes of it.
TEST(MacroConditionTable, EachCodeAsksForItsSearch)
{
    struct Case
    {
        std::int32_t code;
        Selector selector;
        // Compared for the codes that choose the decider itself too, where it is not uniform: 1104
        // expects false, 1419 and 1428 expect true.
        bool ownSide;
        // The unit of this number depends on the selector: a percentage for the wounded and share
        // codes, an amount of ether for 1428 to 1442, a skill type for 1301 to 1325, and the N of
        // "every Nth action" for 1109 to 1112. It is 0 where the selector needs no number.
        std::int32_t value;
    };
    // Longer runs are given by a few of their codes, often the ends. For the wounded codes 1401 is
    // 90 and 1409 is 10, nine codes falling by ten, which puts 1405 at 50 and 1406 at 40. The
    // board test relies on those middle values.
    const Case cases[] = {
        {1101, Selector::Random, false, 0},          {1102, Selector::Nearest, false, 0},
        {1103, Selector::Farthest, false, 0},        {1104, Selector::Self, false, 0},
        {1105, Selector::Random, true, 0},           {1106, Selector::Nearest, true, 0},
        {1107, Selector::Farthest, true, 0},         {1108, Selector::SelfWhileSlotUnused, false, 0},
        {1109, Selector::SelfEveryNthAction, false, 2}, {1112, Selector::SelfEveryNthAction, false, 5},
        {1201, Selector::LowestStat, false, 0},      {1202, Selector::HighestStat, false, 0},
        {1214, Selector::HighestStat, false, 0},     {1215, Selector::LongestRange, false, 0},
        {1216, Selector::LowestStat, true, 0},       {1230, Selector::LongestRange, true, 0},
        {1301, Selector::SkillType, false, 3},       {1302, Selector::SkillType, false, 1},
        {1304, Selector::SkillType, false, 10},      {1308, Selector::SkillType, false, 4},
        {1311, Selector::SkillType, false, 11},      {1312, Selector::SkillType, true, 3},
        {1322, Selector::SkillType, true, 11},       {1323, Selector::Boss, false, 0},
        {1324, Selector::SkillType, true, 12},       {1325, Selector::SkillType, false, 12},
        {1401, Selector::WoundedEnemy, false, 90},   {1409, Selector::WoundedEnemy, false, 10},
        {1410, Selector::WoundedAlly, true, 90},     {1418, Selector::WoundedAlly, true, 10},
        {1419, Selector::SelfWounded, true, 90},     {1427, Selector::SelfWounded, true, 10},
        {1428, Selector::SelfEtherAtLeast, true, 2000}, {1431, Selector::SelfEtherAtLeast, true, 800},
        {1437, Selector::SelfEtherAtLeast, true, 1}, {1438, Selector::SelfEtherAtMost, true, 2000},
        {1442, Selector::SelfEtherAtMost, true, 500}, {1501, Selector::FallenAlly, true, 0},
        {1502, Selector::FallenEnemy, false, 0},     {1503, Selector::FallenByShare, true, 50},
        {1504, Selector::FallenByShare, true, 10},   {1505, Selector::FallenByShare, false, 50},
        {1506, Selector::FallenByShare, false, 10},  {1507, Selector::LivingByShare, false, 50},
        {1601, Selector::DebuffedAlly, true, 0},     {1602, Selector::DebuffedEnemy, false, 0},
        {1603, Selector::Unbuffed, true, 0},         {1604, Selector::Unbuffed, false, 0},
        {1605, Selector::SummonedAlly, true, 0},     {1606, Selector::SelfWithoutSummon, true, 0},
        {1607, Selector::DebuffedAlly, true, 0},     {1608, Selector::DebuffedEnemy, false, 0},
        {1701, Selector::HiddenEnemy, false, 0},     {1702, Selector::LastAttacker, false, 0},
        {1703, Selector::UndeadEnemy, false, 0},     {1704, Selector::CastingEnemy, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ConditionRule rule = conditionRule(c.code);
        EXPECT_EQ(rule.selector, c.selector);
        EXPECT_EQ(rule.ownSide, c.ownSide);
        EXPECT_EQ(rule.value, c.value);
    }
    // The stat pairs: lowest then highest, the own side's the same.
    const UnitStat stats[7] = {UnitStat::Hp,    UnitStat::MaxHp,        UnitStat::Attack, UnitStat::Defence,
                               UnitStat::Magic, UnitStat::MagicDefence, UnitStat::Speed};
    // Integer division pairs the codes: i = 4 and i = 5 both give stats[2], so 1205 and 1206 read
    // Attack, as do 1220 and 1221 on the own side. The loop stops at 1214 and 1229 because 1215
    // and 1230 ask for the longest range and belong to no pair.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(conditionRule(1201 + i).stat, stats[i / 2]) << 1201 + i;
        EXPECT_EQ(conditionRule(1216 + i).stat, stats[i / 2]) << 1216 + i;
    }
    // With and without a debuff.
    EXPECT_TRUE(conditionRule(1601).flag);
    EXPECT_TRUE(conditionRule(1602).flag);
    // 1601 and 1607 share selector, side and value, as do 1602 and 1608, so this flag is what
    // tells "has a debuff" from "has none".
    EXPECT_FALSE(conditionRule(1607).flag);
    EXPECT_FALSE(conditionRule(1608).flag);
    // Codes between the families, and action codes, select nothing.
    for (std::int32_t code : {0, 1100, 1113, 1200, 1231, 1300, 1326, 1400, 1443, 1500, 1508, 1600, 1609, 1700,
                              1705, 1901, 2001}) {
        // The list takes the codes on either side of a family, such as 1200 and 1231 or 1400 and
        // 1443, so that a range check that is off by one shows up here.
        EXPECT_EQ(conditionRule(code).selector, Selector::None) << code;
    }
}

// A board on which the stat, distance and status searches have one known answer. Tests change a
// field or two from this start and ask chosen() again, so a changed number in SetUp can move the
// answers of several tests.
class TargetSelectorTest : public BehaviourTest
{
protected:
    // Two allies and three enemies around the soldier (the decider), each
    // with its own numbers.
    void SetUp() override
    {
        // Must come first: the board and the three units placed next are used straight after it.
        BehaviourTest::SetUp();
        place(soldier, 2, 5);
        place(scout, 3, 5);
        place(goblin, 5, 5);
        farAlly = addUnit(1, kSidePlayer, 2, 9);
        midEnemy = addUnit(51, kSideEnemy, 9, 5);
        farEnemy = addUnit(51, kSideEnemy, 10, 10);
        // Names keep the expectations readable. A unit that a test adds later must be entered here
        // as well, or chosen() reports it as "another".
        named = {{soldier, "self"},        {scout, "near ally"},     {farAlly, "far ally"},
                 {goblin, "near enemy"},   {midEnemy, "mid enemy"},  {farEnemy, "far enemy"}};

        // Within a side no two units tie for the lowest or highest of a stat, so list order cannot
        // decide these searches. Enemy attack is 120, 80 and 100, for example: 1205 must give the
        // mid enemy and 1206 the goblin. Health also sets the wounded shares: the goblin is at 50
        // %, the mid enemy at 90 %, the far enemy at 100 %, the scout at 30 %.
        setStats(goblin, 500, 1000, 120, 30, 10, 80, 9, 1);
        setStats(midEnemy, 1080, 1200, 80, 70, 50, 20, 12, 3);
        setStats(farEnemy, 800, 800, 100, 50, 90, 50, 6, 2);
        setStats(scout, 300, 1000, 50, 10, 70, 5, 10, 3);
        setStats(farAlly, 800, 900, 60, 40, 20, 45, 7, 1);

        // The skill-type searches read these macros. Action 2181 makes both the mid enemy and the
        // far ally the answer for type 3 (1301 and 1312), and 2115 makes the scout the answer for
        // type 12 (1324).
        setMacros(midEnemy, {{1102, 2181}});
        setMacros(farEnemy, {{1102, 2104}, {1102, 2188}});
        farEnemy->battle.macroSlot = 1;
        setMacros(farAlly, {{1102, 2181}});
        setMacros(scout, {{1104, 2115}});
        board->attachBuff(farAlly, 1, 20);
        board->attachBuff(farEnemy, 12, 20);
        soldier->lastAttacker = midEnemy;
        // Four is a multiple of 2 and 4 but not of 3 or 5, so 1109 and 1111 choose the decider
        // while 1110 and 1112 choose nobody.
        soldier->battle.actionCount = 4;
        // Exactly the amount of 1431, which shows that "at least" includes its bound. 1428 asks
        // for 2000 and fails; 1442 allows at most 500 and fails too.
        board->playerEther = 800;
        // The living counts are fields of their own, which the share codes read. Setting a unit's
        // alive flag by hand does not change them, so tests write both.
        board->playerAliveCount = 3;
        board->enemyAliveCount = 3;
    }

    static void setStats(Unit* unit, std::int32_t hp, std::int32_t maxHp, std::int32_t attack, std::int32_t defence,
                         std::int32_t magic, std::int32_t magicDefence, std::int32_t speed, std::int32_t range)
    {
        unit->hp = hp;
        unit->maxHp = maxHp;
        unit->attack = attack;
        unit->defence = defence;
        unit->magic = magic;
        unit->magicDefence = magicDefence;
        unit->currentSpeed = speed;
        unit->range = range;
    }

    // Runs the real search with the soldier as decider and turns the result into a name. A null
    // result becomes "none". The slot matters to 1108, which asks whether that macro slot has been
    // used; the other calls leave it at 0.
    std::string chosen(std::int32_t code, int slot = 0)
    {
        const Unit* unit = board->findMacroTarget(soldier, code, slot);
        if (!unit) return "none";
        const auto found = named.find(unit);
        return found == named.end() ? "another" : found->second;
    }

    Unit* farAlly = nullptr;
    Unit* midEnemy = nullptr;
    Unit* farEnemy = nullptr;
    std::map<const Unit*, std::string> named;
};

TEST_F(TargetSelectorTest, EachCodeChoosesItsUnitOnTheBoard)
{
    struct Case
    {
        std::int32_t code;
        const char* unit;
    };
    // The bounds are met exactly in several rows. The goblin's 500 of 1000 passes 1405 (50 %) and
    // fails 1406 (40 %); the scout's 300 of 1000 passes 1416 (30 %) and fails 1417 (20 %). The
    // own-side distance search leaves the decider out, so 1106 gives the near ally, while the buff
    // searches 1603 and 1607 count it in and give "self".
    const Case cases[] = {
        {1102, "near enemy"}, {1103, "far enemy"},  {1104, "self"},       {1106, "near ally"},
        {1107, "far ally"},   {1108, "self"},       {1109, "self"},       {1110, "none"},
        {1111, "self"},       {1112, "none"},
        {1201, "near enemy"}, {1202, "mid enemy"},  {1203, "far enemy"},  {1204, "mid enemy"},
        {1205, "mid enemy"},  {1206, "near enemy"}, {1207, "near enemy"}, {1208, "mid enemy"},
        {1209, "near enemy"}, {1210, "far enemy"},  {1211, "mid enemy"},  {1212, "near enemy"},
        {1213, "far enemy"},  {1214, "mid enemy"},  {1215, "mid enemy"},
        {1216, "near ally"},  {1217, "far ally"},   {1218, "far ally"},   {1219, "near ally"},
        {1220, "near ally"},  {1221, "far ally"},   {1222, "near ally"},  {1223, "far ally"},
        {1224, "far ally"},   {1225, "near ally"},  {1226, "near ally"},  {1227, "far ally"},
        {1228, "far ally"},   {1229, "near ally"},  {1230, "near ally"},
        {1301, "mid enemy"},  {1302, "far enemy"},  {1303, "none"},       {1312, "far ally"},
        {1323, "none"},       {1324, "near ally"},  {1325, "none"},
        {1401, "near enemy"}, {1405, "near enemy"}, {1406, "none"},
        {1410, "near ally"},  {1416, "near ally"},  {1417, "none"},       {1419, "none"},
        {1428, "none"},       {1431, "self"},       {1437, "self"},       {1438, "self"},
        {1441, "self"},       {1442, "none"},
        {1501, "none"},       {1502, "none"},       {1503, "none"},       {1507, "near enemy"},
        {1601, "far ally"},   {1602, "far enemy"},  {1603, "self"},       {1604, "near enemy"},
        {1605, "none"},       {1606, "self"},       {1607, "self"},       {1608, "near enemy"},
        {1701, "none"},       {1702, "mid enemy"},  {1703, "none"},       {1704, "far enemy"},
        {1113, "none"},       {1443, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(chosen(c.code), c.unit);
    }
    // Random choices: one draw over the candidates in list order.
    board->random.script({2});
    // The answer 2 is an index into goblin, mid enemy, far enemy.
    EXPECT_EQ(chosen(1101), "far enemy");
    board->random.script({1});
    // Index 1 is the far ally because the candidates are the near ally and the far ally; the
    // decider is not among them.
    EXPECT_EQ(chosen(1105), "far ally");
    // The slot whose skill has been carried out this wave.
    soldier->battle.slotUsed[2] = true;
    // Use is tracked by slot: slot 2 is spent while slot 1 still lets the same code choose the
    // decider.
    EXPECT_EQ(chosen(1108, 2), "none");
    EXPECT_EQ(chosen(1108, 1), "self");
}

TEST_F(TargetSelectorTest, ATaunterComesFirstOnlyForTheCodesThatSaySo)
{
    // Placed beyond the other enemies and added last, so neither nearness nor list order could
    // make it the answer to 1102.
    Unit* taunter = addUnit(51, kSideEnemy, 11, 11);
    taunter->specialSkill = kSpecialTaunt;
    named[taunter] = "taunter";
    // Taunting also overrides a search that would find nobody: 1303, 1325 and 1406 give "none" on
    // the plain board and the taunter here.
    std::vector<std::int32_t> taunted = {1101, 1102, 1103, 1325, 1507, 1602, 1608};
    for (std::int32_t code = 1201; code <= 1215; ++code) taunted.push_back(code);
    for (std::int32_t code = 1301; code <= 1311; ++code) taunted.push_back(code);
    for (std::int32_t code = 1401; code <= 1409; ++code) taunted.push_back(code);
    for (std::int32_t code : taunted) EXPECT_EQ(chosen(code), "taunter") << code;
    for (std::int32_t code : {1604, 1701, 1702, 1703, 1704, 1105, 1106, 1107, 1216, 1230, 1312, 1324, 1410, 1601,
                              1603, 1607, 1323}) {
        // Only the taunter is ruled out. These codes may choose another unit or none, as 1323 does
        // with no boss on the board.
        EXPECT_NE(chosen(code), "taunter") << code;
    }
    // Buff 19 taunts as well; a hidden taunter does not.
    taunter->specialSkill = 0;
    // Without the special skill the goblin is nearest again, so the next answer can come from the
    // buff alone.
    EXPECT_EQ(chosen(1102), "near enemy");
    board->attachBuff(taunter, 19, 10);
    EXPECT_EQ(chosen(1102), "taunter");
    taunter->battle.hidden = true;
    EXPECT_EQ(chosen(1102), "near enemy");
}

TEST_F(TargetSelectorTest, HiddenAndHeldUnitsAreLeftOutWhereTheCodeSays)
{
    goblin->battle.hidden = true;
    EXPECT_EQ(chosen(1102), "mid enemy");
    EXPECT_EQ(chosen(1701), "near enemy");
    // The last attacker is found even while hidden, unlike the target of a distance search.
    soldier->lastAttacker = goblin;
    EXPECT_EQ(chosen(1702), "near enemy");
    goblin->battle.hidden = false;
    goblin->battle.disabledKind = 1;
    EXPECT_EQ(chosen(1102), "mid enemy");
    goblin->battle.disabledKind = 2;
    // Kinds 1 and 2 take a unit out of the search and kind 3 does not. With the goblin's 500 out,
    // the lowest health is the far enemy's 800 against 1080.
    EXPECT_EQ(chosen(1201), "far enemy");
    goblin->battle.disabledKind = 3;
    EXPECT_EQ(chosen(1102), "near enemy");
    // Wounded allies and debuffed allies count hidden and held ones.
    scout->battle.hidden = true;
    scout->battle.disabledKind = 1;
    EXPECT_EQ(chosen(1410), "near ally");
    // The same hidden and held scout that 1410 still finds is skipped by the nearest-ally search.
    EXPECT_EQ(chosen(1106), "far ally");
    // The last attacker, while it stands, whatever side.
    soldier->lastAttacker = scout;
    EXPECT_EQ(chosen(1702), "near ally");
    scout->alive = false;
    EXPECT_EQ(chosen(1702), "none");
}

TEST_F(TargetSelectorTest, TheSearchBoundAndTiesByListOrder)
{
    // Nothing else in reach on the other side.
    for (Unit* enemy : {goblin, midEnemy, farEnemy}) enemy->alive = false;
    // With the three standing enemies gone, this unit is the sole candidate, so "none" can only
    // mean that the search itself refused it.
    Unit* beyond = addUnit(51, kSideEnemy, 5, 5);
    named[beyond] = "beyond";
    const ember::Vec2 from = soldier->getPosition();
    beyond->setPosition(from + ember::Vec2(10000, 0));
    EXPECT_EQ(chosen(1102), "none");
    EXPECT_EQ(chosen(1103), "beyond") << "the farthest has no bound";
    // The two positions fix the nearest search from both sides: 4999.5 away is found, 10000 away
    // is not.
    beyond->setPosition(from + ember::Vec2(0, 4999.5f));
    EXPECT_EQ(chosen(1102), "beyond");
    // Two at one distance: the first in the list.
    Unit* twin = addUnit(51, kSideEnemy, 5, 5);
    named[twin] = "twin";
    beyond->setPosition(from + ember::Vec2(120, 0));
    twin->setPosition(from + ember::Vec2(-120, 0));
    // A later unit must be strictly better to replace the one held. Equal distances of 120
    // therefore leave the earlier unit in place, for the nearest and the farthest alike.
    EXPECT_EQ(chosen(1102), "beyond");
    EXPECT_EQ(chosen(1103), "beyond");
    // Highest scans start at 0, lowest at 1,000,000.
    beyond->magic = twin->magic = 0;
    // A value of 0 is not above the starting 0, so no unit is taken, although two stand there. The
    // next check meets the lowest scan's limit in the same way: 1000000 is not below 1000000.
    EXPECT_EQ(chosen(1210), "none");
    beyond->maxHp = twin->maxHp = 1000000;
    EXPECT_EQ(chosen(1203), "none");
    // Range 1 is never the longest.
    beyond->range = twin->range = 1;
    EXPECT_EQ(chosen(1215), "none");
    twin->range = 2;
    // The longest-range scan needs more than 1, so a range of 2 is enough to win.
    EXPECT_EQ(chosen(1215), "twin");
}

TEST_F(TargetSelectorTest, FallenUnitsAndTheLivingShare)
{
    // The flags alone make the units fallen; the living counts stay at 3 until they are set
    // further down.
    farAlly->alive = false;
    farEnemy->alive = false;
    EXPECT_EQ(chosen(1501), "far ally");
    EXPECT_EQ(chosen(1502), "far enemy");
    // A fallen summon or timed unit does not come back.
    farAlly->battle.summoned = true;
    EXPECT_EQ(chosen(1501), "none");
    farAlly->battle.summoned = false;
    farEnemy->battle.timed = true;
    EXPECT_EQ(chosen(1502), "none");
    farEnemy->battle.timed = false;

    // The player's formation holds 2: 2 living is 100 %, 1 living passes.
    board->playerAliveCount = 2;
    EXPECT_EQ(chosen(1503), "none");
    board->playerAliveCount = 1;
    EXPECT_EQ(chosen(1503), "far ally");
    // One of two is 50 %, above the 10 that 1504 carries, yet the code still passes: a single
    // survivor is enough.
    EXPECT_EQ(chosen(1504), "far ally");
    // The wave placed 1 enemy: 1 living is exactly one, 0 living 0 %.
    board->enemyAliveCount = 2;
    EXPECT_EQ(chosen(1505), "none");
    board->enemyAliveCount = 0;
    EXPECT_EQ(chosen(1505), "far enemy");
    // The goblin and the mid enemy still stand here. The code gives none because it goes by the
    // count of 0 and not by the units on the board.
    EXPECT_EQ(chosen(1507), "none");
    board->enemyAliveCount = 1;
    EXPECT_EQ(chosen(1507), "near enemy");
    // A side of no size has no share.
    user->formations[0].clear();
    board->currentWave.posList.clear();
    // The counts are still 1 on both sides, which passed above; an empty formation or wave must
    // end the search before a share is taken.
    EXPECT_EQ(chosen(1503), "none");
    EXPECT_EQ(chosen(1505), "none");
    EXPECT_EQ(chosen(1507), "none");
}

TEST_F(TargetSelectorTest, SummonsDebuffsAndBuffs)
{
    farAlly->battle.summoned = true;
    EXPECT_EQ(chosen(1605), "far ally");
    // 1606 is the reverse of 1605: one summon on the side is enough to stop it.
    EXPECT_EQ(chosen(1606), "none");
    // The unit itself counts as its own side's summon.
    farAlly->battle.summoned = false;
    soldier->battle.summoned = true;
    EXPECT_EQ(chosen(1605), "self");
    soldier->battle.summoned = false;
    // A buff that ended but is still listed still counts as a buff.
    board->attachBuff(soldier, 3, 5);
    // The soldier is passed over for its new buff and the far ally carries buff 1, which leaves
    // the scout.
    EXPECT_EQ(chosen(1603), "near ally");
    board->removeBuff(soldier, 3);
    EXPECT_EQ(chosen(1603), "near ally");
    // Debuffs on the unit itself.
    board->attachBuff(soldier, 6, 5);
    // Buff 1 on the far ally still counts, but the decider now comes before it. 1607 moves the
    // other way, from the decider to the scout.
    EXPECT_EQ(chosen(1601), "self");
    EXPECT_EQ(chosen(1607), "near ally");
}

} // namespace

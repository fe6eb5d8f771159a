// The amount of one hit, one row per path, with the draws scripted: the
// soldier (attack 100 by default) hits the goblin (defence 50, grade 1 both).
#include <gtest/gtest.h>

#include "CombatTestSupport.h"

namespace {

using battletest::CombatTest;

// Pins the damage formula both by its amount and by the random draws it makes. Each table row
// changes the soldier or the goblin through its prepare function, queues answers for the coming
// rolls and names the amount and draw ranges expected of computeDamage. All rows start from the
// same fight, so a result can be read against the plain 81. The last test goes through hitUnit
// instead, to cover hit points, ether and the shield.
struct DamageRow
{
    const char* path;
    void (*prepare)(BattleBoard* board, Unit* attacker, Unit* target);
    std::int32_t power;
    std::int32_t kind;
    // Answers in the order the rolls are made: the critical first, then a guard, dodge or
    // blindness roll if one applies.
    std::vector<double> script;
    std::int32_t expected;
    // Compared as a whole, so an extra, missing or reordered roll fails the row even when the
    // amount is right.
    std::vector<std::string> expectedDraws;
};

void nothing(BattleBoard*, Unit*, Unit*) {}

// The critical is rolled even at a chance of 0. Defined ahead of the table because the rows copy
// it while they are initialised.
const std::vector<std::string> kCriticalOnly = {"0..2999"};

// Fractions are dropped once, at the end: a critical gives 81.92 * 2.5 = 204.8, so 204, where 81 *
// 2.5 would give 202. Additions such as +0.2 go onto the reduction: 0.18 + 0.2 leaves 61.
const DamageRow kRows[] = {
    // 100 less ln(50) / ln(50000) / 2 = 18.08 %.
    {"plain", nothing, 100, 2001, {}, 81, kCriticalOnly},
    {"critical adds 1.5", [](BattleBoard*, Unit* a, Unit*) { a->critical = 30; }, 100, 2001, {29}, 204,
     kCriticalOnly},
    {"critical roll at the chance fails", [](BattleBoard*, Unit* a, Unit*) { a->critical = 30; }, 100, 2001, {30},
     81, kCriticalOnly},
    {"guard miss", [](BattleBoard*, Unit*, Unit* t) { t->defence = 400; }, 100, 2001, {0, 99}, 1,
     {"0..2999", "0..2999"}},
    {"guard holds", [](BattleBoard*, Unit*, Unit* t) { t->defence = 400; }, 100, 2001, {0, 100}, 72,
     {"0..2999", "0..2999"}},
    {"dodge", [](BattleBoard*, Unit*, Unit* t) { t->currentSpeed = 20; }, 100, 2001, {0, 4}, 1,
     {"0..2999", "0..999"}},
    {"dodge fails", [](BattleBoard*, Unit*, Unit* t) { t->currentSpeed = 20; }, 100, 2001, {0, 5}, 81,
     {"0..2999", "0..999"}},
    {"blind", [](BattleBoard* b, Unit* a, Unit*) { b->attachBuff(a, kBuffConfusion, 5); }, 100, 2001, {0, 0}, 1,
     {"0..2999", "0..3"}},
    {"blind hits three times in four", [](BattleBoard* b, Unit* a, Unit*) { b->attachBuff(a, kBuffConfusion, 5); },
     100, 2001, {0, 1}, 81, {"0..2999", "0..3"}},
    {"large monster +0.2", [](BattleBoard*, Unit*, Unit* t) { t->classId = 89; }, 100, 2001, {}, 61, kCriticalOnly},
    {"piercing", [](BattleBoard*, Unit* a, Unit*) { a->specialSkill = 7; }, 100, 2101, {}, 100, kCriticalOnly},
    {"piercing needs a skill kind", [](BattleBoard*, Unit* a, Unit*) { a->specialSkill = 7; }, 100, 2001, {}, 81,
     kCriticalOnly},
    {"gravity pierces", nothing, 100, 2190, {}, 100, kCriticalOnly},
    {"no piercing of a large monster",
     [](BattleBoard*, Unit* a, Unit* t) {
         // Piercing alone would give the full 100; the large monster's class cancels it, and 61 is
         // the same as without the skill.
         a->specialSkill = 7;
         t->classId = 89;
     },
     100, 2101, {}, 61, kCriticalOnly},
    {"taunt +0.1", [](BattleBoard*, Unit*, Unit* t) { t->specialSkill = 10; }, 100, 2001, {}, 71, kCriticalOnly},
    {"taunt buff +0.1", [](BattleBoard* b, Unit*, Unit* t) { b->attachBuff(t, kBuffTaunt, 5); }, 100, 2001, {}, 71,
     kCriticalOnly},
    {"equipment defence", [](BattleBoard*, Unit*, Unit* t) { t->equipDefence = 30; }, 100, 2001, {}, 51,
     kCriticalOnly},
    {"magic reads the magic defences",
     [](BattleBoard*, Unit* a, Unit* t) {
         // The defence of 400 is a decoy: if it were read, a guard roll would join the draws. Only
         // the 30 of magic equipment adds to the base reduction, 0.18 + 0.3, leaving 51.
         a->magicBasicAttack = 1;
         t->defence = 400;
         t->equipMagicDefence = 30;
     },
     100, 2001, {}, 51, kCriticalOnly},
    {"reduction capped at 0.95", [](BattleBoard*, Unit*, Unit* t) { t->equipDefence = 100; }, 100, 2001, {}, 5,
     kCriticalOnly},
    {"at least 1", nothing, 1, 2001, {}, 1, kCriticalOnly},
    {"defence 0 takes nothing off", [](BattleBoard*, Unit*, Unit* t) { t->defence = 0; }, 100, 2001, {}, 100,
     kCriticalOnly},
    {"grade gap adds 9 per grade and 30", [](BattleBoard*, Unit*, Unit* t) { t->ratio = 5; }, 100, 2001, {}, 78,
     kCriticalOnly},
    {"grades count up to 20", [](BattleBoard*, Unit* a, Unit* t) {
         // Both grades count as 20, so there is no gap. Uncapped, 15 grades would add 15 * 9 + 30
         // = 165 defence and lower the 81.
         a->ratio = 25;
         t->ratio = 40;
     },
     100, 2001, {}, 81, kCriticalOnly},
    {"defence up counts 2.5 times", [](BattleBoard* b, Unit*, Unit* t) { b->attachBuff(t, kBuffDefenceUp, 5); }, 100,
     2001, {}, 77, kCriticalOnly},
    {"a mounted target counts 3 times", [](BattleBoard*, Unit*, Unit* t) { t->battle.mounted = true; }, 100, 2001, {},
     76, kCriticalOnly},
    {"a hidden attacker hits 1.2 times", [](BattleBoard*, Unit* a, Unit*) { a->battle.hidden = true; }, 100, 2001,
     {}, 98, kCriticalOnly},
    {"attack up and bullet level 3",
     [](BattleBoard* b, Unit* a, Unit*) {
         // Together the two buffs multiply the hit by 3.2: 81.92 * 3.2 = 262.1.
         b->attachBuff(a, kBuffAttackUp, 5);
         b->attachBuff(a, 9, 5);
     },
     100, 2001, {}, 262, kCriticalOnly},
    {"skill bonus", nothing, 100, 2159, {}, 286, kCriticalOnly},
    {"objects take nothing", [](BattleBoard*, Unit*, Unit* t) { t->classId = 601; }, 100, 2001, {}, 0, {}},
};

// CombatTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class DamageTableTest : public CombatTest, public ::testing::WithParamInterface<DamageRow>
{
};

TEST_P(DamageTableTest, AmountAndDraws)
{
    const DamageRow& row = GetParam();
    row.prepare(board, soldier, goblin);
    // Each call must queue behind the one before, or a row such as {0, 99} would lose its first
    // answer.
    for (double answer : row.script) board->random.script({answer});
    // Drops whatever prepare may have drawn, for instance while attaching a buff, so that only the
    // rolls of computeDamage are compared.
    draws.clear();
    EXPECT_EQ(board->computeDamage(soldier, goblin, row.power, row.kind), row.expected);
    EXPECT_EQ(draws, row.expectedDraws);
}

INSTANTIATE_TEST_SUITE_P(Paths, DamageTableTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<DamageRow>& info) {
                             std::string name;
                             for (const char* c = info.param.path; *c; ++c) {
                                 // gtest accepts no spaces or signs in these names, and they must
                                 // stay unique once stripped: "taunt +0.1" becomes taunt01, "taunt
                                 // buff +0.1" becomes tauntbuff01. The cast matters because
                                 // isalnum is undefined for negative values.
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

TEST_F(CombatTest, AnEvasionLandsOnePointAndStillGivesTwoEther)
{
    goblin->defence = 400;
    board->playerEther = 0;
    // The first 0 is the critical roll, which fails at chance 0; the second is the guard roll that
    // the defence of 400 brings, and it evades.
    board->random.script({0, 0});
    board->hitUnit(soldier, goblin, 100, 2001);
    EXPECT_EQ(goblin->hp, 999);
    EXPECT_EQ(board->playerEther, 2);
    EXPECT_EQ(goblin->lastAttacker, soldier);

    // A shielded target gives no ether, and takes nothing.
    board->attachBuff(goblin, kBuffShield, 5);
    // Ether and hit points must both stay at the values of the first hit, 2 and 999.
    board->hitUnit(soldier, goblin, 100, 2001);
    EXPECT_EQ(board->playerEther, 2);
    EXPECT_EQ(goblin->hp, 999);
}

} // namespace

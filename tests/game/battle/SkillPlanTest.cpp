// The plan of a cast from the skill and the caster's class: its animation,
// the choreography or effect routine that carries it, the effect's delay
// and the hold after the animation.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/skills/SkillPlan.h"

namespace {

struct PlanCase
{
    std::int32_t skill;
    std::int32_t classId;
    bool mounted;
    int animation;
    const char* routine;
    float delay;
    float closing;
};

TEST(SkillPlan, ByTheSkillAndTheCastersClass)
{
    const PlanCase cases[] = {
        // Skills without a choreography are the basic attack with their code.
        {2102, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2116, 6, false, 1, "toAttackAction", 0.0f, 0.15f},
        {2116, 9, false, 2, "toAttackAction", 0.0f, 0.15f},
        {2116, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2176, 72, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2101, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2191, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        // Archers and bow skeletons shoot arrows with any skill of "att";
        // scouts bolts with any of "att" or their first skill animation.
        {2105, 2, false, 0, "drawArrow", 0.25f, 0.15f},
        {2110, 2, false, 0, "drawArrow", 0.25f, 0.15f},
        {2111, 55, false, 0, "drawArrow", 0.25f, 0.15f},
        {2105, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2102, 3, false, 0, "drawBolt", 0.15f, 0.15f},
        {2110, 3, false, 1, "drawBolt", 0.15f, 0.15f},
        {2124, 3, false, 5, "counterBuff", 0.15f, 0.15f},
        // The cannoneers' carpet bombing; anyone else attacks with it.
        {2135, 13, false, 0, "drawCarpetBombing", 0.15f, 0.15f},
        {2135, 69, false, 0, "drawCarpetBombing", 0.15f, 0.15f},
        {2135, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        // The moving strikes belong to their classes.
        {2125, 9, false, 3, "toComebackAction", 0.0f, 0.15f},
        {2125, 76, false, 3, "toComebackAction", 0.0f, 0.15f},
        {2125, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2159, 21, false, 1, "toFallingAttack", 0.0f, 0.15f},
        {2159, 22, false, 1, "toFallingAttack", 0.0f, 0.15f},
        {2159, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2132, 12, false, 1, "spinStrike", 0.2f, 0.15f},
        {2132, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        // Rows of the skill table.
        {2111, 4, false, 6, "drawDust", 0.15f, 0.15f},
        {2113, 4, false, 1, "drawCharmEffect", 0.15f, 0.15f},
        {2113, 1, false, 5, "drawCharmEffect", 0.15f, 0.15f},
        {2124, 9, false, 1, "counterBuff", 0.15f, 0.15f},
        {2124, 13, false, 5, "counterBuff", 0.15f, 0.15f},
        {2126, 10, false, 6, "drawKnife", 0.25f, 0.15f},
        {2127, 10, false, 5, "invisibleBuff", 0.25f, 0.15f},
        {2128, 11, false, 0, "drawBottle", 0.15f, 0.25f},
        {2130, 1, false, 6, "drawBottle", 0.15f, 0.25f},
        {2143, 16, false, 1, "drawKnifeAround", 0.25f, 0.15f},
        {2143, 1, false, 6, "drawKnifeAround", 0.25f, 0.15f},
        {2161, 22, false, 4, "attackHit", 0.25f, 0.15f},
        {2120, 8, false, 0, "drawFireMultiBall", 0.25f, 0.15f},
        {2141, 15, false, 1, "drawDrainFlames", 0.2f, 0.15f},
        {2164, 23, false, 1, "drawCharmEffect", 0.15f, 0.15f},
        {2172, 65, false, 1, "drawShockWave", 0.25f, 0.15f},
        {2177, 78, false, 0, "drawProminenceBurst", 0.25f, 0.25f},
        {2187, 95, false, 0, "invisibleBuff", 0.2f, 0.15f},
        {2115, 5, false, 5, "startGatherEther", 0.0f, 0.15f},
        // Monsters have no "cha" or "thr"; a rider strikes as its machine.
        {2127, 60, false, 0, "invisibleBuff", 0.25f, 0.15f},
        {2124, 19, true, 7, "counterBuff", 0.15f, 0.15f},
        {2126, 19, true, 7, "drawKnife", 0.25f, 0.15f},
        {2126, 60, true, 0, "drawKnife", 0.25f, 0.15f},
        // The casters' spells and the support and damage effects.
        {2103, 1, false, 5, "drawDispel", 0.25f, 0.35f},
        {2118, 7, false, 1, "addBulletStack", 0.15f, 0.15f},
        {2118, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        // The sniper's head shot is its bullet, rolling where it lands.
        {2119, 7, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2119, 1, false, 0, "toAttackAction", 0.0f, 0.15f},
        {2160, 21, false, 4, "drawShining", 0.2f, 0.3f},
        {2163, 23, false, 5, "drawMassCure", 0.2f, 0.75f},
        {2165, 23, false, 5, "drawAllResurrect", 0.2f, 1.5f},
        {2171, 25, false, 5, "drawMeteor", 0.01f, 0.5f},
        {2175, 68, false, 1, "drawFrozen", 0.25f, 0.15f},
        // The sweeps, the summons and the machines.
        {2154, 19, false, 1, "makeCastleMachine", 0.2f, 0.15f},
        {2154, 1, false, 5, "toAttackAction", 0.0f, 0.15f},
        {2162, 22, false, 0, "drawHurricane", 0.25f, 0.15f},
        {2169, 25, false, 5, "drawEarthquake", 0.01f, 0.5f},
        // The summoning cards come with their outcomes.
        {2155, 20, false, 5, "showSummonCardEffect", 0.1f, 1.5f},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.skill << " class " << c.classId);
        const SkillPlan plan = planSkill(c.skill, c.classId, c.mounted);
        EXPECT_EQ(plan.animation, c.animation);
        EXPECT_EQ(std::string(plan.routine), c.routine);
        EXPECT_FLOAT_EQ(plan.delay, c.delay);
        EXPECT_FLOAT_EQ(plan.closing, c.closing);
    }
}

TEST(SkillPlan, ClosingsOfRealTime)
{
    EXPECT_TRUE(planSkill(2163, 23, false).fixedClosing);
    EXPECT_TRUE(planSkill(2177, 78, false).fixedClosing);
    EXPECT_FALSE(planSkill(2165, 23, false).fixedClosing);
    EXPECT_FALSE(planSkill(2126, 10, false).fixedClosing);
}

TEST(SkillPlan, AnimationIndexBeforeTheMonsterAndMountRules)
{
    struct Case
    {
        std::int32_t skill;
        std::int32_t classId;
        int index;
    };
    const Case cases[] = {
        {2104, 1, 5},  {2171, 25, 5}, {2111, 4, 6},  {2126, 60, 6}, {2110, 3, 1},  {2110, 2, 0},
        {2113, 4, 1},  {2113, 7, 5},  {2118, 7, 1},  {2125, 76, 3}, {2128, 11, 0}, {2128, 2, 6},
        {2132, 12, 1}, {2140, 15, 2}, {2140, 14, 0}, {2141, 15, 1}, {2143, 16, 1}, {2143, 2, 6},
        {2151, 19, 1}, {2152, 60, 5}, {2159, 22, 1}, {2160, 21, 4}, {2160, 22, 0}, {2161, 22, 4},
        {2164, 23, 1}, {2172, 65, 1}, {2175, 68, 1}, {2175, 65, 0}, {2162, 22, 0}, {2190, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.skill << " class " << c.classId);
        EXPECT_EQ(skillAnimationIndex(c.skill, c.classId), c.index);
    }
}

TEST(SkillPlan, EveryRowNamesItsRoutineAndCarriesItsEffect)
{
    for (std::int32_t skill = 2102; skill <= 2190; ++skill) {
        const SkillRow* row = findSkillRow(skill, 19);
        if (!row) continue;
        SCOPED_TRACE(skill);
        EXPECT_FALSE(std::string(row->routine).empty());
        EXPECT_TRUE(row->effect || row->atOnce);
        EXPECT_GT(row->closing, 0.0f);
    }
    // The castle machine's row is the meister's only.
    EXPECT_NE(findSkillRow(2154, 19), nullptr);
    EXPECT_EQ(findSkillRow(2154, 1), nullptr);
    EXPECT_EQ(findSkillRow(2125, 9), nullptr);
}

} // namespace

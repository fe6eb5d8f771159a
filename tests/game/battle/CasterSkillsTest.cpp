// The casters' skills on the board: each cast calls its effect after its
// delay and closes; the wizard's spells come while the animation still
// plays; the priest's mass cure holds for real time; the snowman's frost
// breathes too; the sniper's head shot rolls where its bullet lands.
#include <gtest/gtest.h>

#include "SkillTestSupport.h"
#include "game/battle/skills/SkillPlan.h"

namespace {

using battletest::endFrame;
using battletest::SkillTest;

// Checks when the casters' skills take effect and what they leave on the board, mostly against a
// goblin with far more hit points than usual. The timed tests run a whole cast and compare the
// frame of a named routine, or of the closing, with a delay in seconds, allowing one frame either
// way. The others start a skill, or call its effect or its shot directly, and read the particle
// count or the target's state.
class CasterSkillsTest : public SkillTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it sets up the board and the goblin that the next lines change.
        SkillTest::SetUp();
        place(goblin, 6, 5);
        // Enough for one goblin to stand as the target through the whole table of casts.
        goblin->maxHp = goblin->hp = 100000;
        // Proof against the instant-death roll of the table's casts.
        goblin->specialSkill = 11;
    }

    Unit* caster(std::int32_t classId) { return addUnit(classId, kSidePlayer, 4, 5); }

    static float chargeSeconds()
    {
        // The charge shows each of its frames for 0.032 seconds, so ten frames would last 0.32.
        return static_cast<float>(Unit::actionFrameCount(kActionCharge)) * 0.032f;
    }
};

TEST_F(CasterSkillsTest, EveryCastersSkillCallsItsEffectAfterItsDelayAndCloses)
{
    struct Case
    {
        std::int32_t skill;
        std::int32_t classId;
        const char* routine;
        // In seconds; endFrame turns it into the frame that is compared below.
        float delay;
    };
    // Skill and class belong together, and several rows share a routine: drawHeal serves 2114 for
    // class 5 and 2144 for class 17.
    const Case cases[] = {
        {2103, 1, "drawDispel", 0.25f},       {2104, 1, "selfHeal", 0.25f},
        {2112, 4, "stealCoin", 0.15f},        {2114, 5, "drawHeal", 0.2f},
        {2117, 6, "drawDefenceUp", 0.2f},     {2118, 7, "addBulletStack", 0.15f},
        {2121, 8, "drawSpark", 0.25f},        {2122, 8, "drawFrozen", 0.25f},
        {2123, 8, "drawFireWall", 0.2f},      {2131, 12, "drawTaunt", 0.25f},
        {2139, 14, "drawCorpseFire", 0.2f},   {2140, 15, "drawSucksBlood", 0.2f},
        {2144, 17, "drawHeal", 0.2f},         {2145, 17, "drawCure", 0.25f},
        {2146, 17, "drawProtect", 0.25f},     {2147, 17, "drawResurrect", 0.2f},
        {2148, 18, "drawTurnUndead", 0.2f},   {2149, 18, "drawBress", 0.2f},
        {2150, 18, "drawBless", 0.2f},        {2160, 21, "drawShining", 0.2f},
        {2163, 23, "drawMassCure", 0.2f},     {2165, 23, "drawAllResurrect", 0.2f},
        {2166, 24, "instantDeathHit", 0.2f},  {2167, 24, "drawAllBless", 0.2f},
        {2170, 25, "drawProminences", 0.01f}, {2171, 25, "drawMeteor", 0.01f},
        {2173, 60, "drawPowerUp", 0.2f},      {2175, 68, "drawFrozen", 0.25f},
        {2178, 60, "drawAllSpark", 0.25f},    {2179, 60, "drawAllFrozen", 0.01f},
        {2180, 60, "drawAllDebuff", 0.2f},    {2188, 60, "drawMagicBacklash", 0.2f},
        {2189, 60, "drawPoisonImpact", 0.2f}, {2190, 60, "drawGravity", 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.skill << " class " << c.classId);
        Unit* unit = caster(c.classId);
        readySkill(unit, c.skill, goblin, {goblin});
        const std::vector<Step> steps = cast(unit, c.skill, "closed", 240);
        ASSERT_FALSE(steps.empty());
        EXPECT_NEAR(frameOf(steps, c.routine), endFrame(c.delay), 1);
        EXPECT_GT(frameOf(steps, "closed"), frameOf(steps, c.routine));
        // The casters are all added at the same place, so each is marked dead before the next row
        // adds its own.
        unit->alive = false;
        // Ether gained in one row must not carry over into the next.
        board->playerEther = board->enemyEther = 0;
    }
}

TEST_F(CasterSkillsTest, TheMassCureHoldsThreeQuartersOfASecondOfRealTimeAtEverySpeed)
{
    for (const float divisor : {1.0f, 2.0f}) {
        SCOPED_TRACE(divisor);
        game()->battleSpeed = divisor;
        Unit* priest = caster(23);
        readySkill(priest, 2163, goblin);
        const std::vector<Step> steps = cast(priest, 2163, "closed", 300);
        // Only the charge is stretched by the divisor. From 1 to 2 the cast grows by one charge
        // length; a hold that was scaled as well would add another 0.75 seconds.
        EXPECT_NEAR(frameOf(steps, "closed"), endFrame(chargeSeconds() * divisor + 0.75f), 1);
        priest->alive = false;
    }
    // The loop leaves the divisor at 2, so the normal speed is put back.
    game()->battleSpeed = 1.0f;
}

TEST_F(CasterSkillsTest, TheSnowmansFrostBreathesTowardItsTarget)
{
    Unit* snowman = addUnit(68, kSideEnemy, 8, 5);
    readySkill(snowman, 2175, scout, {scout, soldier});
    place(scout, 6, 5);
    // Starting from zero leaves room in the budget and makes the count below this effect's alone.
    board->liveParticleCount = 0;
    const std::size_t listed = board->particles.size();
    const SkillRow* row = findSkillRow(2175, 68);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->effect, nullptr);
    // Called straight from the skill's row, without the cast and its delay, so the particles can
    // be counted before any step runs.
    row->effect(*board, snowman, scout, 2175);
    // Two frost balls and the breath take places; the blizzard takes none.
    EXPECT_EQ(board->particles.size() - listed, 4u);
    EXPECT_EQ(board->liveParticleCount, 3);
}

TEST_F(CasterSkillsTest, TheSelfHealGlowsAtOnceWithinTheBudget)
{
    // The value is the number of particles already live, not the limit: from 0 the cast adds two,
    // and at 10 there is no room for either.
    for (const int budget : {0, 10}) {
        readySkill(soldier, 2104, soldier);
        board->liveParticleCount = budget;
        journal.clear();
        board->toSkillAction(soldier, 2104);
        // The charge mark and the glow, or neither over budget.
        EXPECT_EQ(board->liveParticleCount, budget == 0 ? 2 : 10);
        // The cast is still under way, so its actions are stopped on both the unit and its sprite
        // before the next round starts another.
        soldier->stopAllActions();
        soldier->sprite->stopAllActions();
    }
}

TEST_F(CasterSkillsTest, TheSnipersHeadShotRollsWhereItsBulletLands)
{
    // Takes off the fixture's proof against instant death, which this shot needs to get past.
    goblin->specialSkill = 0;
    // The fight goes on after the goblin.
    addUnit(51, kSideEnemy, 9, 9);
    Unit* sniper = addUnit(7, kSidePlayer, 4, 5);
    sniper->critical = 0;
    sniper->battle.target = goblin;
    // 0 < 20: the head shot.
    board->random.script({0});
    board->drawBullet(sniper, 2119);
    // Firing alone changes nothing: the goblin keeps its full hit points until the bullet arrives.
    EXPECT_EQ(goblin->hp, 100000);
    // The mark shows where the shot lands.
    bool marked = false;
    // Stops at the first frame that shows the mark, so the death checked below has happened by
    // that same frame.
    for (int frame = 0; frame < 20 && !marked; ++frame) {
        stepper->step();
        marked = board->getChildByName("msg_headShot.png") != nullptr;
    }
    EXPECT_TRUE(marked);
    EXPECT_FALSE(goblin->alive);
}

} // namespace

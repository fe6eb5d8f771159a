// The shots of the skills: the fire arrow's tilt and burning ground, the
// quick bolt, the knock-back strikes, the bottles' buffs, the knife, the
// dust and the charm with its roll; and flights whose node or target is
// taken off the board while they fly.
#include <gtest/gtest.h>

#include "SkillTestSupport.h"

namespace {

using battletest::SkillTest;

class ProjectileFlightTest : public SkillTest
{
protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        place(scout, 4, 5);
        place(goblin, 6, 5);
        place(soldier, 1, 1);
    }

    ember::Node* lastChild() const { return board->getChildren().back(); }
};

TEST_F(ProjectileFlightTest, AnArrowTiltsUpAtTheStartAndComesDownOnItsSide)
{
    scout->classId = 2;
    struct Case
    {
        int facing;
        ember::Vec2 offset; // of the target, so that muzzle and aim are level
        float start;
    };
    // Level to the right the angle is 360, to the left 180.
    const Case cases[] = {{3, {200, 5}, 330.0f}, {0, {-200, 5}, 210.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        scout->facing = c.facing;
        goblin->setPosition(scout->getPosition() + c.offset);
        scout->battle.target = goblin;
        for (std::int32_t code : {2001, 2106}) {
            board->drawArrow(scout, code);
            EXPECT_FLOAT_EQ(lastChild()->getRotation(), c.start) << code;
        }
    }
}

TEST_F(ProjectileFlightTest, AFireArrowRefreshesTheBurningGroundWhereItComesDown)
{
    scout->classId = 2;
    scout->facing = 3;
    scout->battle.target = goblin;
    const ember::Vec2 aim = goblin->getPosition() + ember::Vec2(0, 24);
    board->addBurnPlace(aim + ember::Vec2(15, -15), 9, kSidePlayer, 1, 30);
    ASSERT_EQ(board->groundObjects.size(), 1u);
    board->drawArrow(scout, 2106);
    // The landing draws the field's ticks first.
    board->random.script({2});
    stepper->step(15);
    ASSERT_EQ(board->groundObjects.size(), 1u);
    EXPECT_EQ(board->groundObjects.at(0)->lifetime, 2);
    EXPECT_LT(goblin->hp, 1000);
    // Away from any field the arrow lays a new one of size 1.
    goblin->setPosition(standingPoint(8, 8));
    board->drawArrow(scout, 2106);
    stepper->step(15);
    ASSERT_EQ(board->groundObjects.size(), 2u);
    EXPECT_EQ(board->groundObjects.at(1)->radius, 1);
    EXPECT_EQ(board->groundObjects.at(1)->side, kSidePlayer);
}

TEST_F(ProjectileFlightTest, TheQuickBoltFliesTwiceAsFast)
{
    scout->facing = 3;
    scout->battle.target = goblin;
    goblin->setPosition(scout->getPosition() + ember::Vec2(380, 0));
    const auto framesToLand = [&](std::int32_t code) {
        goblin->hp = 1000;
        board->drawBolt(scout, code);
        int frames = 0;
        while (goblin->hp == 1000 && frames < 60) {
            stepper->step();
            ++frames;
        }
        return frames;
    };
    const int plain = framesToLand(2108);
    const int quick = framesToLand(2110);
    EXPECT_NEAR(plain, 25, 1);
    EXPECT_NEAR(quick, 13, 1);
}

TEST_F(ProjectileFlightTest, KnockBackStrikesPushTheirTargetAlongTheLine)
{
    struct Case
    {
        std::int32_t code;
        bool pushed;
    };
    const Case cases[] = {{2107, true}, {2110, true}, {2116, true}, {2108, false}, {2001, false}};
    place(goblin, 5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        place(goblin, 5, 5);
        goblin->battle.motionState = kMotionIdle;
        const ember::Vec2 landing = board->getKnockBackPoint(scout->getPosition(), goblin->getPosition());
        board->attackHit(scout, goblin, c.code);
        stepper->step(10);
        EXPECT_EQ(goblin->getPosition().fuzzyEquals(landing, 0.5f), c.pushed);
        stepper->step(30);
    }
}

TEST_F(ProjectileFlightTest, AKnockBackOfAFallenTargetStillStrikesWhereItWouldLand)
{
    place(goblin, 5, 5);
    const ember::Vec2 landing = board->getKnockBackPoint(scout->getPosition(), goblin->getPosition());
    soldier->setPosition(landing);
    goblin->alive = false;
    board->attackHit(scout, goblin, 2107);
    EXPECT_LT(soldier->hp, 1000);
    EXPECT_EQ(goblin->hp, 1000);
}

TEST_F(ProjectileFlightTest, ABottleOfASkillLeavesItsBuff)
{
    scout->classId = 11;
    place(soldier, 5, 5);
    struct Case
    {
        std::int32_t code;
        std::int32_t buff;
    };
    const Case cases[] = {{2128, 3}, {2129, 4}, {2130, 2}, {2135, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        scout->battle.target = soldier;
        const std::int32_t credit = scout->battle.contribution;
        const std::vector<std::int32_t> before = runningBuffs(soldier);
        board->drawBottle(scout, c.code);
        stepper->step(15);
        EXPECT_EQ(soldier->hp, 1000);
        if (c.buff == 0) {
            EXPECT_EQ(runningBuffs(soldier), before);
            EXPECT_EQ(scout->battle.contribution, credit);
        } else {
            EXPECT_TRUE(board->hasBuff(soldier, c.buff));
            EXPECT_EQ(scout->battle.contribution, credit + 1);
        }
    }
}

TEST_F(ProjectileFlightTest, AKnifeFliesAtAThousandAndHits)
{
    scout->battle.target = goblin;
    goblin->setPosition(scout->getPosition() + ember::Vec2(500, 0));
    board->drawKnife(scout, 2126);
    stepper->step(29);
    EXPECT_EQ(goblin->hp, 1000);
    stepper->step(3);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_EQ(goblin->lastAttacker, scout);
}

TEST_F(ProjectileFlightTest, DustConfusesTheTargetWhereItLands)
{
    scout->battle.target = goblin;
    const std::int32_t credit = scout->battle.contribution;
    board->drawDust(scout);
    EXPECT_EQ(goblin->lastAttacker, scout);
    EXPECT_EQ(scout->battle.contribution, credit + 1);
    stepper->step(14);
    EXPECT_TRUE(board->hasBuff(goblin, 6));
    // A target fallen meanwhile is left alone.
    Unit* other = addUnit(51, kSideEnemy, 7, 7);
    scout->battle.target = other;
    board->drawDust(scout);
    other->alive = false;
    stepper->step(14);
    EXPECT_FALSE(board->hasBuff(other, 6));
}

TEST_F(ProjectileFlightTest, TheCharmRollGrowsWithTheTargetsWounds)
{
    struct Case
    {
        std::int32_t classId;
        std::int32_t hp;
        std::int32_t code;
        int roll;
        bool charmed;
        std::int32_t special = 0;
    };
    // 10 in 100 at full health; the priest's charm at 1 of 1000 HP 99;
    // giants and the steadfast never.
    const Case cases[] = {
        {51, 1000, 2113, 9, true},   {51, 1000, 2113, 10, false}, {51, 1, 2164, 98, true},
        {51, 1, 2164, 99, false},    {92, 1, 2164, 0, false},     {89, 1, 2113, 0, false},
        {51, 1, 2113, 0, false, 12}, {51, 500, 2113, 44, true},   {51, 500, 2113, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classId << " " << c.hp << " " << c.code << " " << c.roll);
        Unit* target = addUnit(c.classId, kSideEnemy, 8, 8);
        target->hp = c.hp;
        target->specialSkill = c.special;
        board->random.script({static_cast<double>(c.roll)});
        board->tryCharm(target, c.code);
        EXPECT_EQ(board->hasBuff(target, 5), c.charmed);
        if (c.charmed) {
            EXPECT_EQ(board->getBuff(target, 5)->duration, c.code == 2164 ? 20 : 5);
        }
        target->alive = false;
    }
}

TEST_F(ProjectileFlightTest, TheCharmShowsWhateverTheBudgetAndRollsAQuarterSecondLater)
{
    // Someone to fight on when the goblin changes sides.
    addUnit(51, kSideEnemy, 10, 10);
    scout->battle.target = goblin;
    board->liveParticleCount = 10;
    board->drawCharmEffect(scout, 2113);
    EXPECT_EQ(board->liveParticleCount, 11);
    EXPECT_EQ(goblin->lastAttacker, scout);
    board->random.script({0});
    stepper->step(17);
    EXPECT_TRUE(board->hasBuff(goblin, 5));
    EXPECT_EQ(board->liveParticleCount, 10);
}

TEST_F(ProjectileFlightTest, AFlightOutlivesItsNodeAndItsTargetLeavingTheBoard)
{
    // The target is taken off the board and let go while the arrow flies:
    // the flight still holds it, finds it gone and strikes nothing.
    addUnit(51, kSideEnemy, 10, 10);
    scout->classId = 2;
    scout->battle.target = goblin;
    board->drawArrow(scout, 2001);
    board->disposeUnit(goblin);
    board->deadUnits.clear();
    goblin->removeFromParent();
    board->units.eraseObject(goblin);
    goblin = nullptr;
    stepper->step(20);

    // The slug's landing takes it off the board before its blast reads
    // where it came down: the landing holds it till then.
    Unit* target = addUnit(51, kSideEnemy, 6, 5);
    scout->classId = 13;
    scout->battle.target = target;
    board->random.script({0, 0});
    board->drawCannonSlug(scout, 2001);
    const ember::Node* slug = board->effectSprites.back();
    stepper->step(60);
    EXPECT_FALSE(board->effectSprites.contains(const_cast<ember::Node*>(slug)));
    EXPECT_LT(target->hp, 1000);
}

} // namespace

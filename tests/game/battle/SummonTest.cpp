// What the summoning skills put on the board: shadow copies (where they
// stand, how many, how long they live), mines of both sides, turrets,
// battle machines and monsters at the caster's approach point, the skeleton
// army's tiles, the fallen raised as undead where they lay, the castle
// machine; and a summoner taken off the board leaves no link behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SkillTestSupport.h"

namespace {

using battletest::SkillTest;

// Summoned units are found by their place in the board's list: a test notes the list's size, calls
// the skill and reads what was added behind it.
class SummonTest : public SkillTest
{
protected:
    // The units that came onto the board since `before` units were there.
    std::vector<Unit*> newUnits(std::size_t before) const
    {
        // New units are expected at the end of the list. No unit may leave the board between
        // taking `before` and this call, or the positions shift and a new unit is passed over.
        std::vector<Unit*> made;
        for (std::size_t i = before; i < board->units.size(); ++i) made.push_back(board->units.at(i));
        return made;
    }

    // Points that come out of a division are compared with a small tolerance rather than for
    // equality.
    static void expectNear(const ember::Vec2& actual, const ember::Vec2& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 0.01f);
        EXPECT_NEAR(actual.y, expected.y, 0.01f);
    }

    // The copies and summons give up their slots too: the test drives the
    // fight.
    void quiet() { standStill(board); }
};

TEST_F(SummonTest, ACopyStands180ShortOfItsEnemyOnTheLineThroughTheCaster)
{
    struct Case
    {
        ember::Vec2 enemy; // from the caster
        ember::Vec2 copy; // from the caster
    };
    // The copy lies at t = (d - 180) / d on the way from caster to enemy. For d = 100, t is -0.8
    // and the copy stands at -80; for d = 300, t is 0.4 and it stands at 120. In the last row a
    // height of 50 counts as d = 100, so t is again -0.8 and the copy stands at -40.
    const Case cases[] = {
        {{100.0f, 0.0f}, {-80.0f, 0.0f}}, // behind the caster
        {{300.0f, 0.0f}, {120.0f, 0.0f}}, // between the two
        {{180.0f, 0.0f}, {0.0f, 0.0f}}, // on the caster
        {{0.0f, 50.0f}, {0.0f, -40.0f}}, // the board's height counts double
    };
    const ember::Vec2 from = standingPoint(5, 5) + ember::Vec2(0.0f, 5.0f);
    soldier->setPosition(from);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enemy at " << c.enemy.x << ", " << c.enemy.y);
        goblin->setPosition(from + c.enemy);
        const std::size_t before = board->units.size();
        board->makeShadowUnits(soldier);
        const std::vector<Unit*> copies = newUnits(before);
        ASSERT_EQ(copies.size(), 1u);
        Unit* copy = copies.front();
        expectNear(copy->getPosition(), from + c.copy);
        EXPECT_EQ(copy->classId, soldier->classId);
        EXPECT_EQ(copy->side, kSidePlayer);
        EXPECT_EQ(copy->owner, soldier);
        // Copies are timed but not summoned; the monsters further down are the reverse. The two
        // flags must not be mixed up.
        EXPECT_TRUE(copy->battle.timed);
        EXPECT_FALSE(copy->battle.summoned);
        EXPECT_EQ(copy->lifeCounter, 6);
        EXPECT_EQ(copy->macroConditions[0], 1102);
        EXPECT_EQ(copy->macroActions[0], 2001);
        EXPECT_EQ(copy->macroActions[1], 0);
        EXPECT_EQ(copy->battle.homeTile, board->findTileAt(copy->getPosition(), false));
        ASSERT_NE(copy->sprite, nullptr);
        EXPECT_EQ(copy->sprite->getOpacity(), 120);
        EXPECT_TRUE(copy->isValid());
        // The copy leaves before the next case, so that case starts with the same units.
        board->disposeUnit(copy);
    }
}

TEST_F(SummonTest, ACopyOffTheBoardStandsOnTheNearestTile)
{
    // An enemy 100 in front of a caster at the board's edge: the copy would
    // stand off the board behind it.
    const ember::Vec2 from = standingPoint(0, 5);
    soldier->setPosition(from);
    // An enemy nearer than 180 makes the share of the way negative, which puts the copy on the far
    // side of the caster, here beyond the edge.
    goblin->setPosition(standingPoint(1, 5) + ember::Vec2(0.0f, 0.0f));
    const std::size_t before = board->units.size();
    board->makeShadowUnits(soldier);
    const std::vector<Unit*> copies = newUnits(before);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(board->getTileAtPoint(copies.front()->getPosition()), nullptr);
}

TEST_F(SummonTest, TheTenCopiesNearestTheCasterArePlaced)
{
    soldier->setPosition(standingPoint(3, 5));
    // Three enemies stay below the limit of ten copies and fourteen go over it, so both the plain
    // case and the cut are covered.
    for (std::size_t enemies : {3u, 14u}) {
        SCOPED_TRACE(enemies);
        std::vector<Unit*> foes = {goblin};
        for (std::size_t i = 1; i < enemies; ++i) {
            foes.push_back(addUnit(51, kSideEnemy, 6 + static_cast<int>(i % 5), static_cast<int>(i % 12)));
        }
        // Where each copy would stand, and how far from the caster.
        std::vector<std::pair<float, ember::Vec2>> expected;
        for (Unit* foe : foes) {
            const float d = boardDistance(soldier->getPosition(), foe->getPosition());
            const float t = (d - 180.0f) / d;
            // This is the same point on the line as in the first test, worked out here on its own
            // and moved to the nearest tile centre when it falls off the tiles.
            ember::Vec2 point = soldier->getPosition() * (1.0f - t) + foe->getPosition() * t;
            if (!board->getTileAtPoint(point)) point = board->getNearestTileCenter(point);
            // The copy is placed with boardDistance, where height counts double, but ranked by the
            // plain distance between points. The ranking uses the point after any move onto a
            // tile.
            expected.emplace_back(point.distance(soldier->getPosition()), point);
        }
        // Copies at equal distance keep the order of their enemies, so the sort has to be stable
        // for the comparison by index to hold.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        expected.resize(std::min<std::size_t>(expected.size(), 10));

        const std::int32_t firstId = board->nextUnitId;
        const std::size_t before = board->units.size();
        board->makeShadowUnits(soldier);
        const std::vector<Unit*> copies = newUnits(before);
        // Every enemy gets a copy made; only the nearest ten are placed.
        EXPECT_EQ(board->nextUnitId, firstId + static_cast<std::int32_t>(enemies));
        ASSERT_EQ(copies.size(), expected.size());
        for (std::size_t i = 0; i < copies.size(); ++i)
            expectNear(copies[i]->getPosition(), expected[i].second);
        // Copies and added enemies go before the second round; the goblin belongs to the fixture
        // and stays.
        for (Unit* unit : copies) board->disposeUnit(unit);
        for (Unit* foe : foes) {
            if (foe != goblin) board->disposeUnit(foe);
        }
    }
}

TEST_F(SummonTest, CopiesLeaveTheBoardAfterSixTicks)
{
    goblin->setPosition(standingPoint(8, 5));
    soldier->setPosition(standingPoint(4, 5));
    const std::size_t before = board->units.size();
    board->makeShadowUnits(soldier);
    // Called after the copies are made, so that they are stilled as well and do not fight while
    // the time runs.
    quiet();
    const std::vector<Unit*> copies = newUnits(before);
    ASSERT_EQ(copies.size(), 1u);
    Unit* copy = copies.front();
    const std::int32_t start = game()->battleTime;
    // One life is lost with each tick of the battle time: of six, one is left after five ticks.
    // The frame limit only keeps the wait from running forever.
    stepper->runUntil([&] { return game()->battleTime == start + 5; }, 400);
    EXPECT_TRUE(copy->isValid());
    EXPECT_EQ(copy->lifeCounter, 1);
    // The sixth tick uses up the last life, and the copy is then neither valid nor alive.
    stepper->runUntil([&] { return game()->battleTime == start + 6; }, 100);
    EXPECT_FALSE(copy->isValid());
    EXPECT_FALSE(copy->alive);
}

TEST_F(SummonTest, AMineShowsForItsOwnSideOnly)
{
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "side 1" : "side 2");
        Unit* caster = player ? soldier : goblin;
        const ember::Vec2 point = standingPoint(5, 5);
        // The mine goes to the approach point, not to where the caster stands.
        caster->battle.approachPoint = point;
        services.calls.clear();
        const std::size_t before = board->groundObjects.size();
        board->makeMine(caster);
        ASSERT_EQ(board->groundObjects.size(), before + 1);
        DamageObject* mine = board->groundObjects.back();
        EXPECT_EQ(mine->kind, kGroundMine);
        EXPECT_EQ(mine->lifetime, 30);
        EXPECT_EQ(mine->side, caster->side);
        EXPECT_EQ(mine->position, point);
        // The flag is set on the enemy's mine, the one drawn with opacity 0. The player's own is
        // half seen at 180.
        EXPECT_EQ(mine->flag, !player);
        ASSERT_NE(mine->sprite, nullptr);
        EXPECT_EQ(mine->sprite->getOpacity(), player ? 180 : 0);
        EXPECT_EQ(mine->sprite->getPosition(), point + ember::Vec2(-2.0f, 0.0f));
        const std::vector<std::string> heard = sounds();
        EXPECT_EQ(heard.front(), "sound/se_make.wav");
        // The smoke would give away an enemy mine, so it is heard for the player's alone, while
        // the making sound comes for both.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "sound/se_smoke.wav"), player ? 1 : 0);
    }
    // A fallen caster lays nothing.
    soldier->alive = false;
    const std::size_t before = board->groundObjects.size();
    board->makeMine(soldier);
    EXPECT_EQ(board->groundObjects.size(), before);
    soldier->alive = true;
}

TEST_F(SummonTest, TurretsCountButBattleMachinesDoNot)
{
    soldier->setPosition(standingPoint(3, 5));
    soldier->battle.approachPoint = standingPoint(4, 5);
    const std::size_t before = board->units.size();
    for (int i = 0; i < 5; ++i) board->makeTurret(soldier);
    board->makeBattleMachine(soldier);
    // Six units were made but five are counted: the machine takes no place among the turrets.
    EXPECT_EQ(board->turretCount, 5);
    const std::vector<Unit*> made = newUnits(before);
    ASSERT_EQ(made.size(), 6u);
    for (std::size_t i = 0; i < made.size(); ++i) {
        Unit* unit = made[i];
        // The machine was made last, so it is the sixth unit. It is also the one marked as
        // summoned, which the turrets are not.
        const bool machine = i == 5;
        EXPECT_EQ(unit->classId, machine ? kBattleMachineClass : kTurretClassId);
        EXPECT_EQ(unit->battle.summoned, machine);
        EXPECT_EQ(unit->owner, soldier);
        EXPECT_EQ(unit->side, kSidePlayer);
        // Each at the approach point, even one that an earlier turret holds.
        EXPECT_EQ(unit->getPosition(), standingPoint(4, 5));
        EXPECT_EQ(unit->battle.homeTile, board->findTileAt(standingPoint(4, 5), false));
    }
    // A point on no tile still takes the turret, without a home tile.
    const ember::Vec2 offBoard(-5000.0f, -5000.0f);
    // This makes sure that the point really has no tile, as the check for a null home tile rests
    // on it.
    ASSERT_EQ(board->findTileAt(offBoard, false), nullptr);
    soldier->battle.approachPoint = offBoard;
    const std::size_t beforeOff = board->units.size();
    board->makeTurret(soldier);
    const std::vector<Unit*> off = newUnits(beforeOff);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off.front()->getPosition(), offBoard);
    EXPECT_EQ(off.front()->battle.homeTile, nullptr);
}

TEST_F(SummonTest, EachSummoningSkillCallsItsMonsterAtTheApproachPoint)
{
    struct Case
    {
        std::int32_t code;
        std::int32_t classId;
    };
    const Case cases[] = {{2138, 53}, {2181, 87}, {2182, 88}, {2183, 75}, {2184, 85}, {2185, 86}};
    soldier->setPosition(standingPoint(3, 5));
    const ember::Vec2 point = standingPoint(4, 5);
    std::vector<Unit*> summoned;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The lookup by code and the unit that arrives are checked against the same table, so the
        // two cannot drift apart.
        EXPECT_EQ(BattleBoard::summonedClassOf(c.code), c.classId);
        soldier->battle.approachPoint = point;
        const std::size_t before = board->units.size();
        board->makeSummonUnit(soldier, c.code);
        const std::vector<Unit*> made = newUnits(before);
        ASSERT_EQ(made.size(), 1u);
        Unit* monster = made.front();
        EXPECT_EQ(monster->classId, c.classId);
        EXPECT_EQ(monster->side, kSidePlayer);
        EXPECT_TRUE(monster->battle.summoned);
        EXPECT_FALSE(monster->battle.timed);
        EXPECT_EQ(monster->owner, soldier);
        // A new monster comes with its first condition and action already filled in, the same pair
        // that a shadow copy gets.
        EXPECT_EQ(monster->macroConditions[0], 1102);
        EXPECT_EQ(monster->macroActions[0], 2001);
        EXPECT_EQ(monster->battle.homeTile, board->findTileAt(point, false));
        // The earlier monsters stand there too: each comes at the point.
        EXPECT_EQ(monster->getPosition(), point);
        summoned.push_back(monster);
    }
    // A code without a monster calls none.
    const std::size_t before = board->units.size();
    board->makeSummonUnit(soldier, 2139);
    EXPECT_EQ(board->units.size(), before);
}

TEST_F(SummonTest, TheSkeletonArmyStandsOnColumns9To11Rows4To7)
{
    // Two in five are bow or armoured skeletons, the rest plain ones.
    board->random.script({0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1});
    // A roll of 0 gives class 55, a roll of 1 gives 56, and 2, 3 and 4 give 54. One roll is used
    // for each of the twelve, in the order they arrive.
    const std::int32_t expected[12] = {55, 56, 54, 54, 54, 55, 56, 54, 54, 54, 55, 56};
    const std::size_t before = board->units.size();
    // No approach point is set, since the tiles are fixed. The caster decides only the side and
    // the owner.
    board->makeSkeletonArmy(goblin);
    const std::vector<Unit*> army = newUnits(before);
    ASSERT_EQ(army.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Unit* skeleton = army[static_cast<std::size_t>(i)];
        // The army fills column by column: the sixth skeleton, i = 5, stands at column 5 / 4 + 9 =
        // 10 and row 5 % 4 + 4 = 5.
        MapTile* tile = board->findTile(i / 4 + 9, i % 4 + 4);
        EXPECT_EQ(skeleton->battle.homeTile, tile);
        // A tile's centre is kept relative to the board's origin, which has to be added to get a
        // position.
        EXPECT_EQ(skeleton->getPosition(), tile->centre + board->boardOrigin);
        EXPECT_EQ(skeleton->classId, expected[i]);
        EXPECT_EQ(skeleton->side, kSideEnemy);
        EXPECT_TRUE(skeleton->battle.summoned);
        EXPECT_EQ(skeleton->owner, goblin);
    }
}

TEST_F(SummonTest, AFallenEnemyRisesOnTheCastersSideAndItsBodyGoes)
{
    struct Case
    {
        std::int32_t code;
        std::int32_t classId;
        int row;
    };
    // The two cases use different rows, so what the first leaves behind does not stand where the
    // second body falls.
    for (const Case& c : {Case {2136, 54, 3}, Case {2137, 59, 9}}) {
        SCOPED_TRACE(c.code);
        Unit* body = addUnit(51, kSideEnemy, 7, c.row);
        body->level = 17;
        // The unit is brought down by damage, so it becomes a body in the regular way and not by a
        // changed flag.
        body->takeDamage(body->hp);
        ASSERT_FALSE(body->alive);
        // Someone standing over the body does not move the rising.
        addUnit(51, kSideEnemy, 7, c.row);
        soldier->battle.target = body;
        const ember::Vec2 at = body->getPosition();
        const std::size_t before = board->units.size();
        board->raiseDeadUnit(soldier, c.code);
        const std::vector<Unit*> made = newUnits(before);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made.front()->classId, c.classId);
        EXPECT_EQ(made.front()->side, kSidePlayer);
        // The level comes from the body and not from the caster, which is why an unusual 17 is
        // given to it.
        EXPECT_EQ(made.front()->level, 17);
        EXPECT_EQ(made.front()->getPosition(), at);
        EXPECT_TRUE(made.front()->battle.summoned);
        // The body is used up by the rising and cannot be raised a second time.
        EXPECT_FALSE(body->isValid());
    }
    // A standing target, or a body already gone, does not rise.
    soldier->battle.target = goblin;
    std::size_t before = board->units.size();
    board->raiseDeadUnit(soldier, 2136);
    EXPECT_EQ(board->units.size(), before);
    Unit* gone = addUnit(51, kSideEnemy, 7, 7);
    gone->takeDamage(gone->hp);
    // Having run out of its remaining time, this body counts as gone even though it is still the
    // caster's target.
    gone->lifeCounter = 0;
    soldier->battle.target = gone;
    before = board->units.size();
    board->raiseDeadUnit(soldier, 2136);
    EXPECT_EQ(board->units.size(), before);
}

TEST_F(SummonTest, ASummonerTakenOffTheBoardLeavesNoLinkBehind)
{
    soldier->battle.approachPoint = standingPoint(4, 5);
    const std::size_t before = board->units.size();
    board->makeSummonUnit(soldier, 2181);
    ASSERT_EQ(board->units.size(), before + 1);
    Unit* spider = board->units.back();
    // The spider's hit counts as its summoner's; the goblin turns on the
    // summoner.
    goblin->setLastAttacker(spider);
    // The hit is booked on the owner, not on the spider. Without this the check for a cleared
    // attacker below would prove nothing.
    ASSERT_EQ(goblin->lastAttacker, soldier);
    goblin->battle.target = soldier;
    // The goblin is put in the middle of an action so that its return to deciding can be seen.
    goblin->battle.actionPhase = kPhaseAct;

    board->disposeUnit(soldier);

    // Units point at one another directly, so removing one has to clear it as an owner, as an
    // attacker and as a target. Otherwise a later hit or step would follow a pointer to a unit
    // that has left.
    EXPECT_EQ(spider->owner, nullptr);
    EXPECT_EQ(goblin->lastAttacker, nullptr);
    EXPECT_EQ(goblin->battle.target, nullptr);
    EXPECT_EQ(goblin->battle.actionPhase, kPhaseDecide);
    // The spider's later hits are its own.
    goblin->setLastAttacker(spider);
    EXPECT_EQ(goblin->lastAttacker, spider);
}

TEST_F(SummonTest, TheMeisterTurnsIntoItsCastleMachine)
{
    Unit* meister = addUnit(19, kSidePlayer, 4, 5);
    // The facing is chosen beforehand and checked again after the cast, which must not turn the
    // caster.
    meister->facing = 2;
    readySkill(meister, 2154, goblin);
    const std::vector<Step> steps = cast(meister, 2154, "makeCastleMachine");
    ASSERT_NE(frameOf(steps, "makeCastleMachine"), -1);
    // With this facing the machine's point lies 60 to the side and 6 in height from the caster.
    expectNear(meister->battle.approachPoint, meister->getPosition() + ember::Vec2(60.0f, 6.0f));
    EXPECT_EQ(meister->facing, 2);
    EXPECT_TRUE(board->hasBuff(meister, kBuffMachineForm));
    EXPECT_TRUE(meister->battle.mounted);
    // The change of form happens in the cast; the target and the phase are looked at one frame
    // later.
    stepper->step();
    EXPECT_EQ(meister->battle.target, nullptr);
    EXPECT_EQ(meister->battle.actionPhase, kPhaseDecide);
}

TEST_F(SummonTest, ACardsOutcomeComesAsItsFlashEndsAtEverySpeed)
{
    struct Case
    {
        float divisor;
        float seconds;
    };
    // Half a second at normal speed.
    const Case cases[] = {{1.0f, 0.5f}, {2.0f, 1.0f}, {0.5f, 0.25f}};
    const ember::Vec2 point = soldier->getPosition() + ember::Vec2(0.0f, 200.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        game()->battleSpeed = c.divisor;
        // A spark left from the previous speed would end the wait at frame 0.
        services.calls.clear();
        // Cards from earlier rounds may still be listed, so the new card and its flash are counted
        // from here.
        const std::size_t sprites = board->effectSprites.size();
        // The kirin's lightning sounds when it strikes.
        board->showSummonCardEffect(soldier, 2157, point);
        EXPECT_EQ(board->effectSprites.size(), sprites + 2);
        int frame = 0;
        const auto struck = [&] {
            const std::vector<std::string> heard = sounds();
            return std::find(heard.begin(), heard.end(), "sound/se_spark.wav") != heard.end();
        };
        // The limit is twice the longest flash expected, so a strike that does not come fails the
        // check below instead of hanging the test.
        while (frame < 120 && !struck()) {
            stepper->step();
            ++frame;
        }
        // Each step of the flash ends on a frame: a few frames of slack.
        EXPECT_NEAR(frame, static_cast<int>(std::lround(c.seconds * 60.0f)), 3);
        EXPECT_LT(goblin->hp, 1000);
        // The hp is filled up again so that the next speed has its own strike to show.
        goblin->hp = 1000;
    }
    game()->battleSpeed = 1.0f;
}

TEST_F(SummonTest, TheSummonersCardShows200AboveItAndItHoldsOnAfterwards)
{
    Unit* summoner = addUnit(20, kSidePlayer, 4, 5);
    readySkill(summoner, 2156, goblin);
    const std::vector<Step> steps = cast(summoner, 2156, "showSummonCardEffect");
    ASSERT_NE(frameOf(steps, "showSummonCardEffect"), -1);
    // The card, then its flash, at the point above the summoner.
    const ember::Vec2 above = summoner->getPosition() + ember::Vec2(0.0f, 200.0f);
    std::vector<ember::Node*> shown;
    for (ember::Node* sprite : board->effectSprites) {
        // Other effects may be listed too, so the card and the flash are picked out by their
        // position.
        if (sprite->getPosition().distance(above) < 0.01f) shown.push_back(sprite);
    }
    ASSERT_EQ(shown.size(), 2u);
    // The card is added before its flash, so it comes first.
    ember::Node* card = shown[0];
    ember::Node* flash = shown[1];
    expectNear(card->getPosition(), summoner->getPosition() + ember::Vec2(0.0f, 200.0f));
    // The draw order falls as the height rises: at a height of 400 the card gets 4610. The flash
    // lies one step above it.
    EXPECT_EQ(card->getLocalZOrder(), static_cast<int>(5010.0f - card->getPosition().y));
    EXPECT_EQ(flash->getLocalZOrder(), card->getLocalZOrder() + 1);
    // The card outlives its flash, hidden, until the wave changes.
    stepper->step(90);
    EXPECT_TRUE(board->effectSprites.contains(card));
    EXPECT_FALSE(board->effectSprites.contains(flash));
    EXPECT_EQ(card->getOpacity(), 0);
}

TEST_F(SummonTest, TheSummonerHoldsOneAndAHalfSecondsAfterItsCastAtEverySpeed)
{
    // The length of the charge at normal speed is its number of frames times the delay between
    // them.
    const float animation = static_cast<float>(Unit::actionFrameCount(kActionCharge)) * kUnitFrameDelay;
    for (float divisor : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(divisor);
        game()->battleSpeed = divisor;
        Unit* summoner = addUnit(20, kSidePlayer, 4, 5);
        readySkill(summoner, 2155, goblin);
        const std::vector<Step> steps = cast(summoner, 2155, "closed", 400);
        // The animation and the hold are both stretched by the speed: the 1.5 s alone are 90
        // frames at 1, 180 at 2 and 45 at 0.5. The small amount taken off keeps a rounding error
        // just above a whole number from adding a frame.
        const int expected = static_cast<int>(std::ceil((animation + 1.5f) * divisor * 60.0f - 0.001f)) + 1;
        EXPECT_NEAR(frameOf(steps, "closed"), expected, 2);
        // The summoner is put out of the fight before the next one takes the same tile.
        summoner->alive = false;
    }
    game()->battleSpeed = 1.0f;
}

} // namespace

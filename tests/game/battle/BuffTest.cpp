// Buffs: refreshing, the icon row, the tick (poison, count-down, end), the
// bullet levels, each type's effect and its undoing, and removals while
// the buff list is being walked.
#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "ember/2d/Sprite.h"
#include "game/battle/replay/BattleStateHash.h"

namespace {

using battletest::CombatTest;

// Exercises the board's buff rules by attaching, ticking and removing buffs on the fixture's plain
// units, and then reads unit fields, the journal of draws and the recorded sounds. Ending a buff
// undoes its effect at once but leaves its entry in the unit's list, marked as ended, until the
// stepper takes a step. The tests therefore keep running buffs apart from listed ones, and step
// wherever the list itself has to be empty again. Several cases check an ended entry that is still
// listed, since that is where an effect could be counted or undone twice.
class BuffTest : public CombatTest
{
protected:
    // Gives null once the buff has ended, even while its entry is still listed, so a test may only
    // dereference the result for a buff that is running.
    BuffObj* buffOf(Unit* unit, std::int32_t type) { return board->getBuff(unit, type); }

    // Collects the icons' x in list order. The values are relative to the unit, because the icons
    // are its children.
    std::vector<float> iconXs(Unit* unit)
    {
        std::vector<float> xs;
        for (ember::Node* entry : unit->buffs) {
            // An ended entry stays listed until the next step; without this test its icon would
            // add an x that is no longer part of the row.
            if (!asBuff(entry)->ended) xs.push_back(asBuff(entry)->icon->getPosition().x);
        }
        return xs;
    }
};

TEST_F(BuffTest, ARunningBuffIsRefreshedNeverStackedNorShortened)
{
    struct Row
    {
        std::int32_t special;
        std::int32_t first;
        std::int32_t second;
        std::int32_t expected;
    };
    // Special skill 15 doubles every duration, and a refresh compares
    // against the doubled one.
    const Row rows[] = {{0, 5, 3, 5}, {0, 2, 3, 3}, {15, 5, 3, 10}, {15, 2, 3, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.special << ": " << row.first << " then " << row.second);
        board->clearAllBuffs(goblin);
        // The step lets the loop erase what the clearing ended, so that the size check below
        // counts this row's poison alone.
        stepper->step();
        // Set before the attaching, because the doubling is applied to the duration as the buff is
        // attached or refreshed.
        goblin->specialSkill = row.special;
        board->attachBuff(goblin, kBuffPoison, row.first);
        // With special skill 15, 2 then 3 count as 4 and 6, so the refresh lengthens the buff to
        // 6; 5 then 3 count as 10 and 6, so the 10 stays.
        board->attachBuff(goblin, kBuffPoison, row.second);
        ASSERT_EQ(goblin->buffs.size(), 1u);
        EXPECT_EQ(buffOf(goblin, kBuffPoison)->duration, row.expected);
    }
}

TEST_F(BuffTest, IconsStandInACentredRow)
{
    board->attachBuff(goblin, kBuffAttackUp, 5);
    board->attachBuff(goblin, kBuffDefenceUp, 5);
    // The icons are 24 apart around the unit's middle: two stand 12 to either side, and a third
    // moves the row to -24, 0 and 24.
    EXPECT_EQ(iconXs(goblin), (std::vector<float>{-12.0f, 12.0f}));
    board->attachBuff(goblin, kBuffCounter, 5);
    EXPECT_EQ(iconXs(goblin), (std::vector<float>{-24.0f, 0.0f, 24.0f}));
    EXPECT_EQ(buffOf(goblin, kBuffCounter)->icon->getPosition().y, 104.0f);
    EXPECT_EQ(buffOf(goblin, kBuffCounter)->icon->getLocalZOrder(), 12);
    EXPECT_EQ(buffOf(goblin, kBuffCounter)->icon->getParent(), goblin);

    board->removeBuff(goblin, kBuffDefenceUp);
    // The row closes up during the removal itself, with no step in between: the ended middle buff
    // is still listed but takes no place.
    EXPECT_EQ(iconXs(goblin), (std::vector<float>{-12.0f, 12.0f}));
    board->removeBuff(goblin, kBuffPoison);
    EXPECT_EQ(iconXs(goblin), (std::vector<float>{-12.0f, 12.0f})) << "a type it does not have changes nothing";
    EXPECT_EQ(goblin->buffs.size(), 3u) << "ended, queued, still listed";
}

TEST_F(BuffTest, PoisonOn40HitPointsTakes3To6ATick)
{
    goblin->hp = 40;
    board->attachBuff(goblin, kBuffPoison, 5);
    // Drops whatever the attaching drew, so the journal checked below holds one tick only.
    draws.clear();
    // The lowest roll takes 3 of the 40 hit points and leaves 37. The roll near 1 further down
    // starts from those 37, takes 6 and leaves 31.
    board->random.script({0.0});
    board->tickBuffs(goblin);
    EXPECT_EQ(goblin->hp, 37);
    // The first R is the roll of the poison's damage. The ten draws after it are the ones
    // feedbackDraws lists for a hit, so a poison tick gives the same feedback as a struck blow.
    EXPECT_EQ(draws, (std::vector<std::string>{"R", "0..2", "-20..20", "-20..20", "R", "0..359", "-40..40", "40..100",
                                               "0..2", "3..8", "0..360"}));
    board->random.script({0.999999});
    board->tickBuffs(goblin);
    EXPECT_EQ(goblin->hp, 31);
    EXPECT_EQ(buffOf(goblin, kBuffPoison)->duration, 3);
    EXPECT_EQ(board->enemyEther, 2) << "each tick gives the struck side 1";
}

TEST_F(BuffTest, ATickEndsABuffWithOneTickLeftAndTheLoopErasesItLater)
{
    board->attachBuff(goblin, kBuffAttackUp, 1);
    board->attachBuff(goblin, kBuffDefenceUp, 2);
    board->tickBuffs(goblin);
    // The count goes from 1 to 0 for the attack buff, which ends it, and from 2 to 1 for the
    // defence buff, which runs on.
    EXPECT_EQ(runningBuffs(goblin), std::vector<std::int32_t>{kBuffDefenceUp});
    EXPECT_EQ(buffOf(goblin, kBuffDefenceUp)->duration, 1);
    EXPECT_EQ(goblin->buffs.size(), 2u);
    // The ended buff is in both lists for now: still among the unit's buffs, and queued here for
    // the step below, which empties the queue and leaves one entry.
    EXPECT_EQ(goblin->endedBuffs.size(), 1u);
    EXPECT_EQ(goblin->battle.buffWalkDepth, 0);
    stepper->step();
    EXPECT_EQ(goblin->buffs.size(), 1u);
    EXPECT_TRUE(goblin->endedBuffs.empty());
}

TEST_F(BuffTest, APoisonThatKillsDuringTheWalkOnlyMarksTheRest)
{
    // One hit point makes the first poison tick deadly. The poison is attached first, so the unit
    // dies while the two other buffs are still ahead in the walk.
    goblin->hp = 1;
    board->attachBuff(goblin, kBuffPoison, 5);
    board->attachBuff(goblin, kBuffAttackUp, 5);
    board->attachBuff(goblin, kBuffDefenceUp, 5);
    board->tickBuffs(goblin);
    EXPECT_FALSE(goblin->alive);
    EXPECT_TRUE(runningBuffs(goblin).empty());
    EXPECT_EQ(goblin->buffs.size(), 3u) << "nothing left the list during the walk";
    // The poison ends with its own victim: the death it causes ends every buff of the unit, the
    // one being ticked included.
    EXPECT_EQ(buffOf(goblin, kBuffPoison), nullptr);
    for (ember::Node* entry : goblin->buffs) EXPECT_EQ(asBuff(entry)->duration, 5) << "no count-down once ended";
    stepper->step();
    EXPECT_TRUE(goblin->buffs.empty());
}

TEST_F(BuffTest, BulletLevelsClimbToFiveThenRefresh)
{
    for (int call = 0; call < 4; ++call) board->addBulletStack(soldier);
    // The level is told by the buff's type, 10 for the fourth and 11 for the fifth. A single entry
    // runs after four calls, so a new level takes the place of the lower one instead of standing
    // beside it.
    EXPECT_EQ(runningBuffs(soldier), std::vector<std::int32_t>{10});
    EXPECT_EQ(board->getAttackUpLevel(soldier), 4);
    board->addBulletStack(soldier);
    EXPECT_EQ(runningBuffs(soldier), std::vector<std::int32_t>{11});
    EXPECT_EQ(buffOf(soldier, 11)->duration, 10);
    board->addBulletStack(soldier);
    // A call at the top level keeps type 11 and refreshes it to 100, where reaching the level gave
    // only 10.
    EXPECT_EQ(buffOf(soldier, 11)->duration, 100);
    soldier->specialSkill = kSpecialLongBuffs;
    board->addBulletStack(soldier);
    // The special skill doubles the refresh too, from 100 to 200, and 200 is longer than the 100
    // already running.
    EXPECT_EQ(buffOf(soldier, 11)->duration, 200);
    // Four calls, then one, one and one: each of the seven credits the soldier 1 and plays the
    // sound once, whether it raised the level or only refreshed it.
    EXPECT_EQ(soldier->battle.contribution, 7);
    const std::vector<std::string> played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), "sound/se_make.wav"), 7);
}

// The speed up is trunc(base x 1.65), worked in whole numbers: for every
// base speed it gives what the product in double precision gives.
TEST_F(BuffTest, SpeedUpIsTheBaseTimesOnePointSixFiveCutToAWholeNumber)
{
    // Base 8 gives 13.2, cut to 13. At multiples of 20 the exact product is whole, 33 for 20, and
    // there a rounding slip would show as one too few.
    for (std::int32_t base = 0; base <= 400; ++base) {
        SCOPED_TRACE(testing::Message() << "base speed " << base);
        // Only the base is set; currentSpeed still holds the value of the round before. The checks
        // thus show that both the attaching and the removal work from the base and not from the
        // current speed.
        goblin->speed = base;
        board->attachBuff(goblin, kBuffSpeedUp, 5);
        EXPECT_EQ(goblin->currentSpeed, static_cast<std::int32_t>(base * 1.65));
        // No step follows, so ended entries gather in the list over the rounds, and the next
        // attaching has to start a new buff in spite of ended ones of the same type.
        board->removeBuff(goblin, kBuffSpeedUp);
        EXPECT_EQ(goblin->currentSpeed, base);
    }
}

TEST_F(BuffTest, EachTypeTakesEffectAndIsUndone)
{
    board->attachBuff(goblin, kBuffSpeedUp, 5);
    EXPECT_EQ(goblin->currentSpeed, 13);
    board->attachBuff(goblin, kBuffShield, 5);
    EXPECT_EQ(goblin->battle.shieldPoints, 500);
    EXPECT_EQ(goblin->battle.shieldTimer, 300.0f);
    ASSERT_NE(goblin->battle.statusOverlay, nullptr);
    EXPECT_EQ(goblin->battle.statusOverlay->getParent(), goblin);
    board->attachBuff(goblin, kBuffMachineForm, 5);
    ASSERT_NE(goblin->battle.mount, nullptr);
    EXPECT_TRUE(goblin->battle.mounted);
    EXPECT_EQ(goblin->battle.mount->classId, kCastleMachineClass);
    // The mount has a class of its own but carries the unit id of its rider.
    EXPECT_EQ(goblin->battle.mount->unitId, goblin->unitId);
    board->attachBuff(goblin, kBuffPoison, 5);
    EXPECT_EQ(goblin->sprite->getColor(), ember::Color3B(0, 255, 0));
    EXPECT_TRUE(board->hasCleansableDebuff(goblin));

    // The effects are taken back inside removeBuff: no step runs before the checks below, although
    // all four entries are still listed.
    for (std::int32_t type : {kBuffSpeedUp, kBuffShield, kBuffMachineForm, kBuffPoison}) board->removeBuff(goblin, type);
    EXPECT_EQ(goblin->currentSpeed, 8);
    EXPECT_EQ(goblin->battle.shieldPoints, 0);
    EXPECT_EQ(goblin->battle.statusOverlay, nullptr);
    EXPECT_EQ(goblin->battle.mount, nullptr);
    EXPECT_FALSE(goblin->battle.mounted);
    EXPECT_EQ(goblin->sprite->getColor(), ember::Color3B::WHITE);
    EXPECT_FALSE(board->hasCleansableDebuff(goblin));
}

TEST_F(BuffTest, ParalysisAndIcingHoldTheUnitUntilBothEnd)
{
    board->attachBuff(goblin, kBuffParalysis, 5);
    board->attachBuff(goblin, kBuffIcing, 5);
    EXPECT_FALSE(goblin->battle.active);
    EXPECT_EQ(goblin->battle.paralysisTimer, 900.0f);
    // Both buffs hold the unit through the same fields, active and disabledKind, so the end of one
    // must not release them while the other still runs.
    board->removeBuff(goblin, kBuffIcing);
    EXPECT_FALSE(goblin->battle.active) << "thawed, still paralysed";
    EXPECT_EQ(goblin->battle.disabledKind, 1);
    EXPECT_EQ(sounds().back(), "sound/se_snow.wav");
    board->removeBuff(goblin, kBuffParalysis);
    EXPECT_TRUE(goblin->battle.active);
    EXPECT_EQ(goblin->battle.disabledKind, 0);
    // A released unit starts again by deciding, not in the middle of the action it was held in.
    EXPECT_EQ(goblin->battle.actionPhase, kPhaseDecide);
}

TEST_F(BuffTest, ACharmSwapsSidesAndOnlyTakesBackTheSummonItMade)
{
    board->attachBuff(goblin, kBuffCharm, 5);
    EXPECT_EQ(goblin->side, kSidePlayer);
    EXPECT_TRUE(goblin->battle.summoned);
    // The charm marked the goblin as summoned, so its end clears the mark together with the side.
    board->removeBuff(goblin, kBuffCharm);
    EXPECT_EQ(goblin->side, kSideEnemy);
    EXPECT_FALSE(goblin->battle.summoned);

    // A summon stays a summon after its charm.
    goblin->battle.summoned = true;
    // The mark is already set this time, so it is not the charm's to clear: the end brings back
    // the side alone.
    board->attachBuff(goblin, kBuffCharm, 5);
    board->removeBuff(goblin, kBuffCharm);
    EXPECT_EQ(goblin->side, kSideEnemy);
    EXPECT_TRUE(goblin->battle.summoned);
}

TEST_F(BuffTest, ABuffThatHasEndedIsNotUndoneAgainWhenAllAreCleared)
{
    // The charm ends, and in the same frame (before the loop erases it)
    // everything is cleared, as at a death: the goblin stays home.
    board->attachBuff(goblin, kBuffCharm, 5);
    board->attachBuff(goblin, kBuffSpeedUp, 5);
    ASSERT_EQ(goblin->side, kSidePlayer);
    board->removeBuff(goblin, kBuffCharm);
    ASSERT_EQ(goblin->side, kSideEnemy);
    // The charm is ended but still listed here. Undoing it a second time could carry the goblin
    // over to the player's side again, so the clearing must pass over ended entries and undo the
    // speed up only.
    board->clearAllBuffs(goblin);
    EXPECT_EQ(goblin->side, kSideEnemy);
    EXPECT_FALSE(goblin->battle.summoned);
    EXPECT_EQ(goblin->currentSpeed, 8) << "the running one is undone";
    EXPECT_TRUE(runningBuffs(goblin).empty());
}

TEST_F(BuffTest, TheUnitShowsAgainWhenEitherInvisibilityEnds)
{
    // Both buffs are attached in each round, and the rounds differ in which one ends first, so
    // neither may depend on being the last.
    for (const std::int32_t first : {kBuffInvisible, kBuffInvisibleLong}) {
        SCOPED_TRACE(first);
        board->clearAllBuffs(goblin);
        stepper->step();
        // Forgets the sounds of the round before, because the checks below compare the whole list.
        services.calls.clear();
        board->attachBuff(goblin, kBuffInvisible, 5);
        board->attachBuff(goblin, kBuffInvisibleLong, 8);
        EXPECT_TRUE(goblin->battle.hidden);
        EXPECT_EQ(goblin->sprite->getOpacity(), 80);
        for (ember::Node* node : {static_cast<ember::Node*>(goblin->selectShadow),
                                  static_cast<ember::Node*>(goblin->hpBar),
                                  static_cast<ember::Node*>(goblin->hpBarBack)}) {
            // Set to 0 by hand, so that the 255 read below can only come from the end of the veil.
            node->setOpacity(0);
        }

        // The end of one veil shows the unit; the other runs on, an icon.
        const std::int32_t second = first == kBuffInvisible ? kBuffInvisibleLong : kBuffInvisible;
        board->removeBuff(goblin, first);
        EXPECT_FALSE(goblin->battle.hidden);
        for (ember::Node* node : {static_cast<ember::Node*>(goblin->sprite),
                                  static_cast<ember::Node*>(goblin->selectShadow),
                                  static_cast<ember::Node*>(goblin->hpBar),
                                  static_cast<ember::Node*>(goblin->hpBarBack)}) {
            EXPECT_EQ(node->getOpacity(), 255);
        }
        EXPECT_EQ(runningBuffs(goblin), std::vector<std::int32_t>{second});
        // The smoke is the effect added last. It stands 24 above the unit's position and one step
        // in front of it.
        ember::Node* smoke = board->effectSprites.back();
        EXPECT_EQ(smoke->getPosition(), goblin->getPosition() + ember::Vec2(0.0f, 24.0f));
        EXPECT_EQ(smoke->getLocalZOrder(), goblin->getLocalZOrder() + 1);
        EXPECT_EQ(sounds(), std::vector<std::string>{"sound/se_smoke.wav"});

        board->removeBuff(goblin, second);
        EXPECT_FALSE(goblin->battle.hidden);
        EXPECT_EQ(goblin->sprite->getOpacity(), 255);
        // The second end puffs and sounds again although the unit was already showing.
        EXPECT_EQ(sounds(), (std::vector<std::string>{"sound/se_smoke.wav", "sound/se_smoke.wav"}));
    }
}

TEST_F(BuffTest, NoBuffsOnMachinesObjectsTheDeadOrTimedUnits)
{
    struct Row
    {
        const char* what;
        void (*prepare)(Unit*);
    };
    const Row rows[] = {
        {"castle machine", [](Unit* unit) { unit->classId = kCastleMachineClass; }},
        {"turret", [](Unit* unit) { unit->classId = kTurretClassId; }},
        {"dead", [](Unit* unit) { unit->takeDamage(unit->hp); }},
        {"timed", [](Unit* unit) { unit->battle.timed = true; }},
        {"off the board", [](Unit* unit) { unit->valid = false; }},
    };
    // Every round uses the same scout, so what the row before changed is restored first, and only
    // then does the row spoil one condition.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        makePlain(scout);
        // makePlain restores the hit points the dead row took, but not the class, the two flags or
        // the timed mark, so these are put back here.
        scout->classId = 3;
        scout->alive = scout->valid = true;
        scout->battle.timed = false;
        row.prepare(scout);
        board->attachBuff(scout, kBuffAttackUp, 5);
        // An empty list shows that the buff was refused outright, not attached and then ended.
        EXPECT_TRUE(scout->buffs.empty());
    }
}

TEST_F(BuffTest, ProgressCarriesTheRunningBuffs)
{
    board->attachBuff(soldier, kBuffAttackUp, 5);
    board->attachBuff(soldier, kBuffDefenceUp, 7);
    // With no step after it, the ended buff is still in the soldier's list, and the progress has
    // to leave it out.
    board->removeBuff(soldier, kBuffAttackUp);
    for (const BattleUnitState& state : board->makeBattleProgress()) {
        if (state.entry.unitId != soldier->unitId) continue;
        EXPECT_EQ(state.entry.buffs, (std::vector<SavedBuff>{{kBuffDefenceUp, 7}}));
    }
}

TEST_F(BuffTest, TheStateHashSeesEveryBuffsTypeTicksAndEnd)
{
    const std::uint64_t bare = hashBattleState(*board);
    board->attachBuff(goblin, kBuffAttackUp, 5);
    const std::uint64_t attached = hashBattleState(*board);
    EXPECT_NE(attached, bare);
    // Written directly, so that nothing but the tick count differs between the two hashes.
    board->getBuff(goblin, kBuffAttackUp)->duration = 4;
    const std::uint64_t shorter = hashBattleState(*board);
    EXPECT_NE(shorter, attached);
    // No step runs before the last hash, so the entry is still listed and its end has to show
    // while it is there.
    board->removeBuff(goblin, kBuffAttackUp);
    EXPECT_NE(hashBattleState(*board), shorter);
}

} // namespace

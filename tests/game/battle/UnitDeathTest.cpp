// Deaths with scripted rolls: the rewards of a fall (ether, kill credit,
// item packs, lamps), the knock-back and what is left (corpse or nothing),
// removal with its clean-up, and revival.
#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"

namespace {

using battletest::CombatTest;
using battletest::RecordingHost;

// The host also records the new-macro notice.
struct LampHost : RecordingHost
{
    // Keeps the codes in order of arrival, so a test can check both that the notice came and which
    // code it carried.
    void showNewMacroBanner(std::int32_t code) override { banners.push_back(code); }
    std::vector<std::int32_t> banners;
};

class UnitDeathTest : public CombatTest
{
protected:
    void SetUp() override
    {
        // The board comes from the base set-up, so the host can be tied to it only afterwards. The
        // board then holds a plain pointer to lampHost, which is a member so that it lasts as long
        // as the test body.
        CombatTest::SetUp();
        lampHost.board = board;
        board->battleScene = &lampHost;
    }

    // The unit falls with nobody to credit.
    void fell(Unit* unit)
    {
        // Damage equal to the remaining health fells the unit without running its death; the test
        // calls toDieProcess itself. The attacker is cleared last, so the death finds no killer
        // and makes no lamp roll.
        unit->takeDamage(unit->hp);
        unit->lastAttacker = nullptr;
    }

    LampHost lampHost;
};

// The gain is 8 times the ratio: 3 gives 24, and the double-ether special makes it 48. It goes to
// the side opposite the fallen unit, and an ether ball is shown only when the player gains.
TEST_F(UnitDeathTest, AFallGivesTheOtherSideEightEtherAGrade)
{
    struct Row
    {
        const char* what;
        std::int32_t side;
        std::int32_t special;
        std::int32_t playerGain;
        std::int32_t enemyGain;
    };
    const Row rows[] = {
        {"enemy of grade 3", kSideEnemy, 0, 24, 0},
        {"enemy with double kill ether", kSideEnemy, kSpecialDoubleKillEther, 48, 0},
        {"player unit", kSidePlayer, 0, 0, 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Unit* unit = scout;
        makePlain(unit);
        // One unit serves all rows, so the marks of the previous death must be undone. With
        // deathProcessed still set, the next toDieProcess would pay nothing.
        unit->alive = true;
        unit->battle.deathProcessed = false;
        unit->side = row.side;
        unit->ratio = 3;
        unit->specialSkill = row.special;
        board->playerEther = board->enemyEther = 0;
        lampHost.etherBalls = 0;
        fell(unit);
        // The fallen enemy's pack roll misses.
        if (row.side == kSideEnemy) board->random.script({1});
        board->toDieProcess(unit);
        EXPECT_EQ(board->playerEther, row.playerGain);
        EXPECT_EQ(board->enemyEther, row.enemyGain);
        EXPECT_EQ(lampHost.etherBalls, row.playerGain > 0 ? 1 : 0);
        // Once per death.
        board->toDieProcess(unit);
        // deathProcessed stops the second call, so the total stays at one reward.
        EXPECT_EQ(board->playerEther, row.playerGain);
    }
}

TEST_F(UnitDeathTest, APlayerClassKillerIsCreditedAndRollsForALamp)
{
    goblin->takeDamage(goblin->hp);
    goblin->lastAttacker = soldier;
    draws.clear();
    // Both rolls miss, since 0 is the answer that hits. The order matters: the first answer goes
    // to the lamp, the second to the pack.
    board->random.script({5, 1});
    board->toDieProcess(goblin);
    EXPECT_EQ(soldier->battle.contribution, 10);
    EXPECT_EQ(soldier->killCount, 1);
    EXPECT_EQ(draws, (std::vector<std::string>{"0..100", "0..30"})) << "lamp, then the pack";
    EXPECT_EQ(sounds().front(), "sound/se_mobDie1_1.wav");

    // An enemy's kill is not credited and rolls no lamp.
    soldier->takeDamage(soldier->hp);
    soldier->lastAttacker = goblin;
    draws.clear();
    board->toDieProcess(soldier);
    EXPECT_EQ(goblin->battle.contribution, 0);
    // A fallen player unit rolls for no pack either, so the whole death makes no draw.
    EXPECT_TRUE(draws.empty());
}

TEST_F(UnitDeathTest, ASummonsKillCreditsItsSummoner)
{
    scout->owner = soldier;
    goblin->hp = 1;
    // With 1 health left any damage kills. hitUnit runs the death itself, so the credit is there
    // as soon as it returns, and it goes to the owner instead of the scout.
    board->hitUnit(scout, goblin, 100, 2001);
    EXPECT_FALSE(goblin->alive);
    EXPECT_EQ(soldier->killCount, 1);
    EXPECT_EQ(scout->killCount, 0);
}

TEST_F(UnitDeathTest, ItemPacksDropByChanceUpToThirtyABattle)
{
    struct Row
    {
        const char* what;
        bool lucky;
        bool bonus;
        bool arena;
        std::int32_t collected;
        std::int32_t startItems;
        double roll;
        std::vector<std::string> draws;
        bool dropped;
    };
    // The draw bounds are inclusive, so "0..30" has 31 answers and one of them, 0, drops a pack.
    // The lucky stage row sets the bonus too and still draws "0..4", so the stage outranks the
    // finder. In the full inventory row 249 items at the start and 1 pack collected make 250.
    const Row rows[] = {
        {"one in 31", false, false, false, 0, 0, 0, {"0..30"}, true},
        {"one in 31, missed", false, false, false, 0, 0, 1, {"0..30"}, false},
        {"lucky finder: one in 21", false, true, false, 0, 0, 0, {"0..20"}, true},
        {"lucky stage: one in 5", true, true, false, 0, 0, 0, {"0..4"}, true},
        {"arena", false, false, true, 0, 0, 0, {}, false},
        {"thirtieth pack already", false, false, false, 30, 0, 0, {}, false},
        {"twenty-ninth pack", false, false, false, 29, 0, 0, {"0..30"}, true},
        {"inventory full", false, false, false, 1, 249, 0, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        board->clearItemPackList();
        board->luckyBattle = row.lucky;
        game()->isArenaBattle = row.arena;
        game()->itemPackCount = row.collected;
        board->startItemCount = row.startItems;
        // Scripted answers queue up. One given to a row that makes no draw would be left over and
        // answer the next row's roll.
        if (!row.draws.empty()) board->random.script({row.roll});
        draws.clear();
        board->dropItemPack(goblin->getPosition(), row.bonus);
        // An empty list shows that the arena, the pack limit and the full inventory are checked
        // before any roll is made.
        EXPECT_EQ(draws, row.draws);
        EXPECT_EQ(board->itemPacks.size(), row.dropped ? 1u : 0u);
    }
    game()->isArenaBattle = false;
}

TEST_F(UnitDeathTest, CollectedPacksBurstAndLeave)
{
    board->random.script({0, 0});
    board->dropItemPack(goblin->getPosition(), false);
    board->dropItemPack(soldier->getPosition(), false);
    ASSERT_EQ(board->itemPacks.size(), 2u);
    ember::Sprite* pack = board->itemPacks.at(0);
    // The test still reads the sprite after the board has dropped it, so it needs a reference of
    // its own; the release below gives it back.
    pack->retain();
    board->liveParticleCount = 9;
    board->clearItemPackList();
    EXPECT_TRUE(board->itemPacks.empty());
    // Two packs add two bursts to the 9 already counted. The list is emptied at once, while the
    // sprites and their particles take some frames to go, hence the 20 steps before the count is 9
    // again.
    EXPECT_EQ(board->liveParticleCount, 11) << "every pack bursts, whatever the budget";
    stepper->step(20);
    EXPECT_EQ(pack->getParent(), nullptr);
    EXPECT_EQ(board->liveParticleCount, 9);
    pack->release();

    board->clearItemPackList();
    EXPECT_EQ(board->liveParticleCount, 9) << "no packs, no particles";
}

TEST_F(UnitDeathTest, ALampGrantsACodeNotOwnedAndKeepsTheListAscending)
{
    game()->conditionCodes = {1101, 1500, 1900};
    user->ownedMacroCodes = {0, 1101, 1102};
    struct Row
    {
        const char* what;
        std::vector<double> script;
        std::int32_t code;
        std::vector<std::int32_t> owned;
        std::vector<std::string> draws;
    };
    // The second draw is an index into conditionCodes: 0 is 1101, which is owned and grants
    // nothing, and 1 is 1500, which is new. The owned list carries over from row to row, so the
    // order of the rows counts.
    const Row rows[] = {
        {"no lamp (100 in 101)", {1}, 0, {0, 1101, 1102}, {"0..100"}},
        {"a code owned already", {0, 0}, 0, {0, 1101, 1102}, {"0..100", "0..2"}},
        {"a new code", {0, 1}, 1500, {0, 1101, 1102, 1500}, {"0..100", "0..2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (double answer : row.script) board->random.script({answer});
        draws.clear();
        EXPECT_EQ(board->rollLampDrop(), row.code);
        EXPECT_EQ(user->ownedMacroCodes, row.owned);
        EXPECT_EQ(draws, row.draws);
    }

    // Shown over the killer, with the notice and the lamp's own sound.
    game()->conditionCodes = {1900};
    board->random.script({0});
    // Drops the earlier calls, so that the list of sounds holds the lamp's alone.
    services.calls.clear();
    board->showMacroCodeGain(soldier);
    EXPECT_EQ(lampHost.banners, std::vector<std::int32_t>{1900});
    EXPECT_EQ(user->ownedMacroCodes.back(), 1900);
    EXPECT_EQ(sounds(), std::vector<std::string>{"sound/se_lamp2.wav"});

    game()->conditionCodes.clear();
    board->random.script({0});
    draws.clear();
    // The lamp roll hits, but with no codes to choose from the second draw is not made and 0 comes
    // back.
    EXPECT_EQ(board->rollLampDrop(), 0);
    EXPECT_EQ(draws, std::vector<std::string>{"0..100"}) << "an empty list picks nothing";
}

TEST_F(UnitDeathTest, TheDeathPushLastsATenthOfASecondDividedByTheDivisor)
{
    struct Row
    {
        float divisor;
        int frames;
    };
    // At 60 frames a second: 6 frames at normal speed, 12 (0.2 s) at fast
    // speed and 3 (0.05 s) at slow speed.
    const Row rows[] = {{1.0f, 6}, {0.5f, 12}, {2.0f, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.divisor);
        game()->battleSpeed = row.divisor;
        makePlain(scout);
        scout->alive = true;
        scout->battle.deathProcessed = false;
        scout->sprite->setPosition(0.0f, 24.0f);
        // The grey of the previous corpse must go, or the wait below would end at once without
        // measuring the push.
        scout->sprite->setColor(ember::Color3B::WHITE);
        scout->facing = 0;
        fell(scout);
        board->toDieProcess(scout);
        EXPECT_EQ(scout->battle.motionState, kMotionDying);
        // The change to grey marks the end of the push, so counting frames up to it measures the
        // duration. One extra frame is allowed for the step on which the colour is set.
        const int frames = stepper->runUntil(
            [&] { return scout->sprite->getColor() == ember::Color3B(100, 100, 100); }, 60);
        EXPECT_GE(frames, row.frames);
        EXPECT_LE(frames, row.frames + 1);
        // The body sprite moves by (50, 25) from (0, 24). The divisor changes the time taken and
        // not the distance.
        EXPECT_TRUE(scout->sprite->getPosition().fuzzyEquals(ember::Vec2(50.0f, 49.0f), 0.01f));
        EXPECT_TRUE(scout->isValid()) << "a corpse stays on the board";
    }
}

TEST_F(UnitDeathTest, TheDeathStopsWhatTheUnitWasDoingAtOnce)
{
    // A second goblin, so that the wave goes on when this one falls.
    Unit* walker = Unit::create(51, kSideEnemy, board->nextUnitId++, goblin->getPosition(), 1, false);
    ASSERT_NE(walker, nullptr);
    board->addChild(walker);
    board->units.pushBack(walker);
    // Creating a unit does not put it in play: the test adds it to the scene and the unit list and
    // marks it valid by hand.
    walker->valid = true;
    walker->facing = 0;
    walker->sprite->setPosition(0.0f, 24.0f);
    // Felled mid-walk, with a flinch's return to idle still to come on its
    // body: the walk stops where it was, and the return never sends the
    // corpse through its death a second time.
    walker->runAction(ember::MoveBy::create(1.0f, ember::Vec2(300.0f, 0.0f)));
    walker->sprite->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.05f), ember::CallFunc::create([this, walker] { board->toIdleAction(walker); })));
    // One frame in, the walk is under way and the return, due after 0.05 s or 3 frames, is still
    // pending. The 30 frames stepped later go past both that moment and the 6-frame push.
    stepper->step(1);
    fell(walker);
    board->toDieProcess(walker);
    const ember::Vec2 fellAt = walker->getPosition();
    stepper->step(30);
    // Walking moves the unit and the push moves its body sprite, so the two are checked apart.
    EXPECT_EQ(walker->getPosition(), fellAt);
    EXPECT_TRUE(walker->sprite->getPosition().fuzzyEquals(ember::Vec2(50.0f, 49.0f), 0.01f)) << "pushed once";
    EXPECT_EQ(walker->sprite->getColor(), ember::Color3B(100, 100, 100));
    EXPECT_EQ(walker->battle.motionState, kMotionDying);
}

TEST_F(UnitDeathTest, SomeVanishAtTheirEndOthersLeaveACorpse)
{
    struct Row
    {
        const char* what;
        std::int32_t classId;
        bool timed;
        bool vanishes;
    };
    // The two rows of class 51 differ in the timed flag alone, which is enough to make a unit
    // vanish.
    const Row rows[] = {
        {"bomb", 60, false, true},       {"machine", kBattleMachineClass, false, true},
        {"timed unit", 51, true, true},  {"boss 93", 93, false, true},
        {"boss 94", 94, false, false},   {"goblin", 51, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Unit* unit = Unit::create(row.classId, kSideEnemy, board->nextUnitId++, goblin->getPosition(), 1, false);
        ASSERT_NE(unit, nullptr);
        board->addChild(unit);
        board->units.pushBack(unit);
        unit->valid = true;
        unit->battle.timed = row.timed;
        fell(unit);
        board->random.script({1});
        board->toDieProcess(unit);
        // Eight frames cover the 6-frame push and leave a little over for the removal that follows
        // it.
        stepper->step(8);
        EXPECT_EQ(board->deadUnits.contains(unit), row.vanishes);
        EXPECT_EQ(unit->isValid(), !row.vanishes);
    }
}

TEST_F(UnitDeathTest, RemovalForgetsTheUnitEverywhere)
{
    // The links run both ways: others point at the goblin as target, owner and last attacker, and
    // the goblin has an owner itself. Any of these left behind would still refer to a unit that is
    // off the board.
    scout->battle.target = goblin;
    scout->battle.actionPhase = kPhaseAct;
    soldier->owner = goblin;
    soldier->lastAttacker = goblin;
    goblin->owner = scout;
    board->attachBuff(goblin, kBuffAttackUp, 5);
    board->disposeUnit(goblin);
    EXPECT_EQ(scout->battle.target, nullptr);
    // The scout was acting on a target that is gone, so it must choose again instead of finishing
    // the action.
    EXPECT_EQ(scout->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(soldier->owner, nullptr);
    EXPECT_EQ(soldier->lastAttacker, nullptr);
    EXPECT_EQ(goblin->owner, nullptr);
    EXPECT_TRUE(runningBuffs(goblin).empty());
    EXPECT_EQ(goblin->sprite->getOpacity(), 0);
    EXPECT_FALSE(goblin->isValid());
    // A second removal finds nothing to do.
    board->disposeUnit(goblin);
    EXPECT_EQ(board->deadUnits.size(), 1u);
}

TEST_F(UnitDeathTest, RevivalFromACorpseWithLifeLeft)
{
    board->attachBuff(soldier, kBuffAttackUp, 5);
    fell(soldier);
    board->toDieProcess(soldier);
    stepper->step(8);
    EXPECT_TRUE(board->reviveUnit(soldier));
    EXPECT_TRUE(soldier->alive);
    EXPECT_EQ(soldier->hp, 333);
    // Cleared so that the revived unit can go through a death again, with its rewards.
    EXPECT_FALSE(soldier->battle.deathProcessed);
    EXPECT_TRUE(runningBuffs(soldier).empty());
    // Revival undoes the push of (50, 25) and the grey that the corpse was left with.
    EXPECT_EQ(soldier->sprite->getPosition(), ember::Vec2(0.0f, 24.0f));
    EXPECT_EQ(soldier->sprite->getColor(), ember::Color3B::WHITE);
    EXPECT_FALSE(board->reviveUnit(soldier)) << "alive already";

    fell(goblin);
    EXPECT_FALSE(board->reviveUnit(goblin)) << "class 51 stays dead";
    fell(scout);
    scout->lifeCounter = 0;
    EXPECT_FALSE(board->reviveUnit(scout)) << "no life left";
    // Life is given back first, so that the refusal can come only from the removal.
    scout->lifeCounter = 25;
    board->disposeUnit(scout);
    EXPECT_FALSE(board->reviveUnit(scout)) << "off the board";
}

} // namespace

// One seed, one battle: the state hash of a battle played twice in one
// process is the same, another seed gives another, and neither the art nor
// the sound switch changes it.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"

namespace {

using battletest::BattleTest;

class BattleDeterminismTest : public BattleTest
{
protected:
    // Both waves of the test stage with an ether generator on each side and
    // hit effects on the way; the hash at the end.
    std::uint64_t playStage(std::uint32_t seed, BoardArt::Mode art = BoardArt::Mode::StandIn)
    {
        game()->currentWave = 9;
        game()->battleTime = 0;
        game()->itemPackCount = 0;
        BattleBoard* board = openBoard(seed, art);
        livingOf(board, kSidePlayer).front()->specialSkill = kSpecialEtherGeneration;
        livingOf(board, kSideEnemy).front()->specialSkill = kSpecialEtherGeneration;
        startFight(board);
        for (int wave = 0; wave < 2; ++wave) {
            for (int frame = 0; frame < 240; ++frame) {
                if (frame % 40 == 0) board->showBoardEffect(20017, ember::Vec2(frame, 0), 3000, 1, 1, 1, 1);
                stepper->step();
            }
            killSide(board, kSideEnemy);
            stepper->step();
            stepper->runUntil([&] { return board->state == kBoardFighting || board->state == kBoardEnded; }, 2000);
        }
        EXPECT_EQ(board->state, kBoardEnded);
        EXPECT_GT(board->random.draws(), 20u);
        const std::uint64_t hash = stepper->hash();
        stepper.reset();
        return hash;
    }

    // The first wave fought with the combat rules: the sides trade hits
    // every 20 frames, both poisoned and the soldier regenerating,
    // until the goblin falls and the next wave stands; the hash at the end.
    std::uint64_t playFight(std::uint32_t seed, BoardArt::Mode art = BoardArt::Mode::StandIn)
    {
        game()->currentWave = 9;
        game()->battleTime = 0;
        game()->itemPackCount = 0;
        BattleBoard* board = openBoard(seed, art);
        Unit* soldier = livingOf(board, kSidePlayer).front();
        Unit* goblin = livingOf(board, kSideEnemy).front();
        soldier->specialSkill = kSpecialRegeneration;
        board->attachBuff(goblin, 1, 20);
        board->attachBuff(soldier, 1, 20);
        board->addBulletStack(soldier);
        startFight(board);
        for (int frame = 0; frame < 2000 && goblin->alive; ++frame) {
            if (frame % 20 == 0) {
                board->hitUnit(soldier, goblin, 40, 2001);
                board->hitUnit(goblin, soldier, 20, 2001);
            }
            stepper->step();
        }
        EXPECT_FALSE(goblin->alive);
        stepper->runUntil([&] { return board->state == kBoardFighting && !board->units.contains(goblin); }, 2000);
        EXPECT_GT(board->random.draws(), 100u);
        const std::uint64_t hash = stepper->hash();
        stepper.reset();
        return hash;
    }
};

TEST_F(BattleDeterminismTest, SameSeedSameHashOtherSeedOtherHash)
{
    const std::uint64_t first = playStage(1234);
    EXPECT_EQ(playStage(1234), first);
    EXPECT_NE(playStage(1235), first);
}

TEST_F(BattleDeterminismTest, ArtAndSoundSwitchLeaveTheBattleAlone)
{
    const std::uint64_t standIn = playStage(99);
    EXPECT_EQ(playStage(99, BoardArt::Mode::Full), standIn);
    game()->seOn = false;
    EXPECT_EQ(playStage(99), standIn);
}

} // namespace

namespace {

TEST_F(BattleDeterminismTest, AFightWithTheCombatRulesReplaysAlike)
{
    const std::uint64_t first = playFight(4321);
    EXPECT_EQ(playFight(4321), first);
    EXPECT_NE(playFight(4322), first);
    EXPECT_EQ(playFight(4321, BoardArt::Mode::Full), first);
    game()->seOn = false;
    EXPECT_EQ(playFight(4321), first);
}

} // namespace

// The stepper opens the battle its caller names: the map shift between
// waves stores the battle in progress in the save slot, and a second
// battle in the same process must not quietly continue it.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"

namespace {

using battletest::BattleTest;

class BattleStepperTest : public BattleTest
{
protected:
    // Fights the fixture's wave 9 (by killing it) through the map shift,
    // which stores the battle; the stepper is gone afterwards.
    void storeABattleInProgress()
    {
        BattleScene* screen = openScreen();
        ASSERT_NE(screen, nullptr);
        BattleBoard* board = screen->board;
        stepper->runUntil([&] { return board->state == kBoardFighting; }, 1000);
        killSide(board, kSideEnemy);
        stepper->runUntil([&] { return game()->currentWave == 10 && board->state == kBoardFighting; }, 2000);
        ASSERT_EQ(board->state, kBoardFighting);
        stepper.reset();
        ASSERT_TRUE(user->hasBattleProgress());
        ASSERT_EQ(user->tempData->wave, 10);
    }
};

TEST_F(BattleStepperTest, ANewBattleRefusesTheBattleInProgressOfTheSlot)
{
    storeABattleInProgress();
    game()->currentWave = 9;
    stepper = std::make_unique<BattleStepper>(7);
    EXPECT_EQ(stepper->openBattle(BattleStart::New), nullptr);
    EXPECT_EQ(stepper->board(), nullptr);
    EXPECT_EQ(stepper->hash(), 0u);

    // Cleared, the slot opens a new battle from the wave GameData names.
    user->clearTempData();
    BattleScene* screen = openScreen(7, BoardArt::Mode::StandIn, BattleStart::New);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->board->totalWaves, 10);
    EXPECT_EQ(livingOf(screen->board, kSideEnemy).size(), 1u) << "wave 9's goblin";
}

TEST_F(BattleStepperTest, AContinuedBattleOpensOnlyOverABattleInProgress)
{
    stepper = std::make_unique<BattleStepper>(7);
    EXPECT_EQ(stepper->openBattle(BattleStart::Continued), nullptr);

    storeABattleInProgress();
    // The battle goes on where it was stored: with the stored ether.
    user->tempData->boardEtherA = 321;
    BattleScene* screen = openScreen(7, BoardArt::Mode::StandIn, BattleStart::Continued);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->board->playerEther, 321);
    EXPECT_EQ(livingOf(screen->board, kSideEnemy).size(), 2u) << "wave 10's goblins";
}

} // namespace

// The whole program around one battle: the content pack's first stage from
// a new save slot, on a fixed seed, through the loading screen, the battle
// screen drawn frame by frame and the battle's end, and a tap from there to
// the result screen. No recorded state: the content changes.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/shell/ShellTestSupport.h"

namespace {

using shelltest::ShellTest;

constexpr double kSmokeFrame = 1.0 / 30.0;
// Twenty minutes of battle at the fast speed is far more than the stage
// takes, won or lost.
constexpr int kMostFrames = 20 * 60 * 30;

class FirstStageSmokeTest : public ShellTest
{
protected:
    static std::size_t livingOn(const BattleBoard* board, std::int32_t side)
    {
        std::size_t count = 0;
        for (const Unit* unit : board->units)
            count += unit->isValid() && unit->alive && unit->side == side ? 1 : 0;
        return count;
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        useContentPack();
        if (HasFatalFailure()) return;
        GameRandom::shared().seed(20261214);
    }
};

TEST_F(FirstStageSmokeTest, TheFirstStageLoadsIsFoughtToItsEndAndLeavesForTheResult)
{
    // A new slot past the tutorial, which places the starting party.
    UserData* slot = UserData::getInstance();
    slot->completeTutorial();
    ASSERT_FALSE(slot->formations[0].empty());
    game()->gameState = kGameStateBattle;
    game()->currentMapIndex = 1;
    game()->currentStage = 1;
    game()->currentWave = 1;
    game()->isArenaBattle = false;
    game()->setBattleSpeed(0.5f);

    start(ScreenId::Loading);
    BattleScene* screen = nullptr;
    // The loading screen waits for the battle's pictures, which the loader
    // thread decodes at its own pace: the bound only stops a hang.
    for (int frame = 0; frame < 20000 && !screen; ++frame) {
        this->frame(kSmokeFrame);
        screen = runningLayer<BattleScene>();
    }
    ASSERT_NE(screen, nullptr) << "running: " << runningName();
    ASSERT_NE(screen->board, nullptr);
    BattleBoard* board = screen->board;
    // The party and the first wave stand on the board.
    EXPECT_FALSE(livingOn(board, kSidePlayer) == 0);
    EXPECT_FALSE(livingOn(board, kSideEnemy) == 0);

    int frames = 0;
    while (frames < kMostFrames && !screen->canLeave) {
        this->frame(kSmokeFrame);
        ++frames;
        ASSERT_EQ(runningLayer<BattleScene>(), screen) << "left the battle after " << frames << " frames";
    }
    ASSERT_TRUE(screen->canLeave) << "no end after " << frames << " frames, board state " << board->state;
    EXPECT_EQ(board->state, kBoardEnded);

    tap();
    runFor(2.0, kSmokeFrame);
    EXPECT_EQ(runningName(), screenSceneName(ScreenId::Result));
}

} // namespace

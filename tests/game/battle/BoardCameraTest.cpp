// The camera's pan to the next map piece, the drag and the glide after it.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"

namespace {

using battletest::BattleTest;

class BoardCameraTest : public BattleTest
{
};

TEST_F(BoardCameraTest, PanStepsTowardTheGoalAndLandsOnIt)
{
    BattleBoard* board = openBoard();
    board->cameraPosition = ember::Vec2(0, 0);
    board->cameraTarget = ember::Vec2(100, 50);
    board->cameraMoving = true;
    // The goal puts the target at the screen's point of interest.
    const ember::Vec2 goal(board->visibleSize.width * 0.5f - 400.0f, board->visibleSize.height * 0.5f - 150.0f);

    board->updateCamera(1.0f / 60);
    EXPECT_EQ(board->getPosition(), ember::Vec2(goal.x < 0 ? -12.0f : 12.0f, goal.y < 0 ? -12.0f : 12.0f));
    int frames = 1;
    while (board->cameraMoving && frames < 1000) {
        const float before = board->cameraPosition.distance(goal);
        board->updateCamera(1.0f / 60);
        EXPECT_TRUE(!board->cameraMoving || board->cameraPosition.distance(goal) < before);
        ++frames;
    }
    EXPECT_FALSE(board->cameraMoving);
    EXPECT_EQ(board->getPosition(), goal);
    EXPECT_EQ(board->cameraPosition, goal);
}

TEST_F(BoardCameraTest, DragOnlyWhileFightingThenGlideToRest)
{
    BattleBoard* board = openBoard();
    board->setContentSize(ember::Size(960, 640));
    board->setPosition(ember::Vec2::ZERO);
    for (std::int32_t state : {kBoardSetUp, kBoardPanning, kBoardEnded}) {
        board->state = state;
        EXPECT_FALSE(board->beginDrag(ember::Vec2(10, 10)));
        EXPECT_FALSE(board->dragBoard(ember::Vec2(30, 0)));
        EXPECT_FALSE(board->endDrag(ember::Vec2(40, 10)));
        EXPECT_EQ(board->getPosition(), ember::Vec2::ZERO);
        EXPECT_EQ(board->glideMode, 0);
    }

    board->state = kBoardFighting;
    EXPECT_TRUE(board->beginDrag(ember::Vec2(10, 10)));
    // At rest the whole movement applies; past the edge it is damped.
    EXPECT_TRUE(board->dragBoard(ember::Vec2(-30, 0)));
    EXPECT_EQ(board->getPosition(), ember::Vec2(-30, 0));
    board->setPosition(ember::Vec2(480, 0));
    board->dragBoard(ember::Vec2(20, 0));
    EXPECT_FLOAT_EQ(board->getPosition().x, 490.0f);
    EXPECT_EQ(board->glideVelocity, ember::Vec2(-20, 0));
    EXPECT_EQ(board->cameraPosition, board->getPosition());

    // Beyond the right edge the glide springs back and comes to rest.
    EXPECT_TRUE(board->endDrag(ember::Vec2(40, 10)));
    EXPECT_EQ(board->glideMode, 2);
    for (int frame = 0; frame < 600 && board->glideMode == 2; ++frame) board->updateCamera(1.0f / 60);
    EXPECT_EQ(board->glideMode, 0);
    // It stops once a step is 0.1 or less: within 0.1 / (5 dt) of the edge.
    EXPECT_NEAR(board->getPosition().x, 0.0f, 1.2f);
    EXPECT_EQ(board->cameraPosition, board->getPosition());
}

} // namespace

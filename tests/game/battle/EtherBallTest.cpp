// Ether balls flying from the board to the ether bar, their bursts, and
// the notice of a newly found macro code, on the battle screen stepped
// headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "BattleTestSupport.h"
#include "ember/2d/menu/Menu.h"
#include "game/model/GameRandom.h"
#include "game/ui/BattleText.h"

namespace {

using battletest::BattleTest;

class EtherBallTest : public BattleTest
{
protected:
    // The screen's children that `action` added.
    static std::vector<ember::Node*> added(BattleScene* screen, const std::function<void()>& action)
    {
        const std::vector<ember::Node*> before(screen->getChildren().begin(), screen->getChildren().end());
        action();
        std::vector<ember::Node*> found;
        for (ember::Node* child : screen->getChildren()) {
            if (std::find(before.begin(), before.end(), child) == before.end()) found.push_back(child);
        }
        return found;
    }

    static bool onScreen(const BattleScene* screen, const ember::Node* node)
    {
        const auto& children = screen->getChildren();
        return std::find(children.begin(), children.end(), node) != children.end();
    }

    // The draws one ball makes, replayed from a copy of the source.
    struct Flight
    {
        int dx;
        int dy;
        float seconds;
        float scale;
    };
    static Flight nextFlight()
    {
        GameRandom replay = GameRandom::shared();
        Flight flight{};
        flight.dx = replay.intInRange(220, 440);
        flight.dy = replay.intInRange(190, 380);
        flight.seconds = static_cast<float>(0.3 + 0.3 * replay.real());
        flight.scale = static_cast<float>(0.4 + 0.4 * replay.real());
        return flight;
    }
};

TEST_F(EtherBallTest, ABallStartsAtTheBoardPointAsTheScreenShowsIt)
{
    // The board's fixed offset is (300, 860) with no window, its home point
    // (-300, -100) and its camera point (-300, -200).
    struct Case
    {
        float scale;
        ember::Vec2 boardPoint;
        ember::Vec2 start;
    };
    const Case cases[] = {
        {1.0f, {500, 300}, {200, 100}},
        {1.0f, {0, 0}, {-300, -200}},
        {2.0f, {500, 300}, {300, -230}},
        {0.5f, {500, 300}, {-450, 460}},
    };
    BattleScene* screen = openScreen();
    for (const Case& c : cases) {
        screen->board->setScale(c.scale);
        const auto balls = added(screen, [&] { screen->drawEtherBall(c.boardPoint); });
        ASSERT_EQ(balls.size(), 1u);
        EXPECT_EQ(balls[0]->getPosition(), c.start) << "scale " << c.scale;
        EXPECT_EQ(balls[0]->getLocalZOrder(), 100);
        EXPECT_FLOAT_EQ(balls[0]->getScale(), 0.1f);
    }
}

TEST_F(EtherBallTest, ABallFliesItsCurveInFixedTimeAndBurstsAtTheBar)
{
    struct Case
    {
        float divisor;
        float startX;
        bool mirrored;
    };
    const Case cases[] = {{1.0f, 500, false}, {0.5f, 500, false}, {2.0f, 500, false}, {1.0f, 0, true},
                          {1.0f, 39, true},   {1.0f, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "divisor " << c.divisor << ", start x " << c.startX);
        game()->battleSpeed = c.divisor;
        BattleScene* screen = openScreen();
        BattleBoard* board = screen->board;
        const ember::Vec2 start(c.startX, 100);
        const ember::Vec2 end(40, -30);  // next to the ether bar (no window here)
        const Flight flight = nextFlight();
        const std::uint32_t draws = board->random.draws();
        const auto balls = added(screen, [&] { screen->drawEtherBall(start - board->cameraPosition); });
        ASSERT_EQ(balls.size(), 1u);
        ember::Node* ball = balls[0];
        EXPECT_EQ(ball->getPosition(), start);
        EXPECT_EQ(board->random.draws(), draws + 4);

        // Along the curve: the second control point lies (dx, dy) off the
        // start, dx turned leftward when the start is left of the bar.
        const float dx = c.mirrored ? -flight.dx : flight.dx;
        const int midFrame = static_cast<int>(flight.seconds * 30.0f);
        stepper->step(midFrame);
        // An action's first frame counts no time.
        const float t = static_cast<float>(midFrame - 1) / 60.0f / flight.seconds;
        const float bulge = 3.0f * t * t * (1.0f - t);
        const ember::Vec2 expected = start + ember::Vec2(dx, static_cast<float>(flight.dy)) * bulge + (end - start) * (t * t * t);
        EXPECT_NEAR(ball->getPosition().x, expected.x, 0.5f);
        EXPECT_NEAR(ball->getPosition().y, expected.y, 0.5f);
        EXPECT_EQ(ball->getPosition().x < c.startX, c.mirrored);
        // It grows in 0.2 s (13 frames) to its drawn size.
        const auto checkSize = [&] { EXPECT_NEAR(ball->getScale(), flight.scale, 1e-5f); };
        if (midFrame >= 13) checkSize();

        // The same flight time at every speed; then the burst at the bar.
        services.calls.clear();
        int frames = midFrame;
        std::vector<ember::Node*> bursts;
        while (onScreen(screen, ball) && frames < 60) {
            bursts = added(screen, [&] { stepper->step(); });
            ++frames;
            if (frames == 13) checkSize();
        }
        EXPECT_NEAR(frames - 1, flight.seconds * 60.0f, 1.0f);
        ASSERT_EQ(bursts.size(), 1u);
        ember::Node* burst = bursts[0];
        EXPECT_EQ(burst->getPosition(), end);
        EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_ether.wav"}));

        // The burst plays 16 frames of 0.04 s times the divisor.
        int burstFrames = 0;
        while (onScreen(screen, burst) && burstFrames < 200) {
            stepper->step();
            ++burstFrames;
        }
        EXPECT_NEAR(burstFrames, 16 * 0.04f * c.divisor * 60.0f, 1.5f);
        stepper.reset();
    }
}

TEST_F(EtherBallTest, FiveBallsOfTheEtherPotionSpreadFromOnePoint)
{
    user->quickSlotItem = {5004, 0, 0, 0};
    user->quickSlotCount = {1, 0, 0, 0};
    BattleScene* screen = openScreen();
    runToFight(screen->board);
    const auto balls = added(screen, [&] {
        dynamic_cast<ember::MenuItem*>(screen->potionMenu->getChildByTag(1))->activate();
    });
    ASSERT_EQ(balls.size(), 5u);
    for (ember::Node* ball : balls) EXPECT_EQ(ball->getPosition(), balls[0]->getPosition());
    stepper->step(10);
    for (std::size_t i = 1; i < balls.size(); ++i) EXPECT_NE(balls[i]->getPosition(), balls[0]->getPosition());
}

TEST_F(EtherBallTest, NewMacroNoticeShowsTheCodesNameForAMoment)
{
    BattleScene* screen = openScreen();
    const auto shown = added(screen, [&] { screen->showNewMacroBanner(1108); });
    ASSERT_EQ(shown.size(), 1u);
    ember::Node* banner = shown[0];
    EXPECT_EQ(banner->getLocalZOrder(), 999);
    EXPECT_EQ(banner->getOpacity(), 0);
    ASSERT_EQ(banner->getChildrenCount(), 1u);
    ember::Node* name = banner->getChildren().at(0);
    EXPECT_EQ(labelText(name), "Ally in danger");
    EXPECT_EQ(name->getColor(), ember::Color3B(133, 225, 255));
    stepper->step(7);
    EXPECT_EQ(banner->getOpacity(), 255);
    EXPECT_EQ(name->getOpacity(), 255);
    // 0.1 s in, 1 s shown, 0.25 s out: 1.35 s, whatever the battle speed.
    stepper->step(71);
    EXPECT_TRUE(onScreen(screen, banner));
    stepper->step(5);
    EXPECT_FALSE(onScreen(screen, banner));
}

} // namespace

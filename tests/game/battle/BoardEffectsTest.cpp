// The sound budget, the numbered board effects and the particle budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BattleTestSupport.h"

namespace {

using battletest::BattleTest;

class BoardEffectsTest : public BattleTest
{
protected:
    int soundsPlayed() const
    {
        return static_cast<int>(std::count_if(services.calls.begin(), services.calls.end(),
                                              [](const std::string& call) { return call.rfind("effect ", 0) == 0; }));
    }
};

TEST_F(BoardEffectsTest, ThreeSoundsPer0Point2SecondsAndNoneWithEffectsOff)
{
    struct Case
    {
        bool effectsOn;
        int requests;
        int played;
    };
    const Case cases[] = {{true, 4, 3}, {true, 2, 2}, {false, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requests << " requests, effects " << (c.effectsOn ? "on" : "off"));
        game()->seOn = c.effectsOn;
        services.calls.clear();
        BattleBoard* board = openBoard();
        for (int i = 0; i < c.requests; ++i) board->playSound("sound/se_hitEffect1.wav");
        EXPECT_EQ(soundsPlayed(), c.played);
        // The budget is spent either way.
        EXPECT_EQ(board->soundCount, c.requests);
        stepper->step(13);
        EXPECT_EQ(board->soundCount, 0) << "the budget starts again after 0.2 s";
        board->playSound("sound/se_hitEffect1.wav");
        EXPECT_EQ(soundsPlayed(), c.played + (c.effectsOn ? 1 : 0));
        stepper.reset();
    }
}

TEST_F(BoardEffectsTest, EffectsLastTheirFramesTimesTheDivisorAndThenLeave)
{
    struct Case
    {
        std::int32_t effect;
        float divisor;
        int repeats;
        float seconds;
    };
    const Case cases[] = {
        {20002, 1.0f, 1, 0.64f}, {20002, 0.5f, 1, 0.32f}, {20002, 2.0f, 1, 1.28f},
        {20015, 1.0f, 1, 0.40f}, {20017, 1.0f, 1, 0.32f}, {20005, 1.0f, 2, 1.28f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " divisor " << c.divisor);
        game()->battleSpeed = c.divisor;
        BattleBoard* board = openBoard();
        const std::uint32_t draws = board->random.draws();
        board->showBoardEffect(c.effect, ember::Vec2(100, 200), 3000, 1.0f, 1.0f, 1.5f, c.repeats);
        // Only the hit effect draws (its turn).
        EXPECT_EQ(board->random.draws(), draws + (c.effect == 20017 ? 1u : 0u));
        ASSERT_EQ(board->effectSprites.size(), 1u);
        ember::Node* sprite = board->effectSprites.at(0);
        sprite->retain();
        EXPECT_EQ(sprite->getParent(), board);
        EXPECT_EQ(sprite->getLocalZOrder(), 3000);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.5f);
        const int frames = static_cast<int>(c.seconds * 60.0f);
        stepper->step(frames - 2);
        EXPECT_EQ(board->effectSprites.size(), 1u) << "still playing";
        stepper->step(4);
        EXPECT_TRUE(board->effectSprites.empty()) << "removed at the end";
        EXPECT_EQ(sprite->getParent(), nullptr);
        sprite->release();
        stepper.reset();
    }
}

TEST_F(BoardEffectsTest, UnknownEffectsShowNothingAndForeverEffectsStay)
{
    BattleBoard* board = openBoard();
    board->showBoardEffect(20000, ember::Vec2::ZERO, 1, 1, 1, 1, 1);
    board->showBoardEffect(20018, ember::Vec2::ZERO, 1, 1, 1, 1, 1);
    EXPECT_TRUE(board->effectSprites.empty());
    board->showBoardEffect(20013, ember::Vec2::ZERO, 1, 1, 1, 1, 0);
    stepper->step(300);
    EXPECT_EQ(board->effectSprites.size(), 1u);
    EXPECT_EQ(board->effectSprites.at(0)->getOpacity(), 180);
}

TEST_F(BoardEffectsTest, ACountedParticleGivesItsPlaceBackOnce)
{
    BattleBoard* board = openBoard();
    ember::Node* counted = board->startParticle("particle/poisonImpact.plist", ember::Vec2(10, 10), 5000, true);
    ember::Node* free = board->startParticle("particle/healingEffect.plist", ember::Vec2(10, 10), 5000, false);
    counted->retain();
    EXPECT_EQ(board->liveParticleCount, 1);
    EXPECT_EQ(board->particles.size(), 2u);

    board->removeParticle(free);
    EXPECT_EQ(board->liveParticleCount, 1) << "an uncounted particle takes no place back";
    board->removeParticle(counted);
    board->removeParticle(counted);
    EXPECT_EQ(board->liveParticleCount, 0);
    EXPECT_TRUE(board->particles.empty());
    // They leave the board a second later.
    EXPECT_EQ(counted->getParent(), board);
    stepper->step(62);
    EXPECT_EQ(counted->getParent(), nullptr);
    counted->release();
}

TEST_F(BoardEffectsTest, TheGroundKeepsTheNewest256BloodMarksAndTheyAllFadeAway)
{
    BattleBoard* board = openBoard();
    const size_t effectsBefore = board->effectSprites.size();
    std::vector<ember::Node*> shown;
    for (int i = 0; i < 300; ++i) {
        board->showBloodMark(ember::Vec2(100.0f + i, 200.0f));
        shown.push_back(board->bloodMarks.back());
        shown.back()->retain();
    }
    EXPECT_EQ(board->bloodMarks.size(), 256u);
    EXPECT_EQ(board->effectSprites.size(), effectsBefore + 256);
    for (int i = 0; i < 300; ++i) {
        const bool kept = i >= 300 - 256;
        EXPECT_EQ(shown[i]->getParent() == board, kept) << "mark " << i;
        EXPECT_EQ(board->effectSprites.contains(shown[i]), kept) << "mark " << i;
    }
    // 10 s, then a 2.5 s fade, and they leave.
    stepper->step(60 * 13);
    for (ember::Node* mark : shown) {
        EXPECT_EQ(mark->getParent(), nullptr);
        EXPECT_FALSE(board->bloodMarks.contains(mark));
        EXPECT_FALSE(board->effectSprites.contains(mark));
        mark->release();
    }
}

} // namespace

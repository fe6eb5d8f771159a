// The gate's ways out leave the next screen listening: its own listeners,
// registered as it builds, outlive the gate's leaving. A way out whose
// screen cannot be built keeps the gate, listening, with the game state it
// had.
#include <gtest/gtest.h>

#include "GateTestSupport.h"
#include "game/ListeningScreen.h"

namespace {

using gatetest::GateTest;
using ember::Vec2;

class GateLeaveTest : public GateTest
{
};

TEST_F(GateLeaveTest, TheScreenLeftForTakesTouches)
{
    const std::pair<const char*, ScreenId> cases[] = {
        {"gate.formation", ScreenId::Formation},
        {"gate.world", ScreenId::WorldMap},
        {"gate.enter", ScreenId::Loading},
    };
    for (const auto& [button, next] : cases) {
        const auto touches = gametest::registerListeningScreen(next);
        openGate();
        ASSERT_TRUE(tapButton(button));
        EXPECT_EQ(nextSceneName(), screenSceneName(next)) << button;
        settle();
        tapAt(Vec2(480, 320));
        EXPECT_EQ(*touches, 1) << button;
    }
}

TEST_F(GateLeaveTest, AScreenThatCannotBeBuiltKeepsTheGateListeningAndItsGameState)
{
    registerScreen(ScreenId::Loading, []() -> ember::Scene* { return nullptr; });
    game()->gameState = kGameStateWorldMap;
    openGate();
    ASSERT_TRUE(tapButton("gate.enter"));
    EXPECT_EQ(nextSceneName(), "");
    EXPECT_EQ(game()->gameState, kGameStateWorldMap);
    settle();
    EXPECT_EQ(findGate(), gate);
    // The hub's back key still leaves.
    pressBack();
    EXPECT_EQ(nextSceneName(), screenSceneName(ScreenId::WorldMap));
}

} // namespace

// Drawn by a software rasteriser, the battle thins its costliest effects:
// every other hit spark hidden, target lines shown for half their life,
// particles emitting half as many. Only when the GL renderer is a software
// one, with the full art; the fight itself runs alike either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/renderer/Configuration.h"

namespace {

using battletest::BattleTest;

class SoftwareRendererEffectsTest : public BattleTest
{
protected:
    void TearDown() override
    {
        if (glAvailable) ember::Configuration::getInstance()->gatherGPUInfo();
        BattleTest::TearDown();
    }

    // A board whose GL renderer is said to be `renderer`.
    BattleBoard* boardDrawnBy(const std::string& renderer, BoardArt::Mode art = BoardArt::Mode::Full)
    {
        ember::Configuration::getInstance()->setValue("gl.renderer", ember::Value(renderer));
        return openBoard(7, art);
    }
};

TEST_F(SoftwareRendererEffectsTest, SoftwareRenderersAreToldFromGPUs)
{
    const struct
    {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mali-G78", false},
        {"Adreno (TM) 650", false},
        {"Apple A14 GPU", false},
        {"", false},
    };
    ember::Configuration* configuration = ember::Configuration::getInstance();
    for (const auto& c : cases) {
        configuration->setValue("gl.renderer", ember::Value(c.renderer));
        EXPECT_EQ(configuration->isSoftwareRenderer(), c.software) << c.renderer;
    }
}

TEST_F(SoftwareRendererEffectsTest, OnlyASoftwareRendererThinsTheEffects)
{
    const struct
    {
        const char* renderer;
        BoardArt::Mode art;
        bool thinned;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", BoardArt::Mode::Full, true},
        {"Mali-G78", BoardArt::Mode::Full, false},
        // Nothing is drawn: nothing to thin.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", BoardArt::Mode::StandIn, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        BattleBoard* board = boardDrawnBy(c.renderer, c.art);
        EXPECT_EQ(board->lightEffects, c.thinned);
        std::vector<bool> shown;
        for (int i = 0; i < 4; ++i) {
            board->showHitSpark(ember::Vec2(100.0f * i, 0), 3000);
            shown.push_back(board->effectSprites.back()->isVisible());
        }
        const std::vector<bool> expected = c.thinned ? std::vector<bool>{true, false, true, false}
                                                     : std::vector<bool>{true, true, true, true};
        EXPECT_EQ(shown, expected);
        stepper.reset();
    }
}

// The draws, the nodes and their timing stay as they were: a thinned battle
// is the same fight.
TEST_F(SoftwareRendererEffectsTest, AThinnedBattleFightsAlike)
{
    auto fight = [&](const char* renderer) {
        // What a fight leaves in the game's state, set as at its start.
        game()->currentWave = 9;
        game()->battleTime = 0;
        game()->itemPackCount = 0;
        BattleBoard* board = boardDrawnBy(renderer);
        startFight(board);
        for (int frame = 0; frame < 600; ++frame) {
            if (frame % 30 == 0) board->showHitSpark(ember::Vec2(frame, 0), 3000);
            stepper->step();
        }
        const std::uint64_t hash = stepper->hash();
        const std::uint32_t draws = board->random.draws();
        stepper.reset();
        return std::make_pair(hash, draws);
    };
    EXPECT_EQ(fight("llvmpipe (LLVM 15.0.6, 256 bits)"), fight("Mali-G78"));
}

} // namespace

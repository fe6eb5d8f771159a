// The battle shows every effect it makes, whatever GL renderer draws it: a
// software rasteriser (llvmpipe on a machine without a GPU) gets every hit
// spark, number, target line, bubble, crack, smoke, flame, particle and
// ether burst a GPU gets, for their whole lives. Only the optional
// particles' budget of live ones holds back what is made.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BattleTestSupport.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/Sprite.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Configuration.h"

namespace {

using battletest::BattleTest;

constexpr const char* kSoftware = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kGPU = "Mali-G78";
constexpr const char* kRenderers[] = {kSoftware, kGPU};
constexpr std::int32_t kEarthquake = 2169;

// Showing: on the board, visible, opaque at least in part, and still
// playing.
bool showing(const ember::Node* node)
{
    return node && node->getParent() && node->isVisible() && node->getNumberOfRunningActions() > 0;
}

class EffectsOnEveryRendererTest : public BattleTest
{
protected:
    void TearDown() override
    {
        if (glAvailable) ember::Configuration::getInstance()->gatherGPUInfo();
        BattleTest::TearDown();
    }

    // A board whose GL renderer is said to be `renderer`.
    BattleBoard* boardDrawnBy(const std::string& renderer)
    {
        ember::Configuration::getInstance()->setValue("gl.renderer", ember::Value(renderer));
        return openBoard(7, BoardArt::Mode::Full);
    }
};

// The other tests' software case is one the engine takes for software.
TEST_F(EffectsOnEveryRendererTest, SoftwareRenderersAreToldFromGPUs)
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

// Sixty of each at once, on either renderer: every one shows.
TEST_F(EffectsOnEveryRendererTest, ACrowdedMomentShowsEveryEffect)
{
    struct Kind
    {
        const char* name;
        std::function<ember::Node*(BattleBoard*, int)> show;
    };
    const Kind kinds[] = {
        {"hit sparks",
         [](BattleBoard* board, int i) {
             board->showHitSpark(ember::Vec2(10.0f * i, 0), 3000);
             return board->effectSprites.back();
         }},
        {"lightning bolts",
         [](BattleBoard* board, int i) {
             return board->showBoardEffect(20003, ember::Vec2(10.0f * i, 0), 3000, 1, 1, 10, 1);
         }},
        {"electric shocks",
         [](BattleBoard* board, int i) {
             return board->showBoardEffect(20004, ember::Vec2(10.0f * i, 0), 3000, 1, 1, 1, 1);
         }},
        {"smoke puffs",
         [](BattleBoard* board, int i) {
             return board->showBoardEffect(20002, ember::Vec2(10.0f * i, 0), 3000, 1, 1, 1, 1);
         }},
        {"earthquake smoke",
         [](BattleBoard* board, int) {
             board->drawEarthquake(board->units.at(0), kEarthquake);
             return board->particles.back();
         }},
        {"burning patches' flames",
         [](BattleBoard* board, int i) {
             board->state = kBoardFighting;
             board->addBurnPlace(ember::Vec2(100.0f * i, 0), 100, kSidePlayer, 1, 1);
             return board->groundObjects.back()->animation;
         }},
        {"damage numbers",
         [](BattleBoard* board, int i) {
             return board->showDamageNumber(10 + i, ember::Vec2(10.0f * i, 0), kSideEnemy);
         }},
        {"heals' numbers",
         [](BattleBoard* board, int i) {
             return board->showDamageNumber(-5 - i, ember::Vec2(10.0f * i, 0), kSidePlayer);
         }},
        {"target lines",
         [](BattleBoard* board, int) {
             Unit* unit = board->units.at(0);
             unit->battle.target = board->units.at(1);
             board->showTargetLine(unit);
             return board->effectSprites.back();
         }},
        {"bubbles",
         [](BattleBoard* board, int i) {
             ember::Node* bubble = ember::Sprite::create();
             ember::Node* label = ember::Node::create();
             bubble->addChild(label);
             board->addChild(bubble);
             board->popUpBubble(bubble, label, "Skill " + std::to_string(i), ember::Vec2(10.0f * i, 0));
             return bubble;
         }},
        {"cracks",
         [](BattleBoard* board, int) {
             board->drawEarthquake(board->units.at(0), kEarthquake);
             return board->effectSprites.back();
         }},
        {"blood marks",
         [](BattleBoard* board, int i) {
             board->showBloodMark(ember::Vec2(10.0f * i, 0));
             return board->bloodMarks.back();
         }},
    };
    for (const char* renderer : kRenderers) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(renderer) + ", " + kind.name);
            BattleBoard* board = boardDrawnBy(renderer);
            ASSERT_GE(board->units.size(), 3u);
            std::size_t shown = 0;
            for (int i = 0; i < 60; ++i) shown += showing(kind.show(board, i));
            EXPECT_EQ(shown, 60u);
            stepper.reset();
        }
    }
}

// Effects with a life of their own show, whole, to its end: a target line
// its sixteen frames of 0.04 s; an earthquake's crack its 0.25 s fade-in,
// 10 s and 1.25 s fade-out (fixed times).
TEST_F(EffectsOnEveryRendererTest, TimedEffectsShowTheirWholeLife)
{
    struct Kind
    {
        const char* name;
        std::function<ember::Node*(BattleBoard*)> show;
        int framesWhole; // still shown at full opacity after so many frames
        int framesGone; // and gone so many frames later
    };
    const Kind kinds[] = {
        {"target line",
         [](BattleBoard* board) {
             Unit* unit = board->units.at(0);
             unit->battle.target = board->units.at(1);
             board->showTargetLine(unit);
             return board->effectSprites.back();
         },
         36, 4},
        {"earthquake crack",
         [](BattleBoard* board) {
             board->drawEarthquake(board->units.at(0), kEarthquake);
             return board->effectSprites.back();
         },
         15 + 600 - 10, 10 + 75 + 10},
    };
    for (const char* renderer : kRenderers) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(renderer) + ", " + kind.name);
            BattleBoard* board = boardDrawnBy(renderer);
            ember::Node* node = kind.show(board);
            node->retain();
            stepper->step(kind.framesWhole);
            EXPECT_TRUE(showing(node));
            EXPECT_EQ(node->getOpacity(), 255);
            stepper->step(kind.framesGone);
            EXPECT_EQ(node->getParent(), nullptr);
            node->release();
            stepper.reset();
        }
    }
}

TEST_F(EffectsOnEveryRendererTest, EveryEtherBurstShows)
{
    for (const char* renderer : kRenderers) {
        SCOPED_TRACE(renderer);
        ember::Configuration::getInstance()->setValue("gl.renderer", ember::Value(renderer));
        BattleScene* screen = openScreen(7, BoardArt::Mode::Full);
        ASSERT_NE(screen, nullptr);
        std::size_t shown = 0;
        for (int i = 0; i < 20; ++i) {
            screen->drawEtherBomb(ember::Vec2(100, 600));
            shown += showing(screen->getChildren().back());
        }
        EXPECT_EQ(shown, 20u);
        stepper.reset();
    }
}

TEST_F(EffectsOnEveryRendererTest, ParticlesEmitTheirWholeCount)
{
    // The particle lists from the build's resource folder, the tables from ours.
    ember::FileUtils* files = ember::FileUtils::getInstance();
    files->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
    files->setSearchPaths({dir.path() + "/"});
    files->purgeCachedEntries();
    std::vector<int> counts;
    for (const char* renderer : kRenderers) {
        SCOPED_TRACE(renderer);
        BattleBoard* board = boardDrawnBy(renderer);
        auto* system = dynamic_cast<ember::ParticleSystem*>(
            board->startParticle("particle/smokeEffect.plist", ember::Vec2(10, 10), 5000, false));
        ASSERT_NE(system, nullptr);
        counts.push_back(system->getTotalParticles());
        stepper.reset();
    }
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GE(counts[0], 4);
    EXPECT_EQ(counts[0], counts[1]);
}

// What is drawn never reaches the rules: the same seed fights the same
// battle whatever draws it.
TEST_F(EffectsOnEveryRendererTest, ABattleFightsAlikeOnEveryRenderer)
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
    EXPECT_EQ(fight(kSoftware), fight(kGPU));
}

} // namespace

// Drawn by a software rasteriser, the battle thins its costliest effects:
// every other hit spark hidden, target lines shown for half their life,
// particles emitting a quarter as many, ground marks fewer and shorter
// lived, and a crowded moment showing at most so many sparks, target
// lines, numbers, bubbles and cracks. Only when the GL renderer is a
// software one, with the full art; the fight itself runs alike either way.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/Sprite.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Configuration.h"
#include "game/battle/board/ShownAtOnce.h"

namespace {

using battletest::BattleTest;

// The two names the crowding, lingering and particle tests switch between; the renderer is
// pretended through the "gl.renderer" value alone, so a test needs neither kind of hardware.
constexpr const char* kSoftware = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kGPU = "Mali-G78";
constexpr std::int32_t kEarthquake = 2169;

// Showing: visible and still playing (a bubble turned away stays faded out).
bool showing(const ember::Node* node)
{
    // A node whose actions have run out counts as gone even while it is still attached, so this
    // must be asked before the effect's time is up.
    return node->getParent() && node->isVisible() && node->getNumberOfRunningActions() > 0;
}

// The pretended renderer name lives in the shared Configuration, not in the fixture, so it
// outlasts a test unless it is put back.
class SoftwareRendererEffectsTest : public BattleTest
{
protected:
    void TearDown() override
    {
        // Gathers the GPU's values again over the pretended name, so that later tests in the same
        // process see the real renderer. This needs GL, hence the check.
        if (glAvailable) ember::Configuration::getInstance()->gatherGPUInfo();
        BattleTest::TearDown();
    }

    // A board whose GL renderer is said to be `renderer`.
    BattleBoard* boardDrawnBy(const std::string& renderer, BoardArt::Mode art = BoardArt::Mode::Full)
    {
        // The name has to be in place before the board is opened. The first argument of openBoard
        // stays the same, so boards differ by renderer and art mode alone.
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

// Thinning needs both a software renderer and the full art; the second and third cases each take
// one of the two away.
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
            // The newest spark is the last of effectSprites. A hidden spark must still be created
            // and appended: were it skipped, back() would return the visible one before it and the
            // second entry would read true.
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
    // Runs ten seconds of battle at 60 frames a second and returns its fingerprint. The sparks
    // added at frames 0, 30 up to 570 make twenty, so thinning has work to do whatever the fight
    // itself shows.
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
        // Both values are read before the stepper is let go, since the hash comes from it.
        const std::uint64_t hash = stepper->hash();
        const std::uint32_t draws = board->random.draws();
        stepper.reset();
        return std::make_pair(hash, draws);
    };
    // The hash compares where the two fights ended, the draw count how much chance they used. A
    // hidden effect that skipped a random draw would shift the draws after it and part the two
    // fights.
    EXPECT_EQ(fight("llvmpipe (LLVM 15.0.6, 256 bits)"), fight("Mali-G78"));
}

TEST(ShownAtOnceTest, APlaceComesBackOnceAnEffectLeavesHidesOrEnds)
{
    ember::Node* parent = ember::Node::create();
    std::vector<ember::Node*> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(ember::Node::create());
        parent->addChild(nodes.back());
        // Nothing steps time in this test, so the delay never runs out and the node keeps playing
        // until one of the ways below stops it.
        nodes.back()->runAction(ember::DelayTime::create(1.0f));
    }
    const std::function<void(ember::Node*)> ways[] = {
        [](ember::Node* node) { node->removeFromParent(); },
        [](ember::Node* node) { node->setVisible(false); },
        [](ember::Node* node) { node->stopAllActions(); },
    };
    // With two places, nodes 0 and 1 fill them and node 2 is refused. Once node 1 goes, node 2
    // gets in but node 3 does not, which shows that exactly one place came free.
    for (const auto& makeGo : ways) {
        ShownAtOnce shown(2);
        EXPECT_TRUE(shown.admit(nodes[0]));
        EXPECT_TRUE(shown.admit(nodes[1]));
        EXPECT_TRUE(shown.admit(nodes[0])) << "one admitted again holds its place";
        EXPECT_FALSE(shown.admit(nodes[2]));
        ember::Node* gone = nodes[1];
        // Leaving the parent may drop the last reference to the node, and it is still needed to
        // restore the row; the release at the end of the pass balances this.
        gone->retain();
        makeGo(gone);
        EXPECT_TRUE(shown.admit(nodes[2]));
        EXPECT_FALSE(shown.admit(nodes[3]));
        // As it was, for the next way.
        if (!gone->getParent()) parent->addChild(gone);
        gone->setVisible(true);
        // Asks for the running count rather than which way was used, because a node taken from its
        // parent may have lost its action as well.
        if (gone->getNumberOfRunningActions() == 0) gone->runAction(ember::DelayTime::create(1.0f));
        gone->release();
    }
}

// Sixty of each at once: a software renderer shows its most of each, a GPU
// every one; once they have gone, more show.
TEST_F(SoftwareRendererEffectsTest, ACrowdedMomentInSoftwareShowsAtMostSoManyOfEach)
{
    // One sort of effect: `most` is its limit in software, and `show` makes the i-th one and
    // returns its node, taken from the call itself or from the end of the list it was added to.
    struct Kind
    {
        const char* name;
        std::size_t most;
        std::function<ember::Node*(BattleBoard*, int)> show;
    };
    const Kind kinds[] = {
        {"hit sparks", kMostSparksShown,
         [](BattleBoard* board, int i) {
             board->showHitSpark(ember::Vec2(10.0f * i, 0), 3000);
             return board->effectSprites.back();
         }},
        {"lightning bolts", kMostBoltsShown,
         [](BattleBoard* board, int i) { return board->showBoardEffect(20003, ember::Vec2(10.0f * i, 0), 3000, 1, 1, 10, 1); }},
        {"smoke puffs", kMostSmokesShown,
         [](BattleBoard* board, int i) { return board->showBoardEffect(20002, ember::Vec2(10.0f * i, 0), 3000, 1, 1, 1, 1); }},
        {"earthquake smoke", kMostSmokesShown,
         [](BattleBoard* board, int) {
             // An earthquake leaves both a smoke particle and a crack sprite. This entry looks at
             // the newest particle; the "cracks" entry makes the same call and looks at the newest
             // sprite.
             board->drawEarthquake(board->units.at(0), kEarthquake);
             return board->particles.back();
         }},
        {"burning patches' flames", kMostFlamesShown,
         [](BattleBoard* board, int i) {
             // The board comes straight from openBoard without startFight, so the fighting state
             // is set by hand before the patch is laid.
             board->state = kBoardFighting;
             board->addBurnPlace(ember::Vec2(100.0f * i, 0), 100, kSidePlayer, 1, 1);
             return board->groundObjects.back()->animation;
         }},
        {"damage numbers", kMostDamageNumbersShown,
         [](BattleBoard* board, int i) { return board->showDamageNumber(10 + i, ember::Vec2(10.0f * i, 0), kSideEnemy); }},
        {"target lines", kMostTargetLinesShown,
         [](BattleBoard* board, int) {
             Unit* unit = board->units.at(0);
             // showTargetLine is given just the unit, so the target it points at has to be set
             // first.
             unit->battle.target = board->units.at(1);
             board->showTargetLine(unit);
             return board->effectSprites.back();
         }},
        {"bubbles", kMostBubblesShown,
         [](BattleBoard* board, int i) {
             ember::Node* bubble = ember::Sprite::create();
             ember::Node* label = ember::Node::create();
             bubble->addChild(label);
             // The bubble must hang on the board before it pops up, as showing() counts no node
             // without a parent.
             board->addChild(bubble);
             board->popUpBubble(bubble, label, "Skill " + std::to_string(i), ember::Vec2(10.0f * i, 0));
             return bubble;
         }},
        {"cracks", kMostCracksShown,
         [](BattleBoard* board, int) {
             board->drawEarthquake(board->units.at(0), kEarthquake);
             return board->effectSprites.back();
         }},
    };
    for (const char* renderer : {kSoftware, kGPU}) {
        const bool software = std::string(renderer) == kSoftware;
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(renderer) + ", " + kind.name);
            BattleBoard* board = boardDrawnBy(renderer);
            ASSERT_GE(board->units.size(), 3u);
            std::vector<ember::Node*> made;
            std::size_t shown = 0;
            // No frame is stepped, so no effect ends by itself and the sum equals the places
            // given. Sixty must stay at or above each limit. For hit sparks the limit may be at
            // most 30, since every other one is hidden anyway: of 0 to 59, the 30 even ones can
            // show.
            for (int i = 0; i < 60; ++i) {
                made.push_back(kind.show(board, i));
                shown += showing(made.back());
            }
            EXPECT_EQ(shown, software ? kind.most : made.size());
            // Stopping the actions is enough to free the places; the nodes stay where they are.
            for (ember::Node* node : made) node->stopAllActions();
            // Number 60 is even, so a hit spark made now falls on a visible turn. After an odd
            // number of sparks it would be hidden even with places free.
            EXPECT_TRUE(showing(kind.show(board, 60))) << "a place freed is taken again";
            stepper.reset();
        }
    }
}

// A heal's number is the one sign that it landed: in software it shows in
// the most crowded moment, and heals take none of the damage numbers'
// places.
TEST_F(SoftwareRendererEffectsTest, InSoftwareEveryHealsNumberShows)
{
    BattleBoard* board = boardDrawnBy(kSoftware);
    // A negative amount makes the number a heal, here -5 down to -34.
    auto heal = [&](int i) { return board->showDamageNumber(-5 - i, ember::Vec2(10.0f * i, 0), kSidePlayer); };
    auto hit = [&](int i) { return board->showDamageNumber(10 + i, ember::Vec2(10.0f * i, 0), kSideEnemy); };
    std::size_t healsShown = 0, hitsShown = 0;
    // Thirty heals come before the hits and thirty after. The first show that heals use up no
    // damage places, as the hits still reach their full limit; the last show that a full limit
    // does not hold heals back.
    for (int i = 0; i < 30; ++i) healsShown += showing(heal(i));
    for (int i = 0; i < 60; ++i) hitsShown += showing(hit(i));
    for (int i = 0; i < 30; ++i) healsShown += showing(heal(i));
    EXPECT_EQ(healsShown, 60u);
    EXPECT_EQ(hitsShown, kMostDamageNumbersShown);
}

TEST_F(SoftwareRendererEffectsTest, InSoftwareBloodMarksAreFewerAndLingerShorter)
{
    const struct
    {
        const char* renderer;
        std::size_t most;
        int framesKept; // 60 a second
    } cases[] = {
        {kSoftware, 64, 60 * 3},
        {kGPU, 256, 60 * 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        BattleBoard* board = boardDrawnBy(c.renderer);
        // Three hundred is more than either limit, 64 or 256, so the list has to be trimmed in
        // both cases. The marks are laid in the same frame and so age together.
        for (int i = 0; i < 300; ++i) board->showBloodMark(ember::Vec2(100.0f + i, 200.0f));
        EXPECT_EQ(board->bloodMarks.size(), c.most);
        // Kept whole, then a 2.5 s fade, and gone.
        stepper->step(c.framesKept - 10);
        ASSERT_FALSE(board->bloodMarks.empty());
        // Ten frames before the keeping time ends the mark must still have its unfaded opacity,
        // which is 50 and not 255.
        EXPECT_EQ(board->bloodMarks.back()->getOpacity(), 50);
        // The 10 frames left, 150 of fading and 10 to spare: in software 170 + 170 = 340 frames in
        // all.
        stepper->step(10 + 60 * 5 / 2 + 10);
        EXPECT_TRUE(board->bloodMarks.empty());
        stepper.reset();
    }
}

TEST_F(SoftwareRendererEffectsTest, InSoftwareTheGroundCrackOfAnEarthquakeLingersShorter)
{
    for (const auto& [renderer, framesKept] : {std::pair{kSoftware, 60 * 3}, std::pair{kGPU, 60 * 10}}) {
        SCOPED_TRACE(renderer);
        BattleBoard* board = boardDrawnBy(renderer);
        board->drawEarthquake(board->units.at(0), kEarthquake);
        ember::Node* crack = board->effectSprites.back();
        // The crack leaves the board during the test and is asked for its parent afterwards, so a
        // reference is held until then.
        crack->retain();
        // The fade in, then kept whole.
        stepper->step(15 + framesKept - 10);
        EXPECT_EQ(crack->getParent(), board);
        EXPECT_EQ(crack->getOpacity(), 255);
        // A 1.25 s fade, and gone.
        stepper->step(10 + 75 + 10);
        EXPECT_EQ(crack->getParent(), nullptr);
        crack->release();
        stepper.reset();
    }
}

TEST_F(SoftwareRendererEffectsTest, InSoftwareParticlesEmitAQuarterAsMany)
{
    // The particle lists from the build's resource folder, the tables from ours.
    ember::FileUtils* files = ember::FileUtils::getInstance();
    files->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
    files->setSearchPaths({dir.path() + "/"});
    // Lookups cached under the former paths would otherwise go on answering for the new ones.
    files->purgeCachedEntries();
    int full = 0;
    // The GPU has to come first: its pass records the full count that the software pass is
    // measured against.
    for (const auto& [renderer, share] : {std::pair{kGPU, 1}, std::pair{kSoftware, 4}}) {
        SCOPED_TRACE(renderer);
        BattleBoard* board = boardDrawnBy(renderer);
        auto* system = dynamic_cast<ember::ParticleSystem*>(
            board->startParticle("particle/smokeEffect.plist", ember::Vec2(10, 10), 5000, false));
        ASSERT_NE(system, nullptr);
        if (share == 1) full = system->getTotalParticles();
        // With fewer than four particles a quarter would round down to none and prove nothing. The
        // division drops the remainder, so a full count of 50 would give 12.
        ASSERT_GE(full, 4);
        EXPECT_EQ(system->getTotalParticles(), full / share);
        stepper.reset();
    }
}

} // namespace

// A seeded battle draws the same pixels every time: the full stage with the
// art the build generates, stepped to a busy frame (sparks, target lines,
// particles, numbers) and drawn headless. Particles follow the battle's
// seed, so nothing else drawn may tell two runs apart; and drawing only
// what shows (sprites' meshes, the map drawn once) leaves the picture as
// the whole rectangles drew it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "RectangleFrames.h"
#include "ReplayStage.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/RandomHelper.h"
#include "ember/base/Scheduler.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Renderer.h"
#include "game/battle/screen/BattleScene.h"
#include "support/HeadlessScene.h"

namespace {

using battletest::BattleTest;

// Half the design size each way: a quarter of the pixels to draw.
constexpr int kWidth = 480;
constexpr int kHeight = 320;
// Effects pile up by then: hit sparks, target lines, particles, numbers.
constexpr int kBusyFrame = 130;
constexpr auto kFrame = std::chrono::microseconds(16667);

struct DrawnFrame
{
    std::vector<std::uint8_t> pixels;
    double blended = 0; // pixels the renderer filled with blending
    double opaque = 0;
    std::int64_t batches = 0; // draw calls
};

class DrawnBattleFrameTest : public BattleTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(kWidth, kHeight, &reason)) GTEST_SKIP() << reason;
        director->setProjection(ember::Director::Projection::_3D);
        view->setDesignResolutionSize(960, 640, ember::ResolutionPolicy::SHOW_ALL);
        writeTables(replaystage::full::tables());
        // The art from the build's resource folder, the tables from ours.
        ember::FileUtils* files = ember::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
        files->setSearchPaths({dir.path() + "/"});
        files->purgeCachedEntries();
    }

    void TearDown() override
    {
        if (view) director->setTimeSource({});
        closeScene();
        BattleTest::TearDown();
    }

    // The full stage from its seed, stepped to `drawnFrame` and drawn there.
    // `beforeBuild` runs ahead of the screen, `afterBuild` after it.
    DrawnFrame drawBusyFrame(const std::function<void()>& beforeBuild = {},
                             const std::function<void(ember::Node*)>& afterBuild = {})
    {
        GameData::destroyInstance();
        UserData::destroyInstance();
        UserData* user = UserData::getInstance();
        user->tempData = std::make_unique<TempData>();
        replaystage::full::setUpGame(*game(), 1.0f);
        replaystage::full::setUpParty(*user);

        auto clock = std::make_shared<ember::Director::Clock::time_point>(ember::Director::Clock::now());
        director->setTimeSource([clock] { return *clock; });
        if (beforeBuild) beforeBuild();
        GameRandom::shared().seed(replaystage::kSeed);
        BattleScene* screen = BattleScene::create(BoardArt::Mode::Full);
        EXPECT_NE(screen, nullptr);
        if (!screen) return {};
        if (afterBuild) afterBuild(screen);
        ember::Scene* scene = ember::Scene::create();
        scene->addChild(screen);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // The clock is new: the first frame takes no time.
        director->setNextDeltaTimeZero(true);
        // Frame 0 enters the screen and draws it; the frames up to the busy
        // one are stepped as the director would step them, and it is drawn.
        director->mainLoop();
        replaystage::full::ScriptPlayer script;
        for (int frame = 0; frame < drawnFrame - 1; ++frame) {
            script.play(frame, *screen);
            director->getScheduler()->update(std::chrono::duration<float>(kFrame).count());
            ember::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        script.play(drawnFrame - 1, *screen);
        if (beforeDrawing) beforeDrawing(screen);
        ember::Renderer* renderer = director->getRenderer();
        renderer->setCountsCoverage(true);
        *clock += kFrame;
        director->mainLoop();
        renderer->setCountsCoverage(false);
        DrawnFrame drawn{view->readPixels(0, 0, kWidth, kHeight), renderer->getBlendedPixels(),
                         renderer->getOpaquePixels(), renderer->getDrawnBatches()};
        // Off the stage, so that nothing of it runs on.
        director->replaceScene(ember::Scene::create());
        director->mainLoop();
        return drawn;
    }

    int drawnFrame = kBusyFrame;
    // Runs just before the frame is drawn.
    std::function<void(BattleScene*)> beforeDrawing;
};

struct Difference
{
    int pixels = 0;
    int most = 0; // largest difference of one channel
};

Difference compare(const DrawnFrame& a, const DrawnFrame& b)
{
    Difference difference;
    for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        difference.pixels += most > 0;
        difference.most = std::max(difference.most, most);
    }
    return difference;
}

TEST_F(DrawnBattleFrameTest, TheSeededBattleDrawsTheSamePixelsEveryTime)
{
    const DrawnFrame first = drawBusyFrame();
    ASSERT_EQ(first.pixels.size(), std::size_t(kWidth) * kHeight * 4);
    // Whatever the engine drew from its own random source in between.
    ember::RandomHelper::seed(12345);
    ember::RandomHelper::getEngine().discard(77);
    const DrawnFrame second = drawBusyFrame();
    const Difference difference = compare(first, second);
    EXPECT_EQ(difference.pixels, 0) << "largest difference " << difference.most;
}

// Meshes follow the art's visible pixels and the map's pieces leave out what
// the piece above covers: the same picture (up to the rasteriser's rounding
// where a triangle's texture coordinates are interpolated across other
// corners), far fewer pixels filled.
TEST_F(DrawnBattleFrameTest, DrawingOnlyWhatShowsKeepsThePicture)
{
    const DrawnFrame shown = drawBusyFrame();
    const DrawnFrame whole = drawBusyFrame(
        [] { rectangleframes::loadWithoutMeshes(rectangleframes::effectSheets(GAME_CONTENT_DIR)); },
        [](ember::Node* screen) { rectangleframes::drawMapWhole(screen); });
    const Difference difference = compare(shown, whole);
    EXPECT_LE(difference.most, 2);
    EXPECT_LT(difference.pixels, kWidth * kHeight / 1000) << "more than a pixel in a thousand";
    const double screen = double(kWidth) * kHeight;
    EXPECT_LT(shown.blended, 0.9 * whole.blended) << "a tenth of the blended pixels or more left out";
    // The two lower pieces leave out 30 % of their picture each.
    EXPECT_LT(shown.opaque, whole.opaque - 0.5 * screen);
}

// The unit panel's parts are drawn kind by kind, so its draw calls do not
// grow with the party: the panel alone, with 3 entries and with 12, after
// they slid in and before the fight.
TEST_F(DrawnBattleFrameTest, TheUnitPanelDrawsInAsManyCallsForAnyPartySize)
{
    drawnFrame = 70;
    beforeDrawing = [](BattleScene* screen) {
        for (ember::Node* child : screen->getChildren()) {
            child->setVisible(child == screen->detailInfoLayer || child == screen->faceLayer);
        }
    };
    std::int64_t batches[2] = {};
    const std::size_t parties[2] = {3, 12};
    for (int i = 0; i < 2; ++i) {
        batches[i] = drawBusyFrame([&] {
                         std::vector<FormationEntry>& formation = UserData::getInstance()->formations[0];
                         formation.resize(parties[i]);
                     }).batches;
    }
    EXPECT_GT(batches[0], 0);
    EXPECT_EQ(batches[1], batches[0]) << "draw calls of 12 entries against 3";
}

} // namespace

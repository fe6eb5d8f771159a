// The world map drawn headless with the art the build generates, for a
// player who has cleared every stage. Drawing only what shows (the map
// without blending, the blur through its mask in one pass and only where
// the mask lets it show, the mask's darkening alone beyond the map) leaves
// the picture as it was drawn before, with fewer pixels filled, also where
// the window or a drag shows the sea beside the map. And at every window
// shape the design resolution allows, wherever a drag, a glide or the zoom
// takes the map, nothing shows behind it: the surface is cleared to a
// colour no art has, and no pixel of it is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "WorldMapAsBefore.h"
#include "WorldTestSupport.h"
#include "game/SaveTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/text/Label.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/RandomHelper.h"
#include "ember/base/Scheduler.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/UserDefault.h"
#include "ember/platform/Viewport.h"
#include "ember/renderer/Renderer.h"
#include "game/app/DesignResolution.h"
#include "game/model/GameData.h"
#include "game/platform/StorePage.h"
#include "game/save/UserData.h"
#include "game/world/WorldMapLayer.h"
#include "game/world/WorldMapScene.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace {

using ember::Vec2;

constexpr float kFrameSeconds = 1.0f / 60.0f;
// More waves than any stage has: every region cleared, the endless one open.
constexpr std::int32_t kClearedRecord = 100;
// The surface is cleared to magenta, which no art of the world map holds.
const ember::Color4F kClearColour(1.0f, 0.0f, 1.0f, 1.0f);

struct DrawnFrame
{
    std::vector<std::uint8_t> pixels;
    double blended = 0; // pixels the renderer filled with blending
    double opaque = 0;
};

struct Difference
{
    int pixels = 0;        // pixels that differ at all
    int beyondALevel = 0;  // pixels that differ by more than a level in a channel
    int most = 0;          // largest difference of one channel
};

// Over the frames, or only over the pixels `counts` (by column and row)
// takes.
Difference compare(const DrawnFrame& a, const DrawnFrame& b, int width,
                   const std::function<bool(int x, int y)>& counts = {})
{
    Difference difference;
    for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        const int pixel = static_cast<int>(i / 4);
        if (counts && !counts(pixel % width, pixel / width)) continue;
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        difference.pixels += most > 0;
        difference.beyondALevel += most > 1;
        difference.most = std::max(difference.most, most);
    }
    return difference;
}

// Pixels still of the clear colour, or nearly: nothing drew there.
int uncoveredPixels(const std::vector<std::uint8_t>& pixels)
{
    int uncovered = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        uncovered += pixels[i] > 200 && pixels[i + 1] < 60 && pixels[i + 2] > 200;
    }
    return uncovered;
}

struct WindowShape
{
    int width, height;
};

// Hides every label under `node`. Text blends its glyphs' edges without
// premultiplied alpha, so it leaves the frame's alpha below one there: the
// blur drawn before through the frame's alpha showed through the edges of
// the region names, which blending by the mask's own alpha no longer does.
void hideLabels(ember::Node* node)
{
    if (dynamic_cast<ember::Label*>(node)) node->setVisible(false);
    for (ember::Node* child : node->getChildren()) hideLabels(child);
}

class WorldMapDrawnTest : public gametest::SaveTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
    }

    void TearDown() override
    {
        closeWindow();
        SaveTest::TearDown();
    }

    void closeWindow()
    {
        if (view) {
            director->setClearColor(ember::Color4F(0, 0, 0, 1));
            director->setTimeSource({});
        }
        closeScene();
    }

    // A window of the shape given, drawn at half its size each way (a
    // quarter of the pixels to fill), laid out at the design size the game
    // chooses for it, with the build's art and the tests' tables.
    bool openAt(const WindowShape& window)
    {
        design = designResolutionFor(ember::Size(float(window.width), float(window.height)));
        std::string reason;
        if (!openScene(window.width / 2, window.height / 2, &reason)) {
            ADD_FAILURE() << reason;
            return false;
        }
        view->setDesignResolutionSize(design.width, design.height, ember::ResolutionPolicy::SHOW_ALL);
        director->runWithScene(ember::Scene::create());
        director->setTimeSource([this] { return clock; });
        director->setClearColor(kClearColour);
        ember::FileUtils* files = ember::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
        files->setSearchPaths({dir.path() + "/"});
        files->purgeCachedEntries();
        return true;
    }

    // The screen of a player who has cleared every stage, entered and
    // settled: the clouds gone, the buttons in.
    WorldMapScene* openScreen(bool asBefore = false)
    {
        // The screen before goes first: it holds the game's singletons.
        director->replaceScene(ember::Scene::create());
        director->mainLoop();
        GameData::destroyInstance();
        UserData::destroyInstance();
        UserData* user = UserData::getInstance();
        user->completeTutorial();
        for (std::int32_t& record : user->stageBestWave) record = kClearedRecord;
        GameData::getInstance()->currentMapIndex = 1;
        ember::UserDefault::getInstance()->setBoolForKey(kSettingReviewAsked, true);
        // The endless region's sparks follow the engine's random source.
        ember::RandomHelper::seed(7);

        WorldMapScene* screen = WorldMapScene::create();
        if (!screen) return nullptr;
        if (asBefore) worldmapbefore::drawAsBefore(screen, worldmapbefore::Sea::Kept);
        ember::Scene* scene = ember::Scene::create();
        scene->addChild(screen);
        director->replaceScene(scene);
        director->setNextDeltaTimeZero(true);
        director->mainLoop();
        for (int frame = 0; frame < 600 && screen->getChildByName("cloud"); ++frame) step(1);
        EXPECT_EQ(screen->getChildByName("cloud"), nullptr) << "the clouds have parted";
        step(60);
        return screen;
    }

    // Frames stepped as the director steps them, undrawn.
    void step(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock += std::chrono::duration_cast<ember::Director::Clock::duration>(
                std::chrono::duration<float>(kFrameSeconds));
            director->getScheduler()->update(kFrameSeconds);
            ember::PoolManager::getInstance()->getCurrentPool()->clear();
        }
    }

    // One frame drawn and read back, with the pixels the renderer filled.
    DrawnFrame draw()
    {
        ember::Renderer* renderer = director->getRenderer();
        renderer->setCountsCoverage(true);
        clock += std::chrono::duration_cast<ember::Director::Clock::duration>(
            std::chrono::duration<float>(kFrameSeconds));
        director->mainLoop();
        renderer->setCountsCoverage(false);
        const ember::Size frame = view->getFrameSize();
        const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
        return {view->readPixels(0, 0, width, height), renderer->getBlendedPixels(), renderer->getOpaquePixels()};
    }

    double screenPixels() const
    {
        const ember::Size frame = view->getFrameSize();
        return double(frame.width) * frame.height;
    }

    // Steps until the map has stopped gliding.
    void settle(WorldMapLayer* map)
    {
        for (int frame = 0; frame < 1200 && map->scrollState != kMapIdle; ++frame) step(1);
        EXPECT_EQ(map->scrollState, kMapIdle) << "the glide ends";
    }

    // No pixel left of the clear colour where the screen draws (the
    // viewport the view sets, in whole pixels as GL takes it), drawn now.
    void expectCovered(const std::string& state)
    {
        draw();
        const ember::Viewport& drawn = ember::Viewport::getDefault();
        const std::vector<std::uint8_t> pixels =
            view->readPixels(static_cast<int>(drawn.x), static_cast<int>(drawn.y), static_cast<int>(drawn.width),
                             static_cast<int>(drawn.height));
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(uncoveredPixels(pixels), 0) << state << " at " << design.width << " x " << design.height;
    }

    // A drag held far past an edge, checked while held and once the map has
    // sprung back.
    void expectCoveredDraggedBy(WorldMapLayer* map, const Vec2& by, const std::string& state)
    {
        const Vec2 from(design.width / 2, design.height / 2);
        ember::test::Finger finger(view);
        finger.down(from);
        constexpr int kSteps = 60;
        for (int i = 1; i <= kSteps; ++i) finger.move(from + by * (float(i) / kSteps));
        expectCovered(state + ", held");
        finger.up(from + by);
        settle(map);
        expectCovered(state + ", let go");
    }

    ember::Size design;
};

// Where the picture is compared: a window, and a drag held there (none: the
// map at its opening place).
struct PictureCase
{
    const char* name;
    WindowShape window;
    // Mouse-wheel notches first (below 0: zoomed out), then the drag, in
    // screens' widths and heights of the design.
    int wheel;
    Vec2 dragInScreens;
    // Pixels filled fewer than before, in screens: the mask's pass over the
    // whole screen is gone, and beyond the map its darkening comes back
    // only where the mask is not clear.
    double screensSaved;
};

// Before and after, the sea kept in both: at the map's opening place in a
// window the map covers, in one wider than the map (the sea shows beside
// it), there with the map zoomed out, and with the map held by a drag past
// its left edge.
TEST_F(WorldMapDrawnTest, DrawingOnlyWhatShowsKeepsThePicture)
{
    const PictureCase cases[] = {{"the map covering the window", {960, 640}, 0, {0, 0}, 1.0},
                                 {"a window wider than the map", {2560, 1080}, 0, {0, 0}, 1.0},
                                 {"a wide window, the map zoomed out", {2560, 1080}, -20, {0, 0}, 1.0},
                                 {"the map held past its left edge", {960, 640}, 0, {1, 0}, 0.75}};
    for (const PictureCase& picture : cases) {
        SCOPED_TRACE(picture.name);
        if (!openAt(picture.window)) return;
        const Vec2 drag(picture.dragInScreens.x * design.width, picture.dragInScreens.y * design.height);
        DrawnFrame drawn[2];
        for (const bool asBefore : {false, true}) {
            WorldMapScene* screen = openScreen(asBefore);
            ASSERT_NE(screen, nullptr);
            hideLabels(screen->worldMap);
            if (picture.wheel != 0) {
                worldtest::turnWheel(picture.wheel);
                settle(screen->worldMap);
            }
            ember::test::Finger finger(view);
            if (drag != Vec2::ZERO) {
                // Held from the left of the middle, off the region buttons.
                const Vec2 from(design.width / 5, design.height / 2);
                finger.down(from);
                constexpr int kSteps = 60;
                for (int i = 1; i <= kSteps; ++i) finger.move(from + drag * (float(i) / kSteps));
                const ember::Rect onScreen = screen->worldMap->mapPicture()->getBoundingBox();
                EXPECT_GT(screen->worldMap->convertToWorldSpace(onScreen.origin).x, design.width / 10)
                    << "the map's left edge held inside the window";
            }
            drawn[asBefore] = draw();
            if (drag != Vec2::ZERO) finger.cancel(Vec2(design.width / 5, design.height / 2) + drag);
        }
        const DrawnFrame& shown = drawn[0];
        const DrawnFrame& before = drawn[1];
        ASSERT_EQ(shown.pixels.size(), before.pixels.size());
        ASSERT_FALSE(shown.pixels.empty());

        // Blending once by the mask's alpha rounds where blending twice by
        // the frame's did: within a level, with a few pixels at two.
        const int width = static_cast<int>(view->getFrameSize().width);
        const int height = static_cast<int>(view->getFrameSize().height);
        const Difference difference = compare(shown, before, width);
        EXPECT_LE(difference.most, 2);
        EXPECT_LT(difference.beyondALevel, int(screenPixels() / 1000)) << "more than a pixel in a thousand";
        // The middle, which the mask keeps clear, is the same to the level.
        const Difference middle = compare(shown, before, width, [&](int x, int y) {
            return std::abs(x - width / 2) < width / 5 && std::abs(y - height / 2) < height / 5;
        });
        EXPECT_EQ(middle.pixels, 0);
        // The map and its sea are drawn without blending, the mask and the
        // blur in one pass over less than the screen.
        EXPECT_GE(shown.opaque, 0.99 * screenPixels()) << "the map and its sea cover the screen, opaque";
        EXPECT_LT(shown.blended + shown.opaque,
                  before.blended + before.opaque - picture.screensSaved * screenPixels());
        closeWindow();
    }
}

class WorldMapCoverTest : public WorldMapDrawnTest, public ::testing::WithParamInterface<WindowShape>
{
};

TEST_P(WorldMapCoverTest, NothingShowsBehindTheMapWhereverItIsMoved)
{
    if (!openAt(GetParam())) return;
    WorldMapScene* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    WorldMapLayer* map = screen->worldMap;
    expectCovered("opened");

    const float w = design.width, h = design.height;
    expectCoveredDraggedBy(map, Vec2(2 * w, 0), "the left edge pulled in");
    expectCoveredDraggedBy(map, Vec2(-2 * w, 0), "the right edge pulled in");
    expectCoveredDraggedBy(map, Vec2(0, -2 * h), "the top edge pulled in");
    expectCoveredDraggedBy(map, Vec2(0, 2 * h), "the bottom edge pulled in");

    worldtest::turnWheel(-20);
    expectCovered("zoomed out as far as it goes");
    expectCoveredDraggedBy(map, Vec2(2 * w, 2 * h), "zoomed out, the bottom left corner pulled in");
    expectCoveredDraggedBy(map, Vec2(-2 * w, -2 * h), "zoomed out, the top right corner pulled in");
    worldtest::turnWheel(20);
    expectCovered("zoomed in as far as it goes");
    expectCoveredDraggedBy(map, Vec2(2 * w, -2 * h), "zoomed in, the top left corner pulled in");
}

std::string shapeName(const ::testing::TestParamInfo<WindowShape>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, WorldMapCoverTest,
                         ::testing::Values(WindowShape{960, 640}, WindowShape{1024, 768}, WindowShape{1280, 800},
                                           WindowShape{1366, 768}, WindowShape{2560, 1080}, WindowShape{2560, 1440}),
                         shapeName);

} // namespace

// The director's statistics: three atlas labels on the built-in character
// image, their texts and where they stand, and how often they change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "TextTestSupport.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/text/LabelAtlas.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/StringUtils.h"
#include "ember/renderer/Renderer.h"
#include "ember/2d/text/StatsCharacterImage.h"
#include "ember/renderer/TextureCache.h"

namespace ember {
namespace {

// Checks the built-in character image first, then the labels the director builds from it. The
// fixture puts the director on a clock that moves only in frame(), by 30 ms a time, and notes the
// renderer's counts after each visit. The tests then compare the label texts with those counts,
// and overwrite texts with markers to see when the director writes them again.
TEST(StatsImageTest, EveryPrintedCharacterHasAPicture)
{
    const std::vector<uint8_t> image = stats_image::pixels();
    ASSERT_EQ(image.size(), static_cast<size_t>(stats_image::kWidth) * stats_image::kHeight * 4);
    // Counts the pixels of a character's cell whose alpha, the last of four bytes, is not zero.
    // Cells run row by row from the first character, so the one k places after it is in column k %
    // kColumns and row k / kColumns. A character before the first would give a cell far outside
    // the image.
    auto ink = [&](char c) {
        const int cell = static_cast<unsigned char>(c - stats_image::kFirstCharacter);
        const int x0 = (cell % stats_image::kColumns) * stats_image::kCellWidth;
        const int y0 = (cell / stats_image::kColumns) * stats_image::kCellHeight;
        int count = 0;
        for (int y = y0; y < y0 + stats_image::kCellHeight; ++y)
            for (int x = x0; x < x0 + stats_image::kCellWidth; ++x)
                count += image[(static_cast<size_t>(y) * stats_image::kWidth + x) * 4 + 3] != 0;
        return count;
    };
    // These are the digits, signs and letters the three texts are made of. The blank pads the
    // numbers, so it has to stay empty.
    for (char c : std::string("0123456789./:GLcalsvert")) EXPECT_GT(ink(c), 4) << c;
    EXPECT_EQ(ink(' '), 0);
}

class StatsLabelTest : public test::TextSceneTest
{
protected:
    void SetUp() override
    {
        TextSceneTest::SetUp();
        // The base class may have skipped the test, and then there is nothing here to set up.
        if (IsSkipped()) return;
        // Frames of 30 ms on a clock of the test's own.
        clock = Director::Clock::now();
        // The clock is read anew at each call, so moving the member moves the director's time.
        director->setTimeSource([this] { return clock; });
        // What the renderer counted for the scene, read where the statistics read it.
        afterVisit = director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_VISIT, [this](EventCustom*) {
            batches = director->getRenderer()->getDrawnBatches();
            vertices = director->getRenderer()->getDrawnVertices();
        });
    }
    void TearDown() override
    {
        // Also runs after a skipped test, hence the null checks. The time source and the listener
        // both capture this fixture, so they have to go before it does.
        if (director) {
            director->setDisplayStats(false);
            director->setTimeSource({});
            if (afterVisit) director->getEventDispatcher()->removeEventListener(afterVisit);
        }
        TextSceneTest::TearDown();
    }

    void frame()
    {
        // The clock moves first, so the loop that follows sees 30 ms gone by.
        clock += std::chrono::milliseconds(30);
        director->mainLoop();
    }

    Director::Clock::time_point clock;
    EventListenerCustom* afterVisit = nullptr;
    // Stays at -1 until a frame has been visited, so a listener that never ran is noticed.
    int64_t batches = -1;
    int64_t vertices = -1;
};

TEST_F(StatsLabelTest, AtContentScaleTwoTheLabelsStandElevenPointsApartAtHalfSize)
{
    director->setContentScaleFactor(2.0f);
    director->setDisplayStats(true);
    Scene* scene = Scene::create();
    scene->addChild(test::rectangleNode(10, 10, 20, 20, Color4F(1, 0, 0, 1)));
    director->runWithScene(scene);
    frame();
    frame();
    // Set back before the first assertion that can leave the test, so a failure does not pass the
    // scale of 2 on.
    director->setContentScaleFactor(1.0f);

    struct Case
    {
        const char* what;
        LabelAtlas* label;
        float y;
    };
    const Case cases[] = {
        {"frame rate", director->getFPSLabel(), 0.0f},
        {"draw calls", director->getDrawnBatchesLabel(), 11.0f},
        {"vertices", director->getDrawnVerticesLabel(), 22.0f},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.label, nullptr) << c.what;
        EXPECT_EQ(c.label->getPosition(), Vec2(0.0f, c.y)) << c.what;
        EXPECT_FLOAT_EQ(c.label->getScale(), 0.5f) << c.what;
    }
    ASSERT_GT(batches, 0);
    // The count is padded to six places, so 3 reads "GL calls:" followed by five blanks and the 3.
    // The casts match the 64-bit counts to the format.
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(),
              StringUtils::format("GL calls:%6lu", static_cast<unsigned long>(batches)));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(),
              StringUtils::format("GL verts:%6lu", static_cast<unsigned long>(vertices)));
}

TEST_F(StatsLabelTest, CountsShowOnlyWhenTheyChangeAndTheFrameRateAtMostTenTimesASecond)
{
    director->setDisplayStats(true);
    Scene* scene = Scene::create();
    scene->addChild(test::rectangleNode(10, 10, 20, 20, Color4F(1, 0, 0, 1)));
    director->runWithScene(scene);
    frame();
    ASSERT_NE(director->getDrawnBatchesLabel(), nullptr);

    // The same counts leave the texts alone; other counts are shown.
    director->getDrawnBatchesLabel()->setString("calls");
    director->getDrawnVerticesLabel()->setString("verts");
    frame();
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "calls");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "verts");
    const int64_t batchesBefore = batches;
    scene->addChild(test::rectangleNode(30, 30, 40, 40, Color4F(0, 1, 0, 1)));
    scene->addChild(test::rectangleNode(40, 40, 50, 50, Color4F(0, 0, 1, 1)));
    frame();
    // If the added rectangles did not change the count, the comparison below would prove nothing.
    ASSERT_NE(batches, batchesBefore);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(),
              StringUtils::format("GL calls:%6lu", static_cast<unsigned long>(batches)));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(),
              StringUtils::format("GL verts:%6lu", static_cast<unsigned long>(vertices)));

    // Frames of 30 ms: the frame rate is written on every fourth, the first
    // past a tenth of a second since the last.
    LabelAtlas* rate = director->getFPSLabel();
    rate->setString("rate");
    // This first wait only finds a frame in which the rate is written, so the count below starts
    // right after a write.
    for (int i = 0; i < 4 && rate->getString() == "rate"; ++i) frame();
    ASSERT_NE(rate->getString(), "rate");
    rate->setString("rate");
    int frames = 0;
    while (frames < 10 && rate->getString() == "rate") {
        frame();
        ++frames;
    }
    // After 30, 60 and 90 ms a tenth of a second has not passed; after 120 ms it has.
    EXPECT_EQ(frames, 4);
    float framesPerSecond = 0.0f;
    float secondsPerFrame = 0.0f;
    char end = '\0';
    // The trailing %c would take any character after the second number and make the result 3, so 2
    // means the text ends there.
    ASSERT_EQ(std::sscanf(rate->getString().c_str(), "%f / %f%c", &framesPerSecond, &secondsPerFrame, &end), 2)
        << rate->getString();
    // Smoothed from the first 16 ms towards the 30 ms of these frames.
    EXPECT_GT(framesPerSecond, 1.0f / 0.03f - 0.1f);
    // The bounds are about 33.3 and 62.5 frames a second, widened by 0.1 for the rounding of the
    // printed number.
    EXPECT_LT(framesPerSecond, 1.0f / 0.016f + 0.1f);
    EXPECT_NE(rate->getString().find('.'), std::string::npos);
}

TEST_F(StatsLabelTest, StatisticsShowAndFollowTheRenderer)
{
    director->setDisplayStats(true);
    Scene* scene = Scene::create();
    scene->addChild(test::rectangleNode(40, 40, 60, 60, Color4F(1, 0, 0, 1)));
    director->runWithScene(scene);
    // The clock stands still in this test, so the digits have to appear without any time passing.
    director->mainLoop();
    director->mainLoop();
    // The character image is kept in the texture cache under this key once the statistics have
    // been shown.
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/em_fps_images"), nullptr);
    // The bottom-left corner holds the frame rate in white digits.
    EXPECT_GT(countBright(0, 200, 0, 0, 40, 20), 10);
    director->setDisplayStats(false);
}

} // namespace
} // namespace ember

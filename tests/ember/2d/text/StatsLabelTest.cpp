// The director's statistics: three atlas labels on the built-in character
// image, their texts and where they stand.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "ember/2d/text/LabelAtlas.h"
#include "ember/2d/text/StatsCharacterImage.h"
#include "ember/renderer/TextureCache.h"

namespace ember {
namespace {

TEST(StatsImageTest, EveryPrintedCharacterHasAPicture)
{
    const std::vector<uint8_t> image = stats_image::pixels();
    ASSERT_EQ(image.size(), static_cast<size_t>(stats_image::kWidth) * stats_image::kHeight * 4);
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
    for (char c : std::string("0123456789./:GLcalsvert")) EXPECT_GT(ink(c), 4) << c;
    EXPECT_EQ(ink(' '), 0);
}

class StatsLabelTest : public test::TextSceneTest
{
};

TEST_F(StatsLabelTest, StatisticsShowAndFollowTheRenderer)
{
    director->setDisplayStats(true);
    Scene* scene = Scene::create();
    scene->addChild(test::rectangleNode(40, 40, 60, 60, Color4F(1, 0, 0, 1)));
    director->runWithScene(scene);
    director->mainLoop();
    director->mainLoop();
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/em_fps_images"), nullptr);
    // The bottom-left corner holds the frame rate in white digits.
    EXPECT_GT(countBright(0, 200, 0, 0, 40, 20), 10);
    director->setDisplayStats(false);
}

} // namespace
} // namespace ember

// Distance maps of glyph bitmaps: margins, the edge at 128, the fall-off
// outside, and the distance-field label that draws from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TextTestSupport.h"
#include "ember/2d/text/DistanceField.h"
#include "ember/2d/text/Label.h"

namespace ember {
namespace {

// Makes distance maps from plain bitmaps and checks their size and values, then draws a label
// whose glyphs use a distance field. A map has three extra pixels on each side of its bitmap, so
// bitmap pixel (x, y) lies at (x + 3, y + 3) and a 4 x 3 bitmap gives a 10 x 9 map. The label test
// needs an installed font and is skipped without one.
TEST(DistanceFieldTest, TransparentBitmapIsAllOutside)
{
    const std::vector<std::uint8_t> bitmap(4 * 3, 0);
    const std::vector<std::uint8_t> map = makeDistanceMap(bitmap.data(), 4, 3);
    ASSERT_EQ(map.size(), 10u * 9u);
    for (std::uint8_t value : map) EXPECT_EQ(value, 0);
}

TEST(DistanceFieldTest, OpaqueBlockSitsThreePixelsInAndFallsOffOutside)
{
    const int w = 6, h = 4, mapWidth = w + 6;
    const std::vector<std::uint8_t> bitmap(static_cast<size_t>(w) * h, 255);
    const std::vector<std::uint8_t> map = makeDistanceMap(bitmap.data(), w, h);
    ASSERT_EQ(map.size(), static_cast<size_t>(mapWidth) * (h + 6));
    auto at = [&](int x, int y) { return static_cast<int>(map[static_cast<size_t>(y) * mapWidth + x]); };
    for (int y = 3; y < 3 + h; ++y)
        for (int x = 3; x < 3 + w; ++x) EXPECT_GE(at(x, y), 128) << x << "," << y;
    // Moving left from the block's edge, about 16 lower per pixel.
    const int row = 3 + h / 2;
    // x = 2 is the margin column touching the block, which starts at x = 3. The expected value is
    // 128 - 8 - 8 = 112, and the tolerance admits 103 to 121, still below the edge.
    EXPECT_NEAR(at(2, row), 128 - 16 / 2 - 8, 9);
    EXPECT_LT(at(1, row), at(2, row));
    EXPECT_NEAR(at(1, row) - at(0, row), 16, 3);
}

class DistanceFieldLabelTest : public test::TextSceneTest
{
};

TEST_F(DistanceFieldLabelTest, GlowLabelDraws)
{
    const std::string font = test::latinFont();
    if (font.empty()) GTEST_SKIP() << "no DejaVu Sans font installed";
    TTFConfig config(font, 32.0f, GlyphCollection::DYNAMIC, nullptr, true);
    Label* label = Label::createWithTTF(config, "H");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->usesDistanceField());
    label->enableGlow(Color4B::RED);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(10, 10));
    Scene* scene = Scene::create();
    scene->addChild(label);
    drawAndRead(scene, 0, 0);
    // No pixel can pass both this near-white test and the red one below, so the glow must add
    // pixels of its own.
    EXPECT_GT(countPixels([](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }), 30);
    EXPECT_GT(countPixels([](int r, int g, int b) { return r > 60 && g < 40 && b < 40; }), 10);
}

} // namespace
} // namespace ember

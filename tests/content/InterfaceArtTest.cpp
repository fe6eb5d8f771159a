// Interface pictures whose pixels the game reads, not only shows.
#include "ContentTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "ember/2d/SpriteFrame.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"

namespace ember::content {
namespace {

using InterfaceArtTest = ContentTest;

// The unit detail page clips the item bag with "invenMask.png" as an
// inverted stencil (alpha above one half hides the bag): the mask must be
// clear over the bag's first rows and solid above and below them, or the
// bag shows inside out and spills over the buttons under it. Its copy lies
// over the bag and draws only its texels at or under one half: every texel
// is clear or solid, so no shading of it tints the panels beside the bag.
TEST_F(InterfaceArtTest, InventoryMaskShowsTheBagThroughItsWindowOnly)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("ui/formation.plist");
    SpriteFrame* frame = cache->getSpriteFrameByName("invenMask.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->isRotated());
    // The frame's own page: the sheet comes in several.
    ASSERT_NE(frame->getTexture(), nullptr);
    const std::string page = frame->getTexture()->getPath();
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(page)) << page;
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    const Rect rect = frame->getRectInPixels();
    const Size full = frame->getOriginalSizeInPixels();
    ASSERT_EQ(rect.size, full) << "the mask keeps its whole height";
    // Centred 365 points above the bottom of a 640-point screen, it must
    // reach the bottom: the rows scrolled below the window show otherwise.
    ASSERT_GE(full.height / 2, 365.0f);
    auto alphaAtRow = [&](float fromTop) {
        const int x = int(rect.getMinX() + rect.size.width / 2);
        const int y = int(rect.getMinY() + fromTop);
        return image->getData()[(size_t(y) * image->getWidth() + x) * 4 + 3];
    };
    // The page sets the mask's centre 45 points above the screen's middle,
    // and the bag's first row tops out 252 points above it: in the mask,
    // 207 rows above its centre. Six rows of 62 points show below that.
    const float centre = full.height / 2;
    const float firstRowTop = centre - 207.0f;
    for (float row = firstRowTop + 4; row < firstRowTop + 6 * 62; row += 31)
        EXPECT_LT(alphaAtRow(row), 128) << "the bag is hidden at mask row " << row;
    EXPECT_GE(alphaAtRow(firstRowTop - 20), 128) << "rows pulled above the bag show";
    EXPECT_GE(alphaAtRow(full.height - 2), 128) << "rows below the window spill over the buttons";
    // Drawn W/50 wide, it reaches past both edges of the 853-point design's
    // window drawn at 0.853 about its middle: 853.3 x 0.853 x w/50 >= 853.3.
    EXPECT_GE(full.width * 0.853f / 50.0f, 1.0f);
    int halfTone = 0;
    for (int y = int(rect.getMinY()); y < int(rect.getMaxY()); ++y) {
        for (int x = int(rect.getMinX()); x < int(rect.getMaxX()); ++x) {
            const unsigned char alpha = image->getData()[(size_t(y) * image->getWidth() + x) * 4 + 3];
            halfTone += alpha != 0 && alpha != 255;
        }
    }
    EXPECT_EQ(halfTone, 0) << "texels neither clear nor solid";
    image->release();
}

// The picture beside the tutorial's words on moving a bar shows a bar moved
// up or down: an upright arrow in the tutorial arrow's colour reaching well
// above and below the picture's middle, beside a bar whose two halves carry
// the condition's and the action's colours.
TEST_F(InterfaceArtTest, TutorialMacroMovePicturesABarMovedUpOrDown)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("ui/tutorial.plist");
    SpriteFrame* frame = cache->getSpriteFrameByName("tutorialMacroMove.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->isRotated());
    ASSERT_NE(frame->getTexture(), nullptr);
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(frame->getTexture()->getPath()));
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    const Rect rect = frame->getRectInPixels();
    struct Box
    {
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        void add(int x, int y)
        {
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
    } arrow, condition, action;
    const auto near = [](const unsigned char* p, int r, int g, int b) {
        return p[3] > 200 && std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
    };
    for (int y = 0; y < int(rect.size.height); ++y) {
        for (int x = 0; x < int(rect.size.width); ++x) {
            const unsigned char* p =
                image->getData() + (size_t(rect.getMinY() + y) * image->getWidth() + size_t(rect.getMinX() + x)) * 4;
            if (near(p, 0xff, 0xd0, 0x40)) arrow.add(x, y);
            if (near(p, 0x85, 0xe1, 0xff)) condition.add(x, y);
            if (near(p, 0x85, 0xff, 0x96)) action.add(x, y);
        }
    }
    image->release();
    ASSERT_GE(arrow.right, 0) << "no arrow in the tutorial arrow's colour";
    const int middle = int(rect.size.height) / 2;
    EXPECT_GE(arrow.height(), 2 * arrow.width()) << "an upright arrow";
    EXPECT_LE(arrow.top, middle - int(rect.size.height) / 4) << "it points up";
    EXPECT_GE(arrow.bottom, middle + int(rect.size.height) / 4) << "and down";
    ASSERT_GE(condition.right, 0) << "no condition half";
    ASSERT_GE(action.right, 0) << "no action half";
    EXPECT_LT(condition.right, action.left) << "the condition half stands left of the action half";
    EXPECT_GE(action.right - condition.left, 3 * std::max(condition.height(), action.height())) << "a bar, wide and low";
    EXPECT_LT(arrow.right, condition.left) << "the arrow at the bar's left end";
}

} // namespace
} // namespace ember::content

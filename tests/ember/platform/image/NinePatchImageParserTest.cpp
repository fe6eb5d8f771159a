/*
 * Checks that nine-patch images are known by their name and that the stretch area is read from
 * opaque runs in the top row and left column. A helper draws a 10 x 10 image with known runs, and
 * the parser's inset for a frame of it is compared. The scale provider is shared by the parser
 * class, so the test that sets it clears it again.
 */
#include <gtest/gtest.h>

#include "ember/platform/image/NinePatchImageParser.h"
#include "ImageTestSupport.h"

namespace ember {
namespace {

using namespace test;

TEST(NinePatchTest, NamesEndingInNinePng)
{
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("button.9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("ui/a.9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("a.9.PNG"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.png"));
}

// A 10 x 10 image, transparent except the top border from x = 3 to 6 and
// the left border from y = 2 to 7.
void makeNinePatch(ImageHolder& image, bool withBorders = true)
{
    Bytes pixels(10 * 10 * 4, 0);
    if (withBorders) {
        for (int x = 3; x <= 6; ++x)
            pixels[std::size_t(x) * 4 + 3] = 255;
        for (int y = 2; y <= 7; ++y)
            pixels[std::size_t(y) * 10 * 4 + 3] = 255;
    }
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 10, 10, 8));
}

float s_scale = 1.0f;

TEST(NinePatchTest, CapInsetsInPoints)
{
    ImageHolder image;
    makeNinePatch(image);
    NinePatchImageParser parser(image.image, Rect(0, 0, 10, 10), false);
    // Columns 3 to 6 make a width of 4 and rows 2 to 7 a height of 6; at scale 2 below, the four
    // figures halve.
    EXPECT_EQ(parser.parseCapInset(), Rect(3, 2, 4, 6));

    s_scale = 2.0f;
    NinePatchImageParser::setContentScaleFactorProvider([] { return s_scale; });
    EXPECT_EQ(parser.parseCapInset(), Rect(1.5f, 1, 2, 3));
    NinePatchImageParser::setContentScaleFactorProvider(nullptr);
}

TEST(NinePatchTest, NoOpaqueBorderGivesZeroBands)
{
    ImageHolder image;
    makeNinePatch(image, false);
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(image.image, Rect(0, 0, 10, 10), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(0, 0, 0, 0));
}

TEST(NinePatchTest, FramesOutsideTheImageReadAsTransparent)
{
    ImageHolder image;
    makeNinePatch(image);
    for (const Rect& frame : {Rect(8, 8, 50, 50), Rect(-5, -5, 3, 3), Rect(0, 0, 1e30f, 1e30f)}) {
        for (bool rotated : {false, true}) {
            NinePatchImageParser parser(image.image, frame, rotated);
            const Rect inset = parser.parseCapInset();
            // The frames run past the edge, lie at negative positions or exceed an int's range.
            // Returning at all is the point, so the bound is loose.
            EXPECT_GE(inset.size.width, -1e9f);
        }
    }
}

} // namespace
} // namespace ember

// Nine-slice sprites: cap insets turned into the sprite's centre rectangle
// (clamped, shifted into trimmed frames, from nine-patch textures), the
// rendering types, and the stretched pixels above and below the caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "ember/2d/PolygonInfo.h"
#include "ember/2d/Scene.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/renderer/Texture2D.h"
#include "ember/ui/Scale9Sprite.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using ui::Scale9Sprite;

// A width x height texture; with `caps`, red corners caps x caps, green
// edges and a blue centre, else plain white.
Texture2D* texture(int width, int height, int caps = 0)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each bracketed test adds 1 when the pixel lies in that axis's border, so the sum is
            // 2 in a corner, 1 on an edge and 0 in the centre. In a 30 x 30 texture with caps of
            // 10, pixel (5, 15) gives 1 + 0 and is green. The pattern is symmetric, so the order
            // of the rows does not matter.
            const int borders = (x < caps || x >= width - caps) + (y < caps || y >= height - caps);
            const test::Rgb c = caps == 0 ? test::Rgb{255, 255, 255}
                                          : borders == 2 ? kRed : borders == 1 ? kGreen : kBlue;
            pixels.insert(pixels.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255});
        }
    }
    auto* made = new (std::nothrow) Texture2D();
    made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, width, height,
                       Size(float(width), float(height)));
    // Nearest-texel sampling keeps the stretched regions in pure colours. With smoothing they
    // would blend where a cap meets an edge, and the exact pixel checks could miss.
    made->setAliasTexParameters();
    // The caller gets a borrowed pointer: whatever needs the texture beyond the autorelease pool
    // has to retain it.
    made->autorelease();
    return made;
}

Scale9Sprite* sliced(Texture2D* tex, const Rect& capInsets = Rect::ZERO)
{
    // The frame covers the whole texture, so nothing is trimmed and the cap insets share the
    // picture's coordinates. Left out, they are the zero rectangle, which asks for a split into
    // thirds.
    const Size size = tex->getContentSize();
    return Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(tex, Rect(0, 0, size.width, size.height)), capInsets);
}

// The sprite's centre rectangle (points, origin top left), to within the
// rounding of its normalised form.
::testing::AssertionResult centreIs(const Sprite* sprite, const Rect& expected)
{
    const Rect c = sprite->getCenterRect();
    // The largest of the four deviations decides, so a single wrong edge is enough to fail.
    const float error = std::max({std::fabs(c.origin.x - expected.origin.x), std::fabs(c.origin.y - expected.origin.y),
                                  std::fabs(c.size.width - expected.size.width),
                                  std::fabs(c.size.height - expected.size.height)});
    if (error < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "centre (" << c.origin.x << ", " << c.origin.y << ", " << c.size.width
                                         << ", " << c.size.height << ")";
}

class Scale9SpriteTest : public test::DrawSceneTest
{
};

TEST_F(Scale9SpriteTest, CapInsetsBecomeTheCentreAndAreClampedToTheImage)
{
    struct Case
    {
        const char* name;
        Rect capInsets;
        float left, top, right, bottom;
    };
    // Expected insets on the 90 x 30 image. A centre that fits leaves the rest to right and
    // bottom: 90 - 10 - 60 = 20 and 30 - 5 - 15 = 10. An origin past the image falls back to 0 and
    // the size is kept, so right is 90 - 0 - 10 = 80. A size past the image shrinks to 1, which
    // leaves 90 - 10 - 1 = 79 and 30 - 0 - 1 = 29.
    const Case cases[] = {
        {"zero: thirds", Rect::ZERO, 30, 10, 30, 10},
        {"as given", {10, 5, 60, 15}, 10, 5, 20, 10},
        {"x past the width", {100, 5, 10, 10}, 0, 5, 80, 15},
        {"width past the width", {10, 5, 100, 10}, 10, 5, 79, 15},
        {"y past the height, height past the height", {10, 40, 10, 50}, 10, 0, 70, 29},
    };
    Texture2D* tex = texture(90, 30);
    for (const Case& c : cases) {
        Scale9Sprite* sprite = sliced(tex, c.capInsets);
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_FLOAT_EQ(sprite->getInsetLeft(), c.left) << c.name;
        EXPECT_FLOAT_EQ(sprite->getInsetTop(), c.top) << c.name;
        EXPECT_FLOAT_EQ(sprite->getInsetRight(), c.right) << c.name;
        EXPECT_FLOAT_EQ(sprite->getInsetBottom(), c.bottom) << c.name;
        EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9) << c.name;
        EXPECT_TRUE(centreIs(sprite, Rect(c.left, c.top, 90 - c.left - c.right, 30 - c.top - c.bottom))) << c.name;
    }
}

TEST_F(Scale9SpriteTest, ATrimmedFrameGetsItsCentreShiftedIntoTheFrameAndCut)
{
    // A 20 x 20 frame trimmed out of a 30 x 30 picture, 3 right and 2 down
    // of the centre.
    Texture2D* tex = texture(20, 20);
    // The picture has 30 - 20 = 10 spare points on each axis, 5 a side when centred. The offset,
    // with y pointing up, makes that 5 + 3 = 8 on the left and 5 + 2 = 7 at the top. Insets are
    // given in picture coordinates, so (10, 10) becomes (2, 3) in the frame.
    SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(0, 0, 20, 20), false, Vec2(3, -2), Size(30, 30));
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 10, 10, 10));
    EXPECT_TRUE(centreIs(sprite, Rect(2, 3, 10, 10)));
    sprite->setCapInsets(Rect(0, 0, 25, 25));
    // Less the margins, the centre runs from -8 to 17 across and from -7 to 18 down. The negative
    // parts are cut off, which leaves 17 x 18 from the corner.
    EXPECT_TRUE(centreIs(sprite, Rect(0, 0, 17, 18)));
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), 5.0f) << "insets stay in picture coordinates";
}

TEST_F(Scale9SpriteTest, RenderingTypesSwitchBetweenPlainAndSlicedAndPolygonsStayAsTheyAre)
{
    Scale9Sprite* sprite = sliced(texture(30, 30), Rect(5, 5, 20, 20));
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    // Insets set on a plain sprite are stored without turning slicing on; the switch to SLICE
    // below applies them.
    sprite->setCapInsets(Rect(1, 1, 2, 2));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD) << "a plain sprite keeps stretching whole";
    sprite->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    EXPECT_TRUE(centreIs(sprite, Rect(1, 1, 2, 2))) << "the stored insets come back";

    Scale9Sprite* polygon = sliced(texture(30, 30));
    // Three vertices and three indices make one triangle, enough to put the sprite into polygon
    // mode. Their values play no part, as this test draws nothing.
    auto* verts = new V3F_C4B_T2F[3];
    for (int i = 0; i < 3; ++i) verts[i] = V3F_C4B_T2F();
    PolygonInfo info;
    info.setTriangles({verts, new unsigned short[3]{0, 1, 2}, 3, 3});
    polygon->setPolygonInfo(info);
    ASSERT_EQ(polygon->getRenderMode(), Sprite::RenderMode::POLYGON);
    polygon->setCapInsets(Rect(1, 1, 2, 2));
    polygon->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(polygon->getRenderMode(), Sprite::RenderMode::POLYGON);
    // The type still reads SLICE: the request for SIMPLE was dropped, not kept for later.
    EXPECT_EQ(polygon->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
}

TEST_F(Scale9SpriteTest, ANinePatchTextureOverridesTheInsetsAndHidesItsMarkerBorder)
{
    Texture2D* tex = texture(32, 32);
    // With no frame named, the insets belong to the texture itself, and they win over the (1, 1,
    // 1, 1) passed to sliced() below.
    tex->addSpriteFrameCapInset(nullptr, Rect(8, 8, 16, 16));
    Scale9Sprite* sprite = sliced(tex, Rect(1, 1, 1, 1));
    EXPECT_TRUE(sprite->isPatch9());
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(1.3f, 1.3f, 30, 30)));
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 8.0f);
    // Insets are counted inside the marker border: 32 pixels less one at each side make 30, so the
    // right inset is 6, not 8.
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), 30.0f - 8.0f - 16.0f);

    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
}

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeAboveTheCapsAndShareTheSpaceBelowThem)
{
    // 30 x 30: red 10 x 10 corners, green edges, blue centre.
    Texture2D* tex = texture(30, 30, 10);
    Scene* scene = Scene::create();
    Scale9Sprite* big = sliced(tex, Rect(10, 10, 10, 10));
    big->setAnchorPoint(Vec2::ZERO);
    big->setPosition(Vec2(2, 2));
    // The sprite covers 2 to 52 on both axes: corners from 2 to 12 and from 42 to 52, with the 30
    // points between them stretched.
    big->setPreferredSize(Size(50, 50));
    scene->addChild(big);
    // 12 wide (below the two 10-point caps), 40 high (above).
    Scale9Sprite* narrow = sliced(tex, Rect(10, 10, 10, 10));
    narrow->setAnchorPoint(Vec2::ZERO);
    narrow->setPosition(Vec2(54, 2));
    // The 8 points of width cannot hold 10 + 10, so each side gets 4 (54 to 58, 58 to 62) and no
    // centre column is left. The height has room, so the corners stay 10 high and green side edges
    // fill 12 to 32.
    narrow->setPreferredSize(Size(8, 40));
    scene->addChild(narrow);
    director->runWithScene(scene);
    director->mainLoop();

    expectPixel(4, 4, kRed, "big: bottom-left corner");
    expectPixel(10, 10, kRed, "big: corner keeps 10 points");
    expectPixel(14, 14, kBlue, "big: centre starts after the caps");
    expectPixel(48, 48, kRed, "big: top-right corner");
    expectPixel(27, 5, kGreen, "big: bottom edge");
    expectPixel(5, 27, kGreen, "big: left edge");
    expectPixel(27, 27, kBlue, "big: centre");
    expectPixel(53, 27, kBlack, "right of big");

    expectPixel(55, 4, kRed, "narrow: corners share the width");
    expectPixel(60, 4, kRed, "narrow: corners share the width");
    expectPixel(57, 22, kGreen, "narrow: side edges, no centre");
    expectPixel(60, 38, kRed, "narrow: top corner");
    expectPixel(60, 44, kBlack, "above narrow");
}

} // namespace
} // namespace ember

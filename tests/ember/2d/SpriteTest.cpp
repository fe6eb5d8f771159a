// Sprite geometry without drawing: quads of plain, rotated, trimmed and
// flipped frames, stretching, nine slices, polygons and colours.
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"

#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/renderer/TextureAtlas.h"
#include "ember/renderer/TextureCache.h"

namespace ember {
namespace {

using test::makeTexture;

// Adds nothing to the base fixture; it only gives the tests below their suite name.
class SpriteTest : public test::SpriteResourceTest
{};

// One expected vertex. x and y are in the sprite's own space with y growing upwards, while u and v
// are fractions of the texture with v growing downwards, so a sprite's bottom edge has the larger
// v unless it is flipped or rotated.
struct Corner
{
    float x, y, u, v;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
void expectQuad(const V3F_C4B_T2F_Quad& quad, const Corner (&expected)[4], const char* what)
{
    // The order must match both the names below and the rows of expected corners, because the loop
    // pairs all three by index alone.
    const V3F_C4B_T2F* corners[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    const char* names[4] = {"bottom-left", "bottom-right", "top-left", "top-right"};
    for (int i = 0; i < 4; ++i) {
        // Both the case and the corner go into the trace, as the expectations inside the loop
        // would otherwise report only values.
        SCOPED_TRACE(std::string(what) + ", " + names[i]);
        EXPECT_NEAR(corners[i]->vertices.x, expected[i].x, 1e-4f);
        EXPECT_NEAR(corners[i]->vertices.y, expected[i].y, 1e-4f);
        EXPECT_NEAR(corners[i]->texCoords.u, expected[i].u, 1e-5f);
        EXPECT_NEAR(corners[i]->texCoords.v, expected[i].v, 1e-5f);
    }
}

TEST_F(SpriteTest, CreateShowsTheWhiteTextureWithNothingToDraw)
{
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    Texture2D* white = Director::getInstance()->getTextureCache()->getTextureForKey("/em_2x2_white_image");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(sprite->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    // The texture is 2 x 2, yet the rectangle shown is empty, so the sprite has a valid texture
    // but covers no area.
    EXPECT_EQ(sprite->getTextureRect(), Rect());
    EXPECT_EQ(sprite->getContentSize(), Size());
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The white texture is not premultiplied.
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // A second sprite shares the cached texture; a null texture never stays.
    Sprite* other = Sprite::createWithTexture(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getTexture(), white);
    // The cast fixes the argument type to Texture2D*, so the choice of overload does not rest on a
    // bare nullptr.
    other->setTexture(static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(other->getTexture(), white);
}

TEST_F(SpriteTest, CreatorsFailForUnknownFilesAndFrames)
{
    // A failed lookup gives no sprite at all, unlike createWithTexture(nullptr) above, which still
    // returns one showing the white texture.
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nobody.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName(""), nullptr);
}

// Frames of a 100 x 200 page, shown as sprites: where the corners land in
// the sprite and in the texture.
struct FrameCase
{
    const char* what;
    // Origin in the page as stored, but width and height as the picture stands upright. A rotated
    // 30 x 40 frame therefore covers 40 x 30 texels: u runs from 10 to 50 and v from 20 to 50.
    Rect rectInPixels;
    bool rotated;
    // Shift of the trimmed picture's centre from the centre of the original, with y upwards. For
    // (4, -2) in 50 x 60, the left edge is (50 - 30) / 2 + 4 = 14 and the bottom is (60 - 40) / 2
    // - 2 = 8. Flipping negates one part: x gives 10 - 4 = 6, y gives 10 + 2 = 12.
    Vec2 offset;
    // Size before trimming, which becomes the sprite's content size even though the quad covers
    // only the trimmed part.
    Size original;
    bool flipX, flipY;
    Corner corners[4];
};

TEST_F(SpriteTest, QuadsOfFramesTable)
{
    // These must equal the page size passed to makeTexture below, since every expected u and v is
    // a pixel position divided by them.
    constexpr float W = 100.0f, H = 200.0f;
    const FrameCase cases[] = {
        {"plain", {10, 20, 30, 40}, false, {0, 0}, {30, 40}, false, false,
         {{0, 0, 10 / W, 60 / H}, {30, 0, 40 / W, 60 / H}, {0, 40, 10 / W, 20 / H}, {30, 40, 40 / W, 20 / H}}},
        // Stored turned clockwise: the region is 40 wide and 30 high.
        {"rotated", {10, 20, 30, 40}, true, {0, 0}, {30, 40}, false, false,
         {{0, 0, 10 / W, 20 / H}, {30, 0, 10 / W, 50 / H}, {0, 40, 50 / W, 20 / H}, {30, 40, 50 / W, 50 / H}}},
        // Trimmed: 30 x 40 inside 50 x 60, its centre 4 right and 2 down.
        {"trimmed", {10, 20, 30, 40}, false, {4, -2}, {50, 60}, false, false,
         {{14, 8, 10 / W, 60 / H}, {44, 8, 40 / W, 60 / H}, {14, 48, 10 / W, 20 / H}, {44, 48, 40 / W, 20 / H}}},
        // Flipping mirrors the trim offset and swaps the texture's sides.
        {"trimmed, flipped x", {10, 20, 30, 40}, false, {4, -2}, {50, 60}, true, false,
         {{6, 8, 40 / W, 60 / H}, {36, 8, 10 / W, 60 / H}, {6, 48, 40 / W, 20 / H}, {36, 48, 10 / W, 20 / H}}},
        {"trimmed, flipped y", {10, 20, 30, 40}, false, {4, -2}, {50, 60}, false, true,
         {{14, 12, 10 / W, 20 / H}, {44, 12, 40 / W, 20 / H}, {14, 52, 10 / W, 60 / H}, {44, 52, 40 / W, 60 / H}}},
        {"rotated, flipped x", {10, 20, 30, 40}, true, {0, 0}, {30, 40}, true, false,
         {{0, 0, 10 / W, 50 / H}, {30, 0, 10 / W, 20 / H}, {0, 40, 50 / W, 50 / H}, {30, 40, 50 / W, 20 / H}}},
        {"rotated, flipped y", {10, 20, 30, 40}, true, {0, 0}, {30, 40}, false, true,
         {{0, 0, 50 / W, 20 / H}, {30, 0, 50 / W, 50 / H}, {0, 40, 10 / W, 20 / H}, {30, 40, 10 / W, 50 / H}}},
    };

    Texture2D* page = makeTexture(100, 200);
    ASSERT_NE(page, nullptr);
    for (const FrameCase& c : cases) {
        SpriteFrame* frame = SpriteFrame::createWithTexture(page, c.rectInPixels, c.rotated, c.offset, c.original);
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr) << c.what;
        // The flips come after creation, so the setters themselves have to rebuild a quad that
        // already exists. On a rotated frame, flipping x swaps the v values and flipping y swaps
        // the u values.
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        EXPECT_EQ(sprite->getContentSize(), c.original) << c.what;
        EXPECT_TRUE(sprite->isFrameDisplayed(frame)) << c.what;
        expectQuad(sprite->getQuad(), c.corners, c.what);
        // The render command reads the sprite's own quad.
        EXPECT_EQ(sprite->getPolygonInfo().triangles.verts, &sprite->getQuad().tl) << c.what;
        // Two triangles of three indices each, sharing the quad's four vertices.
        EXPECT_EQ(sprite->getPolygonInfo().triangles.indexCount, 6) << c.what;
    }
}

TEST_F(SpriteTest, FramesFollowTheContentScaleFactor)
{
    // Two pixels per point from here on: frames are created in pixels, while their plain getters
    // and the sprite's sizes answer in points.
    Director::getInstance()->setContentScaleFactor(2.0f);
    Texture2D* page = makeTexture(128, 128);
    SpriteFrame* frame = SpriteFrame::createWithTexture(page, Rect(0, 0, 64, 32), false, Vec2(8, 4), Size(80, 40));
    EXPECT_EQ(frame->getRect(), Rect(0, 0, 32, 16));
    EXPECT_EQ(frame->getOffset(), Vec2(4, 2));
    EXPECT_EQ(frame->getOriginalSize(), Size(40, 20));

    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    // Texture coordinates come from pixels.
    EXPECT_NEAR(sprite->getQuad().tr.texCoords.u, 64.0f / 128.0f, 1e-6f);
    // The stored height is 32 pixels of 128. Dividing the 16 points by the pixel height instead
    // would halve the coordinate.
    EXPECT_NEAR(sprite->getQuad().bl.texCoords.v, 32.0f / 128.0f, 1e-6f);

    // A frame made from what the sprite shows converts back to pixels.
    auto* plain = Sprite::createWithTexture(page, Rect(2, 4, 10, 20));
    SpriteFrame* shown = plain->getSpriteFrame();
    EXPECT_EQ(shown->getRectInPixels(), Rect(4, 8, 20, 40));
    EXPECT_TRUE(plain->isFrameDisplayed(shown));
}

TEST_F(SpriteTest, StretchingAPlainSpriteScalesItsQuadAndOffset)
{
    Texture2D* page = makeTexture(64, 64);
    SpriteFrame* frame = SpriteFrame::createWithTexture(page, Rect(0, 0, 20, 10), false, Vec2(2, 1), Size(30, 20));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // Half the trimmed margin plus the frame's offset: (30 - 20) / 2 + 2 = 7 and (20 - 10) / 2 + 1
    // = 6.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(7, 6));
    sprite->setContentSize(Size(60, 40));
    // The factor is measured against the untrimmed 30 x 20, not the 20 x 10 picture, so the
    // transparent margin grows along with the picture.
    EXPECT_EQ(sprite->getStretchFactor(), Vec2(2, 2));
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(14, 12));
    // The picture grows to 40 x 20 from the scaled offset, 14 + 20 x 2 = 54 and 12 + 10 x 2 = 32,
    // while the texture coordinates stay as they were.
    expectQuad(sprite->getQuad(),
               {{14, 12, 0, 10 / 64.0f}, {54, 12, 20 / 64.0f, 10 / 64.0f}, {14, 32, 0, 0}, {54, 32, 20 / 64.0f, 0}},
               "stretched");

    // A sprite without a picture stretches to nothing instead of NaN.
    Sprite* empty = Sprite::create();
    // The original size is zero here, so a plain division would give 10 / 0, and infinity times a
    // zero width is NaN.
    empty->setContentSize(Size(10, 10));
    EXPECT_EQ(empty->getStretchFactor(), Vec2(0, 0));
    EXPECT_EQ(empty->getQuad().tr.vertices.x, 0.0f);
}

TEST_F(SpriteTest, NineSlicesStretchOnlyTheCentre)
{
    Texture2D* page = makeTexture(30, 30);
    Sprite* sprite = Sprite::createWithTexture(page, Rect(0, 0, 30, 30));
    // The middle third, measured from the top.
    sprite->setCenterRectNormalized(Rect(1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 1 / 3.0f));
    ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    // Nine slices of four vertices, with six indices for each slice.
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 36);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.indexCount, 54);
    // Set as fractions, read back in points: a third of 30 is 10.
    const Rect centre = sprite->getCenterRect();
    EXPECT_NEAR(centre.origin.x, 10, 1e-4f);
    EXPECT_NEAR(centre.origin.y, 10, 1e-4f);
    EXPECT_NEAR(centre.size.width, 10, 1e-4f);

    // The fixed borders take 10 on each side, leaving 90 - 20 = 70 by 60 - 20 = 40 for the centre.
    sprite->setContentSize(Size(90, 60));
    // Kept for the rest of the test: later resizes and colour changes are read through this
    // pointer, so they must rewrite the vertices in place rather than allocate new ones.
    const V3F_C4B_T2F* v = sprite->getPolygonInfo().triangles.verts;
    // Slice 4 (the centre) spans 10..80 x 10..50; the corners keep 10 x 10.
    const V3F_C4B_T2F_Quad* slices = reinterpret_cast<const V3F_C4B_T2F_Quad*>(v);
    // Slices are numbered row by row from the bottom left, three to a row: 0 is bottom-left, 2
    // bottom-right, 4 the centre and 8 top-right.
    EXPECT_NEAR(slices[4].bl.vertices.x, 10, 1e-4f);
    EXPECT_NEAR(slices[4].tr.vertices.x, 80, 1e-4f);
    EXPECT_NEAR(slices[4].tr.vertices.y, 50, 1e-4f);
    EXPECT_NEAR(slices[8].tr.vertices.x, 90, 1e-4f);
    EXPECT_NEAR(slices[8].tr.vertices.y, 60, 1e-4f);
    EXPECT_NEAR(slices[0].tr.vertices.x, 10, 1e-4f);
    // The bottom-left slice samples the bottom-left third of the texture.
    EXPECT_NEAR(slices[0].bl.texCoords.u, 0.0f, 1e-5f);
    // The bottom of the sprite samples the bottom of the texture, where v is 1; one third further
    // up it is 2/3.
    EXPECT_NEAR(slices[0].bl.texCoords.v, 1.0f, 1e-5f);
    EXPECT_NEAR(slices[0].tr.texCoords.u, 1 / 3.0f, 1e-5f);
    EXPECT_NEAR(slices[0].tr.texCoords.v, 2 / 3.0f, 1e-5f);

    // Narrower than its fixed columns: each at half the width, no centre.
    sprite->setContentSize(Size(16, 60));
    // The two fixed columns need 20 but only 16 is there, so each shrinks to 10 x 16 / 20 = 8.
    // Unshrunk they would overlap and the centre would have a negative width.
    EXPECT_NEAR(slices[0].br.vertices.x, 8, 1e-4f);
    EXPECT_NEAR(slices[4].br.vertices.x - slices[4].bl.vertices.x, 0, 1e-4f);
    EXPECT_NEAR(slices[2].br.vertices.x, 16, 1e-4f);

    // Opacity reaches every slice.
    sprite->setOpacity(128);
    EXPECT_EQ(slices[7].tl.colors.a, 128);

    // The same centre again changes nothing; the whole rectangle ends the slicing.
    sprite->setCenterRectNormalized(Rect(1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 1 / 3.0f));
    // An unchanged pointer shows that the slices were not built again.
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts, v);
    // After this call the sprite draws from its own quad, so v and slices no longer describe what
    // it shows and must not be read.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts, &sprite->getQuad().tl);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
}

// A triangle polygon over a 10 x 10 picture.
PolygonInfo trianglePolygon()
{
    // The trailing () value-initialises the vertices, because only their positions are set below.
    auto* verts = new V3F_C4B_T2F[3]();
    verts[0].vertices = {0, 0, 0};
    verts[1].vertices = {10, 0, 0};
    verts[2].vertices = {0, 10, 0};
    auto* indices = new unsigned short[3]{0, 1, 2};
    PolygonInfo info;
    info.setTriangles({verts, indices, 3, 3});
    // Matches the 10 x 10 size of the frames that use this polygon, the box in which the tests
    // expect the points to be mirrored.
    info.rect = Rect(0, 0, 10, 10);
    return info;
}

TEST_F(SpriteTest, PolygonFramesFlipTheirPointsAndPlainFramesShowTheirRectangle)
{
    Texture2D* page = makeTexture(32, 32);
    SpriteFrame* polygonFrame = SpriteFrame::createWithTexture(page, Rect(0, 0, 10, 10), false, Vec2(), Size(10, 10));
    // The polygon is what sets this frame apart from a plain one and makes a sprite created from
    // it choose POLYGON mode.
    polygonFrame->setPolygonInfo(trianglePolygon());
    ASSERT_TRUE(polygonFrame->hasPolygonInfo());

    Sprite* sprite = Sprite::createWithSpriteFrame(polygonFrame);
    ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    // The sprite holds its own copy.
    EXPECT_NE(sprite->getPolygonInfo().triangles.verts, polygonFrame->getPolygonInfo().triangles.verts);
    sprite->setFlippedX(true);
    // Mirrored in a width of 10: x = 10 becomes 0, and x = 0 becomes 10.
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts[1].vertices.x, 0.0f);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts[0].vertices.x, 10.0f);
    // Only the sprite's copy is mirrored. Flipping the frame's points would turn the picture for
    // every other sprite sharing the frame.
    EXPECT_EQ(polygonFrame->getPolygonInfo().triangles.verts[0].vertices.x, 0.0f);

    // A plain frame shows its rectangle, not the triangles of the frame
    // before.
    SpriteFrame* plain = SpriteFrame::createWithTexture(makeTexture(8, 8), Rect(0, 0, 4, 4));
    // One call has to replace the texture, the mode and the vertices together. The flip set above
    // survives it, so the left corners sample u = 4 / 8 = 0.5 and the right ones 0.
    sprite->setSpriteFrame(plain);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getTexture(), plain->getTexture());
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
    // Flipped, as the sprite still is.
    expectQuad(sprite->getQuad(), {{0, 0, 0.5f, 0.5f}, {4, 0, 0, 0.5f}, {0, 4, 0.5f, 0}, {4, 4, 0, 0}}, "plain frame");
}

// Polygon frames in turn (an animation's): each shows flipped as the sprite
// is and in its colour, however many frames went before.
TEST_F(SpriteTest, PolygonFramesInTurnKeepTheSpritesFlipsAndColour)
{
    Texture2D* page = makeTexture(32, 32);
    SpriteFrame* first = SpriteFrame::createWithTexture(page, Rect(0, 0, 10, 10), false, Vec2(), Size(10, 10));
    first->setPolygonInfo(trianglePolygon());
    SpriteFrame* second = SpriteFrame::createWithTexture(page, Rect(10, 0, 10, 10), false, Vec2(), Size(10, 10));
    second->setPolygonInfo(trianglePolygon());

    Sprite* sprite = Sprite::createWithSpriteFrame(first);
    // Flips and colour are set before the first change of frame and never again, so each later
    // frame must pick them up from the sprite.
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    sprite->setColor(Color3B(0, 0, 255));
    sprite->setOpacity(180);
    // The second frame comes round twice on purpose: had its own points been mirrored on the first
    // visit, the next one would mirror them back.
    for (SpriteFrame* frame : {second, first, second}) {
        sprite->setSpriteFrame(frame);
        ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
        const V3F_C4B_T2F* verts = sprite->getPolygonInfo().triangles.verts;
        // (0, 0), (10, 0), (0, 10) mirrored in a 10 x 10 box.
        EXPECT_EQ(verts[0].vertices.x, 10.0f);
        EXPECT_EQ(verts[0].vertices.y, 10.0f);
        EXPECT_EQ(verts[1].vertices.x, 0.0f);
        EXPECT_EQ(verts[2].vertices.y, 0.0f);
        // Polygon vertices are compared with the sprite's quad, which must therefore keep its
        // colour current even while it is not the shape drawn.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(verts[i].colors, sprite->getQuad().bl.colors);
    }
    EXPECT_EQ(sprite->getQuad().bl.colors.a, 180);
    EXPECT_EQ(first->getPolygonInfo().triangles.verts[0].vertices.x, 0.0f) << "the frame keeps its own";
}

TEST_F(SpriteTest, PolygonInfoCopiesAreDeepAndOwned)
{
    V3F_C4B_T2F_Quad quad;
    quad.tr.vertices.x = 7;
    PolygonInfo borrowed;
    // This points at the local quad without copying, so the quad has to outlive it.
    borrowed.setQuad(&quad);
    EXPECT_FALSE(borrowed.isVertsOwner);
    PolygonInfo copy = borrowed;
    EXPECT_TRUE(copy.isVertsOwner);
    EXPECT_NE(copy.triangles.verts, borrowed.triangles.verts);
    // Vertex 2 is the top right: a quad lies in memory as top-left, bottom-left, top-right,
    // bottom-right.
    EXPECT_EQ(copy.triangles.verts[2].vertices.x, 7.0f);
    // Two triangles that share the diagonal between vertices 1 (bottom-left) and 2 (top-right).
    const unsigned short expected[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(copy.triangles.indices[i], expected[i]);
    // The reference makes the next line a self-assignment, which must not release the arrays it is
    // about to copy from.
    PolygonInfo& same = copy;
    copy = same;
    EXPECT_EQ(copy.triangles.vertCount, 4);

    V3F_C4B_T2F_Quad nine[9];
    borrowed.setQuads(nine, 9);
    // The last index belongs to quad 8, whose vertices start at 8 x 4 = 32; the pattern ends in 1,
    // giving 33. The index list made for one quad has to grow to nine here.
    EXPECT_EQ(borrowed.triangles.indices[53], 33);
    EXPECT_EQ(borrowed.triangles.indexCount, 54);
}

TEST_F(SpriteTest, ColourFollowsOpacityWhenPremultiplied)
{
    Sprite* sprite = Sprite::createWithTexture(makeTexture(4, 4));
    // Raw uploads are not premultiplied.
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);
    EXPECT_EQ(sprite->getQuad().bl.colors, Color4B(200, 100, 50, 128));
    // Changing the flag is enough to recompute the vertex colours, with no new setColor. The alpha
    // itself is not scaled.
    sprite->setOpacityModifyRGB(true);
    // Truncated products: 200 x 128/255 = 100.39.
    EXPECT_EQ(sprite->getQuad().tr.colors, Color4B(100, 50, 25, 128));
}

TEST_F(SpriteTest, DescriptionNamesTagAndTexture)
{
    Sprite* sprite = Sprite::createWithTexture(makeTexture(4, 4));
    sprite->setTag(7);
    // rfind with position 0 matches only at the very start, so this tests a prefix and leaves out
    // the texture id, which can differ between runs.
    EXPECT_EQ(sprite->getDescription().rfind("<Sprite | Tag = 7, TextureID = ", 0), 0u);
}

TEST_F(SpriteTest, AnimationCacheFramesCanBeShownByName)
{
    Texture2D* page = makeTexture(16, 16);
    Animation* walk = Animation::create();
    walk->addSpriteFrame(SpriteFrame::createWithTexture(page, Rect(0, 0, 8, 8)));
    walk->addSpriteFrame(SpriteFrame::createWithTexture(page, Rect(8, 0, 8, 8)));
    AnimationCache::getInstance()->addAnimation(walk, "walk");

    Sprite* sprite = Sprite::createWithTexture(page);
    // Frame indices count from zero, so 1 is the second frame added.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(sprite->getTextureRect(), Rect(8, 0, 8, 8));
    // One past the last frame, then an unknown animation, then a negative index: each must leave
    // the sprite on the frame it already shows.
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    sprite->setDisplayFrameWithAnimationName("run", 0);
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    EXPECT_EQ(sprite->getTextureRect(), Rect(8, 0, 8, 8));
}

TEST_F(SpriteTest, BatchedSpritesWriteTheirQuadWhenDirtyOnly)
{
    Texture2D* page = makeTexture(64, 64);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(page);
    ASSERT_NE(batch, nullptr);
    Sprite* parent = Sprite::createWithTexture(page, Rect(0, 0, 10, 10));
    Sprite* child = Sprite::createWithTexture(page, Rect(10, 0, 4, 4));
    batch->addChild(parent);
    // The child is added to the parent, not to the batch, yet it must join the same batch and
    // atlas, because the parent is already in it.
    parent->addChild(child);
    ASSERT_EQ(parent->getRenderMode(), Sprite::RenderMode::QUAD_BATCHNODE);
    ASSERT_EQ(child->getBatchNode(), batch);
    ASSERT_EQ(child->getTextureAtlas(), batch->getTextureAtlas());

    // A batched sprite keeps the batch texture.
    parent->setTexture(makeTexture(8, 8));
    // A batch draws all its quads with one texture, so a sprite inside it cannot switch to
    // another.
    EXPECT_EQ(parent->getTexture(), page);

    parent->setPosition(100, 50);
    child->setPosition(20, 0);
    // Positions reach the atlas only here: dirty sprites write their transformed corners and then
    // count as clean.
    batch->updateTransform();
    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    const ssize_t childIndex = child->getAtlasIndex();
    // Checked before the value is used to index the atlas array below.
    ASSERT_GE(childIndex, 0);
    // Parent centred at (100, 50): its corner at (95, 45); the child at 20 from it.
    EXPECT_NEAR(quads[parent->getAtlasIndex()].bl.vertices.x, 95, 1e-4f);
    // A child's position counts from its parent's bottom-left corner: 95 + 20 puts its centre at
    // 115, and half its width of 4 puts the corner at 113.
    EXPECT_NEAR(quads[childIndex].bl.vertices.x, 95 + 20 - 2, 1e-4f);
    EXPECT_NEAR(quads[childIndex].bl.vertices.y, 45 - 2, 1e-4f);
    EXPECT_FALSE(child->isDirty());

    // Clean sprites leave their atlas quad alone.
    batch->getTextureAtlas()->getQuads()[childIndex].bl.vertices.x = -1;
    batch->updateTransform();
    // The marker -1 survives the second update, which proves that the quad was not written again.
    EXPECT_EQ(quads[childIndex].bl.vertices.x, -1);

    // A hidden parent collapses the child's quad.
    parent->setVisible(false);
    batch->updateTransform();
    // The child's own visibility was never changed; hiding the parent alone must make the child
    // rewrite its quad, this time with zeros.
    EXPECT_EQ(quads[childIndex].tr.vertices.x, 0);
    EXPECT_EQ(quads[childIndex].tr.vertices.y, 0);

    // Out of the batch: a plain quad sprite again.
    batch->removeChild(parent, true);
    EXPECT_EQ(child->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(child->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    // The quad is back in the sprite's own space, where the right edge is simply the width of 4
    // and no longer a position within the batch.
    EXPECT_EQ(child->getQuad().tr.vertices.x, 4);
}

} // namespace
} // namespace ember

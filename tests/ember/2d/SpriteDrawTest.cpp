// Sprites drawn for real through the director's frame into an offscreen
// GL ES 2.0 surface, pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>

#include "SpriteTestSupport.h"

#include "ember/2d/Camera.h"
#include "ember/2d/PolygonInfo.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/SpriteFromBase64.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/TextureCache.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

// Draws sprites in a 128 x 128 scene, then checks chosen pixels and the renderer's counters. The
// fixture writes two pages of four coloured quadrants and opens the scene; a test builds its
// nodes, hands the scene to the director with runWithScene() and draws a frame with mainLoop().
// Pixels, counters and isInsideBounds() are read after that call, since they tell about the frame
// just drawn. The quadrants differ in colour, so a wrong turn, flip or cut shows as swapped
// colours. Node places have y upwards, while page rows and texture coordinates run downwards.
constexpr int kSize = 128;

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::Rgb;

// A side x side page of quadrants: red top left, green top right, blue
// bottom left, white bottom right.
std::vector<std::uint8_t> quadrantPixels(int side = 4)
{
    // Four bytes a pixel, top row first. With side 4, half is 2, so pixel (1, 2) is blue. The side
    // must be even for equal quadrants.
    std::vector<std::uint8_t> pixels;
    const int half = side / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Rgb c = y < half ? (x < half ? kRed : kGreen) : (x < half ? kBlue : kWhite);
            pixels.insert(pixels.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255});
        }
    }
    return pixels;
}

// Packs three bytes into a 24-bit number and writes it as four letters of six bits, highest bits
// first: "Man" becomes "TWFu". Empty input gives an empty text.
std::string base64Encode(const std::string& bytes)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // The size is unsigned, so the test adds to i instead of subtracting from the size, which
    // would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts drop the sign first: where char is signed, a byte such as 0x89, the first of a
        // PNG, would otherwise fill the higher bits with ones.
        const unsigned n = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
    }
    // One or two bytes are left, and the absent low bits count as zero: "M" becomes "TQ==", "Ma"
    // becomes "TWE=".
    if (i < bytes.size()) {
        unsigned n = std::uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= std::uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Joins the resource folder of one base with the offscreen scene of the other. The test is skipped
// when the scene cannot be opened.
class SpriteDrawTest : public test::SpriteResourceTest, public test::HeadlessScene
{
protected:
    void SetUp() override
    {
        SpriteResourceTest::SetUp();
        // A skip inside the base's SetUp() returns from that function only, so it has to be looked
        // for here before going on.
        if (IsSkipped()) return;
        std::string reason;
        if (!openScene(kSize, kSize, &reason)) GTEST_SKIP() << reason;
        ASSERT_TRUE(test::writePNG(dir.file("quads.png"), 4, 4, quadrantPixels()));
        // Drawn at its own size: sprites of it need no scale.
        ASSERT_TRUE(test::writePNG(dir.file("quads40.png"), 40, 40, quadrantPixels(40)));
    }
    void TearDown() override
    {
        // googletest calls TearDown() after a skipped SetUp() too, so closeScene() also runs when
        // openScene() failed or was never reached. The order is the reverse of that in SetUp().
        closeScene();
        SpriteResourceTest::TearDown();
    }

    // Quadrant centres of a 40 x 40 sprite centred at (cx, cy), in the
    // order top left, top right, bottom left, bottom right.
    void expectQuadrants(int cx, int cy, Rgb tl, Rgb tr, Rgb bl, Rgb br, const char* what)
    {
        // y grows upwards in the window, so the top row is at cy + 10. A quadrant is 20 pixels
        // wide and is read in its middle, far enough from the other colours that filtering at the
        // edges cannot mix them in.
        expectPixel(cx - 10, cy + 10, tl, what);
        expectPixel(cx + 10, cy + 10, tr, what);
        expectPixel(cx - 10, cy - 10, bl, what);
        expectPixel(cx + 10, cy - 10, br, what);
    }
};

Sprite* placed(Sprite* sprite, float x, float y, Scene* scene)
{
    // A 4 x 4 page comes out 40 x 40, the size expectQuadrants() reads. The sprite must not be
    // null, as it is used at once.
    sprite->setScale(10.0f);
    sprite->setPosition(x, y);
    scene->addChild(sprite);
    return sprite;
}

// Four sprites stand 60 pixels apart, so none covers another, and a fifth lies outside the window.
// The second frame checks that culling is decided anew.
TEST_F(SpriteDrawTest, SpritesDrawTheirPicturesTheRightWayRound)
{
    Scene* scene = Scene::create();
    Sprite* plain = Sprite::create("quads.png");
    ASSERT_NE(plain, nullptr);
    placed(plain, 30, 30, scene);
    Sprite* flipped = placed(Sprite::create("quads.png"), 90, 30, scene);
    flipped->setFlippedX(true);

    // The whole page as a frame stored turned clockwise: shown turned back.
    SpriteFrame* rotated = SpriteFrame::createWithTexture(plain->getTexture(), Rect(0, 0, 4, 4), true, Vec2(), Size(4, 4));
    placed(Sprite::createWithSpriteFrame(rotated), 30, 90, scene);

    // The white texture takes the node's colour.
    Sprite* tinted = Sprite::create();
    tinted->setTextureRect(Rect(0, 0, 20, 20));
    tinted->setColor(Color3B(255, 255, 0));
    tinted->setPosition(90, 90);
    scene->addChild(tinted);

    // Far outside the window: culled.
    Sprite* away = placed(Sprite::create("quads.png"), 5000, 5000, scene);

    director->runWithScene(scene);
    director->mainLoop();

    expectQuadrants(30, 30, kRed, kGreen, kBlue, kWhite, "plain");
    expectQuadrants(90, 30, kGreen, kRed, kWhite, kBlue, "flipped x");
    // Turned back a quarter anticlockwise, the page's top right comes to the top left: red green
    // over blue white becomes green white over red blue.
    expectQuadrants(30, 90, kGreen, kWhite, kRed, kBlue, "rotated frame");
    expectPixel(90, 90, {255, 255, 0}, "tinted white sprite");
    expectPixel(70, 64, {0, 0, 0}, "clear colour between the sprites");
    EXPECT_FALSE(away->isInsideBounds());
    EXPECT_TRUE(plain->isInsideBounds());

    // Brought back and flipped vertically it draws on the next frame.
    away->setPosition(90, 30);
    away->setFlippedY(true);
    // The sprite brought back now stands at the same place, so this one must be out of the way
    // before pixels are read there.
    flipped->setVisible(false);
    director->mainLoop();
    EXPECT_TRUE(away->isInsideBounds());
    expectQuadrants(90, 30, kBlue, kWhite, kRed, kGreen, "flipped y");
}

TEST_F(SpriteDrawTest, SpritesFromBase64Images)
{
    std::vector<std::uint8_t> green;
    for (int i = 0; i < 4; ++i) green.insert(green.end(), {0, 255, 0, 255});
    ASSERT_TRUE(test::writePNG(dir.file("green.png"), 2, 2, green));
    const std::string encoded = base64Encode(test::readFile(dir.file("green.png")));

    Sprite* cached = utils::createSpriteFromBase64Cached(encoded.c_str(), "/__greenImage");
    ASSERT_NE(cached, nullptr);
    Texture2D* texture = director->getTextureCache()->getTextureForKey("/__greenImage");
    EXPECT_EQ(cached->getTexture(), texture);
    // The cached texture wins over whatever the text holds now.
    EXPECT_EQ(utils::createSpriteFromBase64Cached("not an image", "/__greenImage")->getTexture(), texture);

    Sprite* uncached = utils::createSpriteFromBase64(encoded.c_str());
    ASSERT_NE(uncached, nullptr);
    EXPECT_NE(uncached->getTexture(), texture);
    EXPECT_FALSE(uncached->getTexture()->isAntialiased());

    // "AAAA" is valid base64 for three zero bytes, so here the decoding succeeds and the image is
    // what fails. The result is null, not an empty sprite, and a null text ends the same way.
    EXPECT_EQ(utils::createSpriteFromBase64("AAAA"), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64Cached("AAAA", "/__nothing"), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64(nullptr), nullptr);

    Scene* scene = Scene::create();
    cached->setScale(10.0f);
    cached->setPosition(30, 30);
    scene->addChild(cached);
    uncached->setScale(10.0f);
    uncached->setPosition(90, 90);
    scene->addChild(uncached);
    director->runWithScene(scene);
    director->mainLoop();
    expectPixel(30, 30, kGreen, "cached base64 sprite");
    expectPixel(90, 90, kGreen, "uncached base64 sprite");
}

// A triangle over the green quadrant, given as the sprite's own polygon.
PolygonInfo greenTriangle()
{
    // A right triangle with legs of 16. All corners carry the texture coordinates (0.75, 0.25),
    // the middle of the top right quadrant since v runs downwards, so the whole triangle is green.
    // White vertex colours leave the texture's colour unchanged.
    auto* verts = new V3F_C4B_T2F[3];
    const float corners[3][2] = {{0.0f, 0.0f}, {16.0f, 0.0f}, {0.0f, 16.0f}};
    for (int i = 0; i < 3; ++i) {
        verts[i].vertices = {corners[i][0], corners[i][1], 0.0f};
        verts[i].colors = Color4B(255, 255, 255, 255);
        verts[i].texCoords = {0.75f, 0.25f};
    }
    PolygonInfo info;
    info.setTriangles({verts, new unsigned short[3]{0, 1, 2}, 3, 3});
    return info;
}

// The sprites share one page, so their commands can go out together although their vertices are
// placed in different ways. The batch count alone would not notice a lost transform; the pixels
// do.
TEST_F(SpriteDrawTest, MovedTurnedSlicedAndPolygonSpritesShareOneBatchAtTheirPlaces)
{
    Scene* scene = Scene::create();
    // In drawing order: a quad only moved, a triangle, a turned quad, nine
    // quads in one command, and a moved quad under a turned parent.
    Sprite* moved = Sprite::create("quads40.png");
    ASSERT_NE(moved, nullptr);
    moved->setPosition(30, 30);
    scene->addChild(moved);

    Sprite* triangle = Sprite::create("quads40.png");
    triangle->setPolygonInfo(greenTriangle());
    // With the anchor at zero, the triangle's right angle lies at (52, 52) and its long side where
    // the x and y distances add up to 16. (55, 55) gives 6, inside; (66, 66) gives 28, outside.
    triangle->setAnchorPoint(Vec2::ZERO);
    triangle->setPosition(52, 52);
    scene->addChild(triangle);

    Sprite* turned = Sprite::create("quads40.png");
    turned->setRotation(90.0f);
    turned->setPosition(90, 30);
    scene->addChild(turned);

    Sprite* sliced = Sprite::create("quads40.png");
    // The centre takes the middle half each way: of 40 pixels, 10 remain as border on either side,
    // which makes three by three quads. At its own size the sprite looks the same as an unsliced
    // one.
    sliced->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    ASSERT_EQ(sliced->getRenderMode(), Sprite::RenderMode::SLICE9);
    sliced->setPosition(30, 90);
    scene->addChild(sliced);

    Node* upsideDown = Node::create();
    upsideDown->setRotation(180.0f);
    upsideDown->setPosition(100, 90);
    scene->addChild(upsideDown);
    Sprite* child = Sprite::create("quads40.png");
    // The parent's half turn takes (10, 0) to (-10, 0), so the child stands at (90, 90) with its
    // rows and columns both swapped.
    child->setPosition(10, 0);
    upsideDown->addChild(child);

    director->runWithScene(scene);
    director->mainLoop();
    Renderer* renderer = director->getRenderer();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // A quad counts as two triangles, so 6, and the nine slices as 54. The whole frame comes to
    // 75.
    EXPECT_EQ(renderer->getDrawnVertices(), 6 + 3 + 6 + 54 + 6);
    expectQuadrants(30, 30, kRed, kGreen, kBlue, kWhite, "moved");
    expectPixel(55, 55, kGreen, "triangle");
    expectPixel(66, 66, {0, 0, 0}, "beyond the triangle's long side");
    // A clockwise quarter turn brings the bottom left to the top left and the top left to the top
    // right.
    expectQuadrants(90, 30, kBlue, kRed, kWhite, kGreen, "turned a quarter clockwise");
    expectQuadrants(30, 90, kRed, kGreen, kBlue, kWhite, "sliced");
    expectQuadrants(90, 90, kWhite, kBlue, kGreen, kRed, "under a parent turned half way");

    // Only moved, to where the turned one was.
    turned->setVisible(false);
    // Vertices kept from the first frame would leave the picture at (30, 30), which the last check
    // expects to be black.
    moved->setPosition(90, 30);
    director->mainLoop();
    expectQuadrants(90, 30, kRed, kGreen, kBlue, kWhite, "moved again");
    expectPixel(30, 30, {0, 0, 0}, "where the moved sprite was");
}

// A polygon over the whole of a 20 x 20 frame whose picture lies at
// (x, y) of the 40 x 40 page.
PolygonInfo squareOfPage(float x, float y)
{
    auto* verts = new V3F_C4B_T2F[4];
    const float corners[4][2] = {{0.0f, 0.0f}, {20.0f, 0.0f}, {0.0f, 20.0f}, {20.0f, 20.0f}};
    for (int i = 0; i < 4; ++i) {
        verts[i].vertices = {corners[i][0], corners[i][1], 0.0f};
        verts[i].colors = Color4B(255, 255, 255, 255);
        // Vertices have y upwards and the page has it downwards, so v is counted from the
        // picture's lower edge. For the picture at (20, 0), corner (0, 0) gets (0.5, 0.5) and
        // corner (20, 20) gets (1, 0).
        verts[i].texCoords = {(x + corners[i][0]) / 40.0f, (y + 20.0f - corners[i][1]) / 40.0f};
    }
    PolygonInfo info;
    info.setTriangles({verts, new unsigned short[6]{0, 1, 2, 1, 3, 2}, 4, 6});
    info.rect = Rect(0, 0, 20, 20);
    return info;
}

// A sprite of a batch is one quad of the batch's atlas. Given frames that
// carry polygons, as an animation of a sheet's polygon frames does, it
// shows each frame's picture in turn.
TEST_F(SpriteDrawTest, ABatchedSpriteAnimatedThroughPolygonFramesShowsEachFrame)
{
    // The batch, the sprite and the frames below are all made from this one texture, because a
    // batch draws its sprites from a single atlas.
    Texture2D* page = director->getTextureCache()->addImage("quads40.png");
    ASSERT_NE(page, nullptr);
    Scene* scene = Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(page);
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    Sprite* sprite = Sprite::createWithTexture(page, Rect(0, 0, 20, 20));
    sprite->setPosition(64, 64);
    batch->addChild(sprite);
    ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD_BATCHNODE);
    director->runWithScene(scene);

    const struct
    {
        Vec2 at; // the picture's place in the page, y down
        Rgb colour;
    } frames[] = {{Vec2(20, 0), kGreen}, {Vec2(0, 20), kBlue}, {Vec2(20, 20), kWhite}, {Vec2(0, 0), kRed}};
    // The sprite starts on the red quadrant and red comes last, so each step changes the colour. A
    // frame that did not take effect would show the one before.
    for (const auto& f : frames) {
        SpriteFrame* frame
            = SpriteFrame::createWithTexture(page, Rect(f.at.x, f.at.y, 20, 20), false, Vec2(), Size(20, 20));
        frame->setPolygonInfo(squareOfPage(f.at.x, f.at.y));
        sprite->setSpriteFrame(frame);
        director->mainLoop();
        EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD_BATCHNODE);
        expectPixel(64, 64, f.colour, "the frame's picture");
        // The sprite covers 54 to 74 both ways. Points near two opposite corners show that the
        // picture fills the quad and not just its middle.
        expectPixel(64 - 8, 64 + 8, f.colour, "the frame's picture, top left");
        expectPixel(64 + 8, 64 - 8, f.colour, "the frame's picture, bottom right");
    }
}

// At home the camera shows x from 0 to 128: the near sprite is seen, the far one at 300 is not.
// Shifted by 240 it shows 240 to 368, and the far sprite appears at 300 - 240 = 60.
TEST_F(SpriteDrawTest, TheDefaultCameraCullsWhatItCannotSeeAndLooksAgainWhenItMoves)
{
    Scene* scene = Scene::create();
    Sprite* near = Sprite::create("quads40.png");
    ASSERT_NE(near, nullptr);
    near->setPosition(30, 30);
    scene->addChild(near);
    Sprite* far = Sprite::create("quads40.png");
    far->setPosition(300, 30);
    scene->addChild(far);
    director->runWithScene(scene);
    Renderer* renderer = director->getRenderer();
    Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    const Vec3 home = camera->getPosition3D();

    // The sprites never move: only the camera does, between frames.
    struct Frame
    {
        float cameraShift;
        bool nearSeen, farSeen;
        const char* what;
    };
    // The repeated shift checks that a camera at rest keeps its result, and the last row that a
    // culled sprite comes back.
    const Frame frames[] = {
        {0.0f, true, false, "camera at home"},
        {240.0f, false, true, "camera moved right"},
        {240.0f, false, true, "camera still"},
        {0.0f, true, false, "camera back home"},
    };
    for (const Frame& f : frames) {
        camera->setPosition3D(Vec3(home.x + f.cameraShift, home.y, home.z));
        director->mainLoop();
        EXPECT_EQ(near->isInsideBounds(), f.nearSeen) << f.what;
        EXPECT_EQ(far->isInsideBounds(), f.farSeen) << f.what;
        EXPECT_EQ(renderer->getDrawnVertices(), 6) << f.what << ": one quad drawn";
        if (f.nearSeen)
            expectQuadrants(30, 30, kRed, kGreen, kBlue, kWhite, f.what);
        else
            expectQuadrants(60, 30, kRed, kGreen, kBlue, kWhite, f.what);
    }
}

TEST_F(SpriteDrawTest, ACameraOfItsOwnNeverCulls)
{
    Scene* scene = Scene::create();
    // Sees the world from x = 240: where the default camera sees nothing.
    Camera* own = Camera::createOrthographic(kSize, kSize, -1, 1);
    // Flags are bits matched against a node's camera mask: bit 2 stands for this camera, bit 1 for
    // the default one.
    own->setCameraFlag(2);
    own->setDepth(1);
    own->setPosition(240, 0);
    scene->addChild(own);

    Sprite* ownOnly = Sprite::create("quads40.png");
    ownOnly->setPosition(300, 30);
    ownOnly->setCameraMask(2);
    scene->addChild(ownOnly);
    // Culled by the default camera's pass, then drawn by the own camera's.
    Sprite* both = Sprite::create("quads40.png");
    both->setPosition(300, 90);
    // At x = 300 it is outside the default camera's view. That result must not stick, or the
    // second camera's pass would lose the sprite.
    both->setCameraMask(1 | 2);
    scene->addChild(both);
    // Out of the own camera's sight: still not culled by it.
    Sprite* unseen = Sprite::create("quads40.png");
    unseen->setPosition(30, 30);
    // For its own camera x = 30 lies at -210. With bit 1 in the mask the default camera would draw
    // it at (30, 30), where black is expected.
    unseen->setCameraMask(2);
    scene->addChild(unseen);

    director->runWithScene(scene);
    // The second frame starts from the flags the first one left behind and must come out the same.
    for (int frame = 0; frame < 2; ++frame) {
        director->mainLoop();
        EXPECT_TRUE(ownOnly->isInsideBounds()) << "frame " << frame;
        EXPECT_TRUE(both->isInsideBounds()) << "frame " << frame;
        EXPECT_TRUE(unseen->isInsideBounds()) << "frame " << frame;
        expectQuadrants(60, 30, kRed, kGreen, kBlue, kWhite, "seen by its own camera only");
        expectQuadrants(60, 90, kRed, kGreen, kBlue, kWhite, "seen by both cameras");
        expectPixel(30, 30, {0, 0, 0}, "out of the own camera's sight");
    }
}

// Drawing without blending is tried with full opacity and normal blending, then with one of the
// two taken away. The second sprite differs by its texture, which has an alpha channel.
TEST_F(SpriteDrawTest, OpaquePicturesShownWholeDrawWithoutBlending)
{
    // A picture without alpha: three bytes a pixel.
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {255, 0, 0});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows, 12 bytes each here. libpng returns 0 on
    // failure.
    ASSERT_NE(png_image_write_to_file(&image, dir.file("opaque.png").c_str(), 0, rgb.data(), 0, nullptr), 0);

    Scene* scene = Scene::create();
    Sprite* opaque = placed(Sprite::create("opaque.png"), 30, 30, scene);
    ASSERT_NE(opaque, nullptr);
    ASSERT_FALSE(opaque->getTexture()->hasAlpha());
    // Its pixels are all at alpha 255, but the channel is there, so it stays blended and adds 1600
    // blended pixels in each case.
    Sprite* withAlpha = placed(Sprite::create("quads.png"), 90, 30, scene);
    director->runWithScene(scene);
    Renderer* renderer = director->getRenderer();
    renderer->setCountsCoverage(true);

    const struct
    {
        const char* what;
        uint8_t opacity;
        BlendFunc blend;
        bool opaqueDraw;
        // Over black, red at opacity 128 gives (128, 0, 0). Added to black, red stays red, so in
        // that case only drawsOpaque() and the pixel counts tell the difference.
        Rgb seen;
    } cases[] = {
        {"whole", 255, BlendFunc::ALPHA_NON_PREMULTIPLIED, true, kRed},
        {"faded", 128, BlendFunc::ALPHA_NON_PREMULTIPLIED, false, {128, 0, 0}},
        {"added", 255, BlendFunc::ADDITIVE, false, kRed},
    };
    for (const auto& c : cases) {
        opaque->setOpacity(c.opacity);
        opaque->setBlendFunc(c.blend);
        director->mainLoop();
        EXPECT_EQ(opaque->drawsOpaque(), c.opaqueDraw) << c.what;
        EXPECT_FALSE(withAlpha->drawsOpaque()) << c.what;
        // Each sprite covers 40 x 40 pixels.
        EXPECT_NEAR(renderer->getOpaquePixels(), c.opaqueDraw ? 1600.0 : 0.0, 1e-3) << c.what;
        EXPECT_NEAR(renderer->getBlendedPixels(), c.opaqueDraw ? 1600.0 : 3200.0, 1e-3) << c.what;
        expectPixel(30, 30, c.seen, c.what);
    }
    renderer->setCountsCoverage(false);
}

// A sheet whose frames name pages of their own shows what the same sheet on
// one page shows: each frame's pixels, at its place, flipped as asked.
TEST_F(SpriteDrawTest, ASheetCutIntoPagesDrawsAsTheSameSheetOnOnePage)
{
    // One 8 x 4 page: the quadrants, then the quadrants flipped left to
    // right; and the same two halves as pages of their own.
    const std::vector<std::uint8_t> left = quadrantPixels();
    // Each row is copied from its last pixel to its first, four bytes a pixel, giving green red
    // over white blue.
    std::vector<std::uint8_t> right;
    for (int y = 0; y < 4; ++y) {
        for (int x = 3; x >= 0; --x) right.insert(right.end(), left.begin() + (y * 4 + x) * 4, left.begin() + (y * 4 + x) * 4 + 4);
    }
    std::vector<std::uint8_t> whole;
    for (int y = 0; y < 4; ++y) {
        whole.insert(whole.end(), left.begin() + y * 16, left.begin() + y * 16 + 16);
        whole.insert(whole.end(), right.begin() + y * 16, right.begin() + y * 16 + 16);
    }
    ASSERT_TRUE(test::writePNG(dir.file("one.png"), 8, 4, whole));
    ASSERT_TRUE(test::writePNG(dir.file("paged-1.png"), 4, 4, left));
    ASSERT_TRUE(test::writePNG(dir.file("paged-2.png"), 4, 4, right));
    // A null page leaves the key out, so the frame is cut from the sheet's own page.
    auto frame = [](const char* rect, const char* page) {
        ValueMap entry{{"frame", rect}, {"offset", "{0,0}"}, {"sourceSize", "{4,4}"}};
        if (page) entry["textureFileName"] = page;
        return Value(entry);
    };
    auto sheet = [](ValueMap frames, const char* page) {
        return ValueMap{{"frames", Value(std::move(frames))},
                        {"metadata", Value(ValueMap{{"format", 2}, {"textureFileName", page}})}};
    };
    ASSERT_TRUE(writeSheet("one.plist", sheet({{"one_left.png", frame("{{0,0},{4,4}}", nullptr)},
                                               {"one_right.png", frame("{{4,0},{4,4}}", nullptr)}},
                                              "one.png")));
    ASSERT_TRUE(writeSheet("paged.plist", sheet({{"paged_left.png", frame("{{0,0},{4,4}}", nullptr)},
                                                 {"paged_right.png", frame("{{0,0},{4,4}}", "paged-2.png")}},
                                                "paged-1.png")));
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("one.plist");
    frames->addSpriteFramesWithFile("paged.plist");

    std::vector<std::vector<std::uint8_t>> drawn;
    // Both sheets are in the cache at once, so their frames need names that differ; the prefix
    // picks the sheet.
    for (const char* prefix : {"one_", "paged_"}) {
        Scene* scene = Scene::create();
        const std::string name = prefix;
        Sprite* leftHalf = Sprite::createWithSpriteFrameName(name + "left.png");
        Sprite* rightHalf = Sprite::createWithSpriteFrameName(name + "right.png");
        ASSERT_NE(leftHalf, nullptr) << prefix;
        ASSERT_NE(rightHalf, nullptr) << prefix;
        placed(leftHalf, 30, 30, scene);
        placed(rightHalf, 90, 30, scene)->setFlippedY(true);
        director->runWithScene(scene);
        director->mainLoop();
        drawn.push_back(view->readPixels(0, 0, kSize, kSize));
    }
    // Two empty readings would also be equal, so the size is checked first.
    ASSERT_EQ(drawn[0].size(), std::size_t(kSize) * kSize * 4);
    EXPECT_TRUE(drawn[0] == drawn[1]) << "the paged sheet draws otherwise";
    expectQuadrants(30, 30, kRed, kGreen, kBlue, kWhite, "the left frame");
    // The mirrored page is green red over white blue, and the vertical flip swaps its rows. The
    // window still shows the paged sheet, drawn last.
    expectQuadrants(90, 30, kWhite, kBlue, kGreen, kRed, "the right frame, mirrored and flipped");
}

} // namespace
} // namespace ember

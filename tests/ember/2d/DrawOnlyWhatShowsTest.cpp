// Drawables that would change no pixel record no command: wholly
// transparent ones (where their blend keeps the frame as it was) and those
// outside the visible rectangle; a clipping node's stencil draws whatever its
// colour. Drawn for real into a small offscreen surface, commands and
// pixels counted.
#include <gtest/gtest.h>

#include <string>

#include "ParticleTestSupport.h"
#include "ember/2d/ClippingNode.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/ParticleSystemQuad.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/platform/Image.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/TextureCache.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

using test::kBlack;
using test::kRed;
using test::Rgb;

// Builds on HeadlessSceneTest for the director and the pixel checks. The helpers here make
// content, and frame() has to run before a test looks at counts or pixels, since both belong to
// the frame drawn last.
class DrawOnlyWhatShowsTest : public test::HeadlessSceneTest
{
protected:
    // A red square of the default white texture, `side` points wide.
    static Sprite* redSquare(float x, float y, float side = 16.0f)
    {
        // The tint multiplies the white texels, which gives plain red. The position is the
        // square's centre: redSquare(16, 32, 32) covers x 0 to 32.
        Sprite* sprite = Sprite::create();
        sprite->setTextureRect(Rect(0, 0, side, side));
        sprite->setColor(Color3B::RED);
        sprite->setPosition(x, y);
        return sprite;
    }

    Texture2D* whiteTexture()
    {
        const std::string png = test::pngOf(2, 2, 255, 255, 255, 255);
        auto* image = new Image();
        // The bytes are a PNG file rather than raw pixels, so the image has to decode them, and a
        // failure shows here instead of as a wrong colour later.
        EXPECT_TRUE(image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), ssize_t(png.size())));
        Texture2D* texture = director->getTextureCache()->addImage(image, "draw-only-what-shows-white");
        // Gives back the reference that new made, once the texture has been created from the
        // image. The caller gets the texture without a reference to release.
        image->release();
        return texture;
    }

    // Draws one frame of the scene; what the renderer drew and skipped.
    struct Counts
    {
        // Both count one frame only. Batches are draw calls, not drawables, so two squares that
        // share a material add one; skipped counts each drawable left out.
        int64_t batches, skipped;
    };
    Counts frame(Scene* scene)
    {
        // A scene already running is not started again, so a test can change it and call frame() a
        // second time.
        if (director->getRunningScene() != scene) director->runWithScene(scene);
        director->mainLoop();
        Renderer* renderer = director->getRenderer();
        return {renderer->getDrawnBatches(), renderer->getSkippedDrawables()};
    }
};

TEST_F(DrawOnlyWhatShowsTest, TransparentSpritesRecordNothingWhereTheirBlendWouldKeepThePixels)
{
    // At opacity 0 a premultiplied source is all zero, so 0 + frame * (1 - 0) keeps the frame. The
    // straight alpha and additive blends weigh the source by alpha 0 and keep it too. With
    // blending off the zero source replaces the frame, so it must be drawn, although over black
    // only the counts tell the difference. Opacity 1 must draw as well, though its red of 1/255
    // passes for black.
    const struct
    {
        const char* what;
        uint8_t opacity;
        BlendFunc blend;
        bool premultiplied;
        bool drawn;
        Rgb seen;
    } cases[] = {
        {"opaque", 255, BlendFunc::ALPHA_PREMULTIPLIED, true, true, kRed},
        {"barely visible", 1, BlendFunc::ALPHA_PREMULTIPLIED, true, true, kBlack},
        {"transparent, premultiplied", 0, BlendFunc::ALPHA_PREMULTIPLIED, true, false, kBlack},
        {"transparent, by its alpha", 0, BlendFunc::ALPHA_NON_PREMULTIPLIED, false, false, kBlack},
        {"transparent, additive", 0, BlendFunc::ADDITIVE, false, false, kBlack},
        // The source is taken as it is: red adds whatever the opacity.
        {"transparent, source added as it is", 0, BlendFunc{GL_ONE, GL_ONE}, false, true, kRed},
        {"transparent, blending off", 0, BlendFunc::DISABLE, true, true, kBlack},
    };
    for (const auto& c : cases) {
        Scene* scene = Scene::create();
        Sprite* sprite = redSquare(32, 32);
        // When on, opacity scales red, green and blue along with alpha. When off, a transparent
        // square keeps its full red, which the GL_ONE, GL_ONE case then adds to the frame.
        sprite->setOpacityModifyRGB(c.premultiplied);
        sprite->setBlendFunc(c.blend);
        sprite->setOpacity(c.opacity);
        scene->addChild(sprite);
        const Counts counts = frame(scene);
        EXPECT_EQ(counts.batches, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(counts.skipped, c.drawn ? 0 : 1) << c.what;
        expectPixel(32, 32, c.seen, c.what);
    }
}

TEST_F(DrawOnlyWhatShowsTest, AFadedParentLeavesItsChildrenOutAndTheyComeBackWithTheFade)
{
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    // Without the cascade the parent's opacity would not reach the squares, and they would be
    // drawn in full.
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(redSquare(16, 32));
    parent->addChild(redSquare(48, 32));
    scene->addChild(parent);

    parent->setOpacity(0);
    Counts counts = frame(scene);
    EXPECT_EQ(counts.batches, 0);
    // One for each square; the plain parent node has nothing to draw and is not counted.
    EXPECT_EQ(counts.skipped, 2);
    expectPixel(16, 32, kBlack, "faded out");

    // The same scene is drawn again, so leaving a sprite out of one frame must not keep it out of
    // the next.
    parent->setOpacity(255);
    counts = frame(scene);
    EXPECT_EQ(counts.batches, 1) << "two squares of one material, one draw call";
    EXPECT_EQ(counts.skipped, 0);
    expectPixel(16, 32, kRed, "faded back in");
    expectPixel(48, 32, kRed, "faded back in");
}

TEST_F(DrawOnlyWhatShowsTest, ATransparentStencilStillClips)
{
    Scene* scene = Scene::create();
    // The stencil covers the left half; only its shape counts.
    Sprite* stencil = redSquare(16, 32, 32);
    // Stretches the 32 point square to a height of 64 around its centre, so it spans x 0 to 32 and
    // y 0 to 64.
    stencil->setScaleY(2.0f);
    stencil->setOpacity(0);
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->addChild(test::rectangleNode(0, 0, 64, 64, Color4F::RED));
    scene->addChild(clipper);

    const Counts counts = frame(scene);
    // The stencil is transparent by opacity alone, so the skip that applies to ordinary sprites
    // would leave the clipper without a shape.
    EXPECT_EQ(counts.skipped, 0);
    expectPixel(8, 32, kRed, "inside the transparent stencil");
    expectPixel(56, 32, kBlack, "outside it");
}

TEST_F(DrawOnlyWhatShowsTest, ParticlesOutOfSightOrAllTransparentRecordNothing)
{
    // A particle of size 16 reaches 8 points either way. At x -7 it spans -15 to 1 and one point
    // shows; at x -40 it spans -48 to -32 and nothing does.
    const struct
    {
        const char* what;
        Vec2 at;
        Color4F color;
        bool drawn;
    } cases[] = {
        {"in sight", Vec2(32, 32), Color4F::RED, true},
        {"reaching in from the left", Vec2(-7, 32), Color4F::RED, true},
        {"out of sight", Vec2(-40, 32), Color4F::RED, false},
        {"all transparent", Vec2(32, 32), Color4F(1, 0, 0, 0), false},
    };
    Texture2D* white = whiteTexture();
    for (const auto& c : cases) {
        Scene* scene = Scene::create();
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(1);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        system->setLife(100.0f);
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        // Nothing is emitted by itself, so the one particle added by hand below is the only one to
        // count.
        system->setEmissionRate(0.0f);
        system->setTexture(white);
        system->setPositionType(ParticleSystem::PositionType::GROUPED);
        system->setStartSize(16.0f);
        system->setSourcePosition(c.at);
        system->setStartColor(c.color);
        // The same colour at both ends keeps the particle from fading in or out of transparency as
        // it ages.
        system->setEndColor(c.color);
        system->addParticles(1);
        // Updates the system without letting time pass, so the particle still has its starting
        // place, size and colour when the frame is drawn.
        system->updateWithNoTime();
        scene->addChild(system);
        const Counts counts = frame(scene);
        EXPECT_EQ(counts.batches, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(counts.skipped, c.drawn ? 0 : 1) << c.what;
    }
    // Looks at the frame of the last case, so the transparent one has to stay at the end of the
    // table.
    expectPixel(32, 32, kBlack, "the transparent particle leaves the clear colour");
}

TEST_F(DrawOnlyWhatShowsTest, DrawNodesOutOfSightOrAllTransparentRecordNothing)
{
    // The rectangles run from x0 to x1. From -30 to 2 the last two points reach over the left edge
    // at 0; from -60 to -20 none do.
    const struct
    {
        const char* what;
        float x0, x1;
        Color4F color;
        bool drawn;
    } cases[] = {
        {"in sight", 8, 24, Color4F::RED, true},
        {"reaching in from the left", -30, 2, Color4F::RED, true},
        {"out of sight", -60, -20, Color4F::RED, false},
        {"all transparent and colourless", 8, 24, Color4F(0, 0, 0, 0), false},
        // Its program multiplies the colour by its alpha: red at alpha 0 adds
        // nothing either.
        {"transparent red", 8, 24, Color4F(1, 0, 0, 0), false},
    };
    for (const auto& c : cases) {
        Scene* scene = Scene::create();
        scene->addChild(test::rectangleNode(c.x0, 8, c.x1, 24, c.color));
        const Counts counts = frame(scene);
        EXPECT_EQ(counts.batches, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(counts.skipped, c.drawn ? 0 : 1) << c.what;
    }
    expectPixel(16, 16, kBlack, "nothing of the transparent red");

    // A program of its own taking the colour as it is: transparent red adds.
    Scene* scene = Scene::create();
    DrawNode* node = test::rectangleNode(8, 8, 24, 24, Color4F(1, 0, 0, 0));
    // Whether transparent red shows depends on the program, so a node given another one can't be
    // left out for its alpha alone.
    node->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR));
    scene->addChild(node);
    const Counts counts = frame(scene);
    EXPECT_EQ(counts.skipped, 0);
    expectPixel(16, 16, kRed, "transparent red through a program that takes it as it is");
}

} // namespace
} // namespace ember

// What the renderer saves changes no pixel: drawables that would show
// nothing record no command (and those that would, through a program that
// ignores their colour or under the depth test, still do), and an opaque
// picture is drawn with blending off. Each frame is drawn both ways over a patterned ground and read back
// whole; the two must agree to the last bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/ParticleSystemQuad.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/platform/Image.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

class LeftOutDrawingTest : public test::HeadlessSceneTest
{
protected:
    // Four coloured quarters under whatever the test adds, so that a blend
    // that touched the frame would show in every channel.
    static void addGround(Scene* scene)
    {
        const int half = test::kDrawSurfaceSize / 2;
        scene->addChild(test::rectangleNode(0, 0, half, half, Color4F(0.8f, 0.2f, 0.1f, 1.0f)));
        scene->addChild(test::rectangleNode(half, 0, 2 * half, half, Color4F(0.1f, 0.7f, 0.3f, 1.0f)));
        scene->addChild(test::rectangleNode(0, half, half, 2 * half, Color4F(0.2f, 0.3f, 0.9f, 1.0f)));
        scene->addChild(test::rectangleNode(half, half, 2 * half, 2 * half, Color4F(0.6f, 0.6f, 0.6f, 1.0f)));
    }

    struct Drawn
    {
        std::vector<uint8_t> pixels;
        int64_t skipped = 0;
        double blendedPixels = 0.0;
    };

    // One frame of `scene`. With `recordEverything`, a stencil visit is held
    // open over the whole frame: no drawable may then leave itself out, so
    // every one records its command, as drawing them all would.
    Drawn draw(Scene* scene, bool recordEverything)
    {
        if (!director->getRunningScene()) director->runWithScene(scene);
        else if (director->getRunningScene() != scene) director->replaceScene(scene);
        Renderer* renderer = director->getRenderer();
        renderer->setCountsCoverage(true);
        if (recordEverything) renderer->beginStencilVisit();
        director->mainLoop();
        if (recordEverything) renderer->endStencilVisit();
        renderer->setCountsCoverage(false);
        return {view->readPixels(0, 0, test::kDrawSurfaceSize, test::kDrawSurfaceSize),
                renderer->getSkippedDrawables(), renderer->getBlendedPixels()};
    }

    // One particle of transparent red, `size` across, at `at`.
    ParticleSystemQuad* transparentParticle(const Vec2& at, float size)
    {
        const std::string png = test::pngOf(2, 2, 255, 255, 255, 255);
        auto* image = new Image();
        EXPECT_TRUE(image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), ssize_t(png.size())));
        Texture2D* white = director->getTextureCache()->addImage(image, "left-out-drawing-white");
        image->release();
        ParticleSystemQuad* particles = ParticleSystemQuad::createWithTotalParticles(1);
        particles->setDuration(ParticleSystem::DURATION_INFINITY);
        particles->setLife(100.0f);
        particles->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        particles->setEmissionRate(0.0f);
        particles->setTexture(white);
        particles->setPositionType(ParticleSystem::PositionType::GROUPED);
        particles->setStartSize(size);
        particles->setSourcePosition(at);
        particles->setStartColor(Color4F(1, 0, 0, 0));
        particles->setEndColor(Color4F(1, 0, 0, 0));
        particles->addParticles(1);
        particles->updateWithNoTime();
        return particles;
    }

    // A 4 × 4 texture of one colour, with or without an alpha channel.
    static Texture2D* solidTexture(bool withAlpha, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 16; ++i) {
            bytes.insert(bytes.end(), {r, g, b});
            if (withAlpha) bytes.push_back(255);
        }
        auto* texture = new Texture2D();
        const bool made = texture->initWithData(bytes.data(), ssize_t(bytes.size()),
                                                withAlpha ? PixelFormat::RGBA8888
                                                          : PixelFormat::RGB888,
                                                4, 4, Size(4, 4));
        texture->autorelease();
        return made ? texture : nullptr;
    }
};

TEST_F(LeftOutDrawingTest, DrawablesThatShowNothingChangeNoPixelWhenLeftOut)
{
    Scene* scene = Scene::create();
    addGround(scene);

    // A sprite faded out, a draw node of transparent red, and a particle of
    // transparent red, all over the middle where the quarters meet.
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 40, 40));
    sprite->setColor(Color3B::RED);
    sprite->setPosition(32, 32);
    sprite->setOpacity(0);
    scene->addChild(sprite);
    scene->addChild(test::rectangleNode(12, 12, 52, 52, Color4F(1, 0, 0, 0)));
    // Transparent too, but its blend adds the colour as it is: it shows, so
    // it must be drawn either way.
    Sprite* added = Sprite::create();
    added->setTextureRect(Rect(0, 0, 8, 8));
    added->setColor(Color3B(0, 0, 90));
    added->setPosition(48, 16);
    added->setOpacityModifyRGB(false);
    added->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    added->setOpacity(0);
    scene->addChild(added);

    scene->addChild(transparentParticle(Vec2(32, 32), 40.0f));

    const Drawn everything = draw(scene, true);
    const Drawn leftOut = draw(scene, false);
    EXPECT_EQ(everything.skipped, 0) << "every drawable recorded its command";
    EXPECT_EQ(leftOut.skipped, 3) << "the sprite, the draw node and the particle left out";
    ASSERT_EQ(leftOut.pixels.size(), std::size_t(test::kDrawSurfaceSize) * test::kDrawSurfaceSize * 4);
    EXPECT_TRUE(leftOut.pixels == everything.pixels) << "the frames differ";
    // The ground itself shows, and the added blue over it: the comparison is
    // not of two frames without what they should hold.
    expectPixel(8, 8, test::Rgb{204, 51, 26}, "the lower left quarter", 2);
    expectPixel(48, 16, test::Rgb{26, 179, 77 + 90}, "the added blue over the lower right quarter", 2);
}

// Programs that take no colour from the vertices show a faded drawable as
// if it were not faded: such a drawable is drawn. The drawables stand at
// the origin: these programs move the renderer's world-space vertices once
// more by the node's transform.
TEST_F(LeftOutDrawingTest, TransparentDrawablesThroughProgramsThatIgnoreTheirColourStillShow)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    ASSERT_NE(programs, nullptr);
    auto stateOf = [&](const char* name, bool withColour) {
        GLProgramState* state = GLProgramState::create(programs->getGLProgram(name));
        if (state && withColour) state->setUniformVec4("u_color", 0.0f, 0.8f, 0.4f, 1.0f);
        return state;
    };
    const struct
    {
        const char* what;
        const char* program;
        bool uniformColour;
        const char* drawable;
    } cases[] = {
        {"a sprite through the texture alone", GLProgram::SHADER_NAME_POSITION_TEXTURE, false, "sprite"},
        {"a sprite through the texture and a uniform colour", GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, true,
         "sprite"},
        {"particles through the texture alone", GLProgram::SHADER_NAME_POSITION_TEXTURE, false, "particles"},
        {"a draw node through a uniform colour", GLProgram::SHADER_NAME_POSITION_U_COLOR, true, "draw node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = Scene::create();
        addGround(scene);
        GLProgramState* state = stateOf(c.program, c.uniformColour);
        ASSERT_NE(state, nullptr);
        const std::string kind = c.drawable;
        if (kind == "sprite") {
            Sprite* sprite = Sprite::create();
            sprite->setTextureRect(Rect(0, 0, 24, 24));
            sprite->setAnchorPoint(Vec2::ZERO);
            sprite->setOpacity(0);
            sprite->setGLProgramState(state);
            scene->addChild(sprite);
        } else if (kind == "particles") {
            ParticleSystemQuad* particles = transparentParticle(Vec2(20, 20), 24.0f);
            particles->setGLProgramState(state);
            scene->addChild(particles);
        } else {
            DrawNode* node = test::rectangleNode(4, 4, 28, 28, Color4F(0, 0, 0, 0));
            node->setGLProgramState(state);
            scene->addChild(node);
        }
        const Drawn everything = draw(scene, true);
        const Drawn drawn = draw(scene, false);
        EXPECT_EQ(drawn.skipped, 0) << "what shows is drawn";
        EXPECT_TRUE(drawn.pixels == everything.pixels) << "the frames differ";
        // The ground's lower left quarter is (204, 51, 26): something else
        // stands over it.
        const uint8_t* over = &everything.pixels[(12 * test::kDrawSurfaceSize + 12) * 4];
        EXPECT_NE(over[1], 51) << "the drawable shows in the frame drawn whole";
    }
}

// With the depth test on, a transparent drawable still writes its depth,
// which hides what comes after it behind it: it is drawn.
TEST_F(LeftOutDrawingTest, UnderTheDepthTestTransparentDrawablesStillHideWhatLiesBehind)
{
    director->setDepthTest(true);
    Scene* scene = Scene::create();
    addGround(scene);
    // Each transparent drawable nearer the eye (z 10) and queued before a
    // red square behind it, in its own quarter.
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 20, 20));
    sprite->setPosition(16, 16);
    sprite->setOpacity(0);
    sprite->setPositionZ(10);
    scene->addChild(sprite);
    DrawNode* node = test::rectangleNode(38, 6, 58, 26, Color4F(1, 0, 0, 0));
    node->setPositionZ(10);
    scene->addChild(node);
    ParticleSystemQuad* particles = transparentParticle(Vec2(16, 48), 20.0f);
    particles->setPositionZ(10);
    scene->addChild(particles);
    for (const Vec2& at : {Vec2(16, 16), Vec2(48, 16), Vec2(16, 48)}) {
        Sprite* red = Sprite::create();
        red->setTextureRect(Rect(0, 0, 28, 28));
        red->setColor(Color3B::RED);
        red->setPosition(at);
        scene->addChild(red);
    }

    const Drawn everything = draw(scene, true);
    const Drawn drawn = draw(scene, false);
    director->setDepthTest(false);
    EXPECT_EQ(drawn.skipped, 0) << "every drawable wrote its depth";
    EXPECT_TRUE(drawn.pixels == everything.pixels) << "the frames differ";
    // Inside each transparent drawable the ground shows, around it the red.
    for (const Vec2& at : {Vec2(16, 16), Vec2(48, 16), Vec2(16, 48)}) {
        const uint8_t* middle = &everything.pixels[(int(at.y) * test::kDrawSurfaceSize + int(at.x)) * 4];
        EXPECT_FALSE(middle[0] == 255 && middle[1] == 0) << "the red is hidden at " << at.x << ", " << at.y;
        const uint8_t* edge = &everything.pixels[((int(at.y) + 12) * test::kDrawSurfaceSize + int(at.x)) * 4];
        EXPECT_TRUE(edge[0] == 255 && edge[1] == 0) << "the red shows around it at " << at.x << ", " << at.y;
    }
}

TEST_F(LeftOutDrawingTest, AnOpaquePictureDrawnWithoutBlendingShowsWhatBlendingItWould)
{
    // The same colour, once from a texture without alpha (drawn with
    // blending off) and once from one whose alpha is everywhere 255 (drawn
    // through the sprite's blend), each over the patterned ground.
    const struct
    {
        const char* what;
        bool withAlpha;
    } cases[] = {{"without alpha", false}, {"with opaque alpha", true}};
    std::vector<std::vector<uint8_t>> frames;
    std::vector<double> blended;
    for (const auto& c : cases) {
        Scene* scene = Scene::create();
        addGround(scene);
        Texture2D* texture = solidTexture(c.withAlpha, 30, 140, 220);
        ASSERT_NE(texture, nullptr) << c.what;
        ASSERT_EQ(texture->hasAlpha(), c.withAlpha) << c.what;
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setScale(10.0f);
        sprite->setPosition(32, 32);
        sprite->setRotation(30.0f);
        scene->addChild(sprite);
        const Drawn drawn = draw(scene, false);
        frames.push_back(drawn.pixels);
        blended.push_back(drawn.blendedPixels);
    }
    ASSERT_EQ(frames.size(), 2u);
    // The picture covers 40 × 40 points; only the one with alpha went
    // through the blend.
    EXPECT_GT(blended[1] - blended[0], 1500.0) << "blended pixels without and with alpha";
    EXPECT_TRUE(frames[0] == frames[1]) << "the unblended picture differs from the blended one";
    expectPixel(32, 32, test::Rgb{30, 140, 220}, "the picture's colour", 0);
}

} // namespace
} // namespace ember

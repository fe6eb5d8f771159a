// Render textures drawn for real into an offscreen GL ES 2.0 surface: what
// they capture, what they restore, and how they show the result.
#include "ember/2d/RenderTexture.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/FrameBuffer.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

constexpr int kSize = test::kDrawSurfaceSize;
using MST = Director::MATRIX_STACK_TYPE;

class RenderTextureTest : public test::HeadlessSceneTest
{
protected:

    // Allows each channel to be off by 2 for rounding. Alpha is not compared.
    static void expectRGB(const uint8_t* pixel, int r, int g, int b, const std::string& what)
    {
        EXPECT_NEAR(pixel[0], r, 2) << what;
        EXPECT_NEAR(pixel[1], g, 2) << what;
        EXPECT_NEAR(pixel[2], b, 2) << what;
    }
    // (x, y) from the image's top-left corner.
    static void expectImagePixel(Image* image, int x, int y, int r, int g, int b, const std::string& what)
    {
        // Four bytes per pixel, rows without padding: (4, 12) in an image 32 wide starts at byte
        // (12 * 32 + 4) * 4 = 1552.
        expectRGB(image->getData() + (size_t(y) * size_t(image->getWidth()) + size_t(x)) * 4u, r, g, b, what);
    }
    // (x, y) from the screen's bottom-left corner.
    void expectScreenPixel(int x, int y, int r, int g, int b, const std::string& what)
    {
        const std::vector<uint8_t> pixel = view->readPixels(x, y, 1, 1);
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the pixel data
        // from being read when there is none.
        ASSERT_EQ(pixel.size(), 4u);
        expectRGB(pixel.data(), r, g, b, what);
    }
};

TEST_F(RenderTextureTest, CapturesNodesIntoItsTextureAndRestoresTheFrameState)
{
    RenderTexture* target = RenderTexture::create(32, 16);
    ASSERT_NE(target, nullptr);
    // Keeps the target alive through the frame run below, whatever happens to the pool; released
    // at the end of the test.
    target->retain();
    Texture2D* texture = target->getSprite()->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 32);
    EXPECT_EQ(texture->getPixelsHigh(), 16);
    EXPECT_EQ(target->getDepthRenderBuffer(), 0u) << "no depth buffer asked for";
    EXPECT_EQ(target->getSprite()->getParent(), target);
    EXPECT_TRUE(target->getSprite()->isFlippedY());
    EXPECT_EQ(target->getSprite()->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(target->getSprite()->isOpacityModifyRGB());

    // Red over the bottom-left quarter, on blue.
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 16, 8);
    // Drawing is deferred until render(), so the layer has to live at least that long.
    red->retain();
    const Mat4 projection = director->getMatrix(MST::MATRIX_STACK_PROJECTION);
    Mat4 modelView;
    // An offset model view makes two things visible: whether end() restores it, and whether it
    // leaks into the capture. Shifted by (3, 4), the red would leave the bottom four rows blue,
    // and the check at (15, 15) would fail.
    Mat4::createTranslation(3.0f, 4.0f, 0.0f, &modelView);
    director->loadMatrix(MST::MATRIX_STACK_MODELVIEW, modelView);
    const uint32_t projectionDepth = director->getProjectionMatrixStackSize();

    target->beginWithClear(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(director->getMatrix(MST::MATRIX_STACK_PROJECTION), projection) << "narrowed to the texture";
    red->visit();
    target->end();
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION), projection);
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_MODELVIEW), modelView);
    // Equal matrices alone would not reveal an unbalanced push, so the stack depth is compared as
    // well.
    EXPECT_EQ(director->getProjectionMatrixStackSize(), projectionDepth);
    // Takes the offset away again, so that the later captures and the frame start from identity.
    director->loadIdentityMatrix(MST::MATRIX_STACK_MODELVIEW);

    // A deliberately odd viewport: the size checks below can pass only if rendering the capture
    // sets the default one again.
    glViewport(1, 2, 3, 4);
    // Up to here the capture was only queued; this call performs the GL work.
    director->getRenderer()->render();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Viewport& expectedViewport = Camera::getDefaultViewport();
    EXPECT_EQ(viewport[2], static_cast<GLint>(expectedViewport.width)) << "viewport restored";
    EXPECT_EQ(viewport[3], static_cast<GLint>(expectedViewport.height)) << "viewport restored";
    // Starts at -1 so that a query which writes nothing cannot pass for binding 0.
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(binding, 0) << "screen frame buffer bound again";
    EXPECT_EQ(director->getMatrix(MST::MATRIX_STACK_PROJECTION), projection) << "projection back after the pass";

    // The caller owns the returned image and must release it.
    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 32);
    EXPECT_EQ(image->getHeight(), 16);
    // Rows of the image run top down.
    expectImagePixel(image, 4, 12, 255, 0, 0, "red at the bottom left");
    // The red is 16 x 8 at the bottom left, so it covers columns 0 to 15 and image rows 8 to 15.
    // This is its bottom right pixel.
    expectImagePixel(image, 15, 15, 255, 0, 0, "red up to its corner");
    expectImagePixel(image, 4, 3, 0, 0, 255, "blue above the red");
    expectImagePixel(image, 20, 12, 0, 0, 255, "blue right of the red");
    image->release();

    // A capture with nothing visited and no clear leaves the texture alone.
    target->begin();
    // Nothing was visited since begin(), so a clear slipping into this pass would show as lost red
    // or blue.
    target->end();
    director->getRenderer()->render();
    image = target->newImage();
    ASSERT_NE(image, nullptr);
    expectImagePixel(image, 4, 12, 255, 0, 0, "red kept");
    expectImagePixel(image, 20, 3, 0, 0, 255, "blue kept");
    image->release();

    // On the screen the flipped sprite shows the picture upright.
    Scene* scene = Scene::create();
    // Half of 32 x 16, which puts the picture's bottom-left corner at the screen's origin, as the
    // pixels below confirm.
    target->setPosition(16.0f, 8.0f);
    scene->addChild(target);
    director->runWithScene(scene);
    director->mainLoop();
    expectScreenPixel(4, 4, 255, 0, 0, "red at the bottom left of the screen");
    expectScreenPixel(4, 12, 0, 0, 255, "blue above it");
    expectScreenPixel(20, 4, 0, 0, 255, "blue right of it");
    expectScreenPixel(40, 40, 0, 0, 0, "the frame's clear outside the sprite");

    // clear() fills the colour alone.
    target->clear(0.0f, 1.0f, 0.0f, 1.0f);
    // clear() needs a render as well before its result can be read back.
    director->getRenderer()->render();
    image = target->newImage();
    ASSERT_NE(image, nullptr);
    expectImagePixel(image, 4, 12, 0, 255, 0, "cleared to green");
    image->release();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    red->release();
    target->release();
}

// Without non-power-of-two textures the texture grows to powers of two; the
// capture still covers the size asked for, and reads back at that size.
TEST_F(RenderTextureTest, WithoutNonPowerOfTwoTexturesTheTextureGrowsToPowersOfTwo)
{
    // The configuration is shared by all tests. The flag goes back right after create(), ahead of
    // the first ASSERT that could leave the test early.
    Configuration::getInstance()->setSupportsNPOT(false);
    RenderTexture* target = RenderTexture::create(20, 12);
    Configuration::getInstance()->setSupportsNPOT(true);
    ASSERT_NE(target, nullptr);
    // The next powers of two: 20 becomes 32 and 12 becomes 16.
    EXPECT_EQ(target->getSprite()->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(target->getSprite()->getTexture()->getPixelsHigh(), 16);
    // Viewport and sprite keep the requested size, so the extra texels are neither drawn to nor
    // shown.
    EXPECT_EQ(target->getFullViewport().size, Size(20.0f, 12.0f));
    EXPECT_EQ(target->getSprite()->getContentSize(), Size(20.0f, 12.0f));

    // A quarter of 20 x 12: columns 0 to 9 and image rows 6 to 11.
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 10, 6);
    target->beginWithClear(0.0f, 0.0f, 1.0f, 1.0f);
    red->visit();
    target->end();
    director->getRenderer()->render();
    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 20);
    EXPECT_EQ(image->getHeight(), 12);
    expectImagePixel(image, 2, 10, 255, 0, 0, "red at the bottom left");
    expectImagePixel(image, 12, 10, 0, 0, 255, "blue right of it");
    expectImagePixel(image, 2, 2, 0, 0, 255, "blue above it");
    // The top right pixel, the last one inside the requested size.
    expectImagePixel(image, 19, 0, 0, 0, 255, "blue up to the far corner");
    image->release();
}

// A red square drawn over the whole target only where the depth test (at
// depth 0.5, less or equal) or the stencil test (equal to 1) lets it.
class DepthStencilProbe : public Node
{
public:
    // The pool keeps the probe alive until it is cleared. The render must come before that, as the
    // queued command lies inside the probe.
    static DepthStencilProbe* create(bool stencil)
    {
        auto* probe = new DepthStencilProbe(stencil);
        probe->autorelease();
        return probe;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(0.0f);
        // Runs when the renderer reaches the command, not during the visit, so the GL state is
        // that of the capture pass.
        _command.func = [this] { drawSquare(); };
        renderer->addCommand(&_command);
    }

private:
    explicit DepthStencilProbe(bool stencil) : _stencil(stencil) {}

    void drawSquare()
    {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 0.0f, 0.0f, 1.0f);
        // Only one of the two tests is enabled, so the function set for the other has no effect.
        const GLenum test = _stencil ? GL_STENCIL_TEST : GL_DEPTH_TEST;
        glEnable(test);
        // At depth 0.5 the square passes against a buffer cleared to 1 and fails against one
        // cleared to 0.25.
        glDepthFunc(GL_LEQUAL);
        // The mask compares all eight stencil bits: a buffer cleared to 1 lets the square through,
        // one cleared to 0 does not.
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        // Far larger than the target, so the square covers it wherever the origin lies.
        static const GLfloat corners[] = {-1000, -1000, 1000, -1000, 1000, 1000, -1000, 1000};
        // With no buffer bound, GL takes the pointer below as an address in memory and not as an
        // offset into a buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // Turned off again, and the depth function put back to the GL default, so later drawing is
        // not filtered by this probe's tests.
        glDisable(test);
        glDepthFunc(GL_LESS);
    }

    bool _stencil;
    // A member because the renderer is handed its address and uses it after draw() has returned.
    CustomCommand _command;
};

// Each way of clearing depth and stencil reaches the target's own buffers.
TEST_F(RenderTextureTest, DepthAndStencilClearsReachTheTargetsBuffers)
{
    // The target below needs a packed format, which GL ES 2.0 offers only as an extension.
    if (!Configuration::getInstance()->supportsOESPackedDepthStencil())
        GTEST_SKIP() << "no packed depth-stencil buffers";
    RenderTexture* target = RenderTexture::create(16, 16, PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(target, nullptr);
    struct Case
    {
        const char* name;
        bool stencilProbe;
        std::function<void()> clear; // leaves the capture begun
        // Whether the red square is expected to get past the test.
        bool drawn;
    };
    const Case cases[] = {
        {"depth cleared to 1", false, [&] { target->beginWithClear(0, 0, 0, 1, 1.0f); }, true},
        {"depth cleared to 0.25", false, [&] { target->beginWithClear(0, 0, 0, 1, 0.25f); }, false},
        {"clearDepth to 0.25 after 1", false,
         [&] {
             // The first pass leaves depth at 1, which would let the square through. clearDepth()
             // then has to replace it with 0.25, and the plain begin() must not clear again.
             target->beginWithClear(0, 0, 0, 1, 1.0f);
             target->end();
             target->clearDepth(0.25f);
             target->begin();
         },
         false},
        {"stencil cleared to 1", true, [&] { target->beginWithClear(0, 0, 0, 1, 1.0f, 1); }, true},
        {"stencil cleared to 0", true, [&] { target->beginWithClear(0, 0, 0, 1, 1.0f, 0); }, false},
        {"clearStencil to 1 after 0", true,
         [&] {
             // The reverse for stencil: 0 would hold the square back, so red appears only if
             // clearStencil() really wrote 1.
             target->beginWithClear(0, 0, 0, 1, 1.0f, 0);
             target->end();
             target->clearStencil(1);
             target->begin();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.clear();
        // Goes into the capture that the case has left open; end() closes it.
        DepthStencilProbe::create(c.stencilProbe)->visit();
        target->end();
        director->getRenderer()->render();
        Image* image = target->newImage();
        ASSERT_NE(image, nullptr);
        // The middle of the 16 x 16 target. When the square is held back, the black of the clear
        // colour remains.
        expectImagePixel(image, 8, 8, c.drawn ? 255 : 0, 0, 0, c.drawn ? "drawn" : "held back");
        image->release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(RenderTextureTest, SizesTargetsAndRefusals)
{
    // The default frame buffer came with the view and follows the
    // director's clear colour.
    experimental::FrameBuffer* defaultFBO = experimental::FrameBuffer::getDefaultFBO();
    ASSERT_NE(defaultFBO, nullptr);
    EXPECT_TRUE(defaultFBO->isDefaultFBO());
    director->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    // The default frame buffer takes the colour over at once, before a frame has run.
    EXPECT_EQ(defaultFBO->getClearColor(), Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    director->runWithScene(Scene::create());
    director->mainLoop();
    expectScreenPixel(10, 10, 0, 0, 255, "the frame clears to the director's colour");

    // Sizes are in points: at scale 2 the texture has twice the pixels and
    // the sprite keeps the size in points.
    director->setContentScaleFactor(2.0f);
    RenderTexture* large = RenderTexture::create(480, 320);
    // Set back at once, because the scale affects everything created afterwards and a failing
    // ASSERT would skip a later reset.
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(large, nullptr);
    // The sizes below hold only with this support; otherwise 960 x 640 would grow to powers of
    // two.
    ASSERT_TRUE(Configuration::getInstance()->supportsNPOT());
    EXPECT_EQ(large->getSprite()->getTexture()->getPixelsWide(), 960);
    EXPECT_EQ(large->getSprite()->getTexture()->getPixelsHigh(), 640);
    // The viewport is in pixels, while the sprite's content size is in points.
    EXPECT_EQ(large->getFullViewport().size, Size(960.0f, 640.0f));
    EXPECT_EQ(large->getSprite()->getContentSize(), Size(480.0f, 320.0f));

    // A packed depth-stencil buffer is attached as both depth and stencil.
    if (Configuration::getInstance()->supportsOESPackedDepthStencil())
    {
        RenderTexture* deep = RenderTexture::create(16, 16, PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
        ASSERT_NE(deep, nullptr);
        ASSERT_NE(deep->getDepthRenderBuffer(), 0u);
        // The attachment query works on the bound frame buffer, so the target's own is bound for
        // it and the screen's afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, deep->getFBO());
        for (GLenum attachment : {GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_STENCIL_ATTACHMENT)})
        {
            GLint name = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            // Both attachment points must name the same render buffer.
            EXPECT_EQ(static_cast<GLuint>(name), deep->getDepthRenderBuffer()) << std::hex << attachment;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // An incomplete frame buffer (a colour format as the depth buffer) is
    // refused with a log line, and leaves no GL error behind.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RenderTexture::create(16, 16, PixelFormat::RGBA8888, GL_RGB565), nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("incomplete"), std::string::npos) << output;
    // The error flag is sticky in GL, so one left by the refused target would surface here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    // The failed attempt must also bind the screen's frame buffer again.
    EXPECT_EQ(binding, 0);

    // Sizes that make no texture.
    const int badSizes[][2] = {{0, 16}, {16, 0}, {-4, 16}, {1 << 20, 16}};
    for (const auto& size : badSizes)
    {
        // Keeps the expected messages out of the test output. Each capture has to be ended before
        // the next begins, hence the call after the check, whose text is dropped.
        testing::internal::CaptureStdout();
        // Zero, negative and oversized (1 << 20 is 1048576 pixels wide) must all give null, not a
        // half-built target.
        EXPECT_EQ(RenderTexture::create(size[0], size[1]), nullptr) << size[0] << " x " << size[1];
        testing::internal::GetCapturedStdout();
    }
}

} // namespace
} // namespace ember

// The default frame buffer: made from the view's binding, registered while
// alive, and cleared to its own colour, depth and stencil values.
#include "ember/renderer/FrameBuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "ember/base/AutoreleasePool.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "support/HeadlessGL.h"

namespace ember {
namespace {

using experimental::FrameBuffer;

class FrameBufferTest : public test::GLTest
{
};

TEST_F(FrameBufferTest, DefaultFrameBufferStandsForTheViewsTarget)
{
    // Without a view nothing is made, and a later call may still make it.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    EXPECT_TRUE(FrameBuffer::getFrameBuffers().empty());

    std::string error;
    HeadlessGLView* view = HeadlessGLView::createWithContext(test::sharedGLContext(), &error);
    ASSERT_NE(view, nullptr) << error;
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);

    FrameBuffer* frameBuffer = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(frameBuffer, nullptr);
    frameBuffer->retain();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(view), frameBuffer) << "one default frame buffer";
    EXPECT_EQ(FrameBuffer::getDefaultFBO(), frameBuffer);
    EXPECT_TRUE(frameBuffer->isDefaultFBO());
    EXPECT_EQ(frameBuffer->getFBO(), static_cast<GLuint>(binding));
    EXPECT_EQ(FrameBuffer::getFrameBuffers().count(frameBuffer), 1u);

    // Defaults: opaque black, depth 1, stencil 0.
    EXPECT_EQ(frameBuffer->getClearColor(), Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(frameBuffer->getClearDepth(), 1.0f);
    EXPECT_EQ(frameBuffer->getClearStencil(), 0);

    // applyFBO binds it and restoreFBO brings back what was bound.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    frameBuffer->applyFBO();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), frameBuffer->getFBO());
    frameBuffer->restoreFBO();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), other);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getFBO());
    glDeleteFramebuffers(1, &other);

    // Clearing every frame buffer clears colour, depth and stencil, even with
    // depth writes left off by the renderer, and leaves them off.
    frameBuffer->setClearColor(Color4F(0.0f, 1.0f, 0.0f, 1.0f));
    frameBuffer->setClearDepth(0.25f);
    frameBuffer->setClearStencil(3);
    glDepthMask(GL_FALSE);
    FrameBuffer::clearAllFBOs();
    const std::vector<uint8_t> pixel = view->readPixels(1, 1, 1, 1);
    ASSERT_EQ(pixel.size(), 4u);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    GLfloat depth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 0.25f);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_EQ(stencil, 3);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Going leaves the registry and the default pointer.
    PoolManager::getInstance()->getCurrentPool()->clear();
    frameBuffer->release();
    EXPECT_TRUE(FrameBuffer::getFrameBuffers().empty());
    EXPECT_EQ(FrameBuffer::getDefaultFBO(), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace ember

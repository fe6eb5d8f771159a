/*
 * Tracks live FrameBuffer objects in one shared set, which the constructor fills and the
 * destructor empties, and clears them through GL. The default one takes its GL name from whatever
 * is bound when it is made, so the view's target has to be bound at that moment. clearFBO runs its
 * clear between applyFBO and restoreFBO, which share one saved binding per object, so a second
 * applyFBO before the restore would lose the first binding.
 */
#include "ember/renderer/FrameBuffer.h"

#include <new>

#include "ember/renderer/Renderer.h"

namespace ember::experimental {

FrameBuffer* FrameBuffer::s_defaultFBO = nullptr;

std::set<FrameBuffer*>& FrameBuffer::registry()
{
    // Being local to the function, the set is built on first use, before any constructor inserts
    // into it.
    static std::set<FrameBuffer*> frameBuffers;
    return frameBuffers;
}

const std::set<FrameBuffer*>& FrameBuffer::getFrameBuffers()
{
    return registry();
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view)
{
    if (s_defaultFBO) return s_defaultFBO;
    if (!view) return nullptr;

    auto* frameBuffer = new (std::nothrow) FrameBuffer();
    if (!frameBuffer) return nullptr;
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    frameBuffer->_fbo = static_cast<GLuint>(binding);
    frameBuffer->_isDefault = true;
    frameBuffer->autorelease();
    // This pointer takes no reference of its own; the destructor nulls it when the object goes.
    s_defaultFBO = frameBuffer;
    return frameBuffer;
}

void FrameBuffer::clearAllFBOs(Renderer* renderer)
{
    for (FrameBuffer* frameBuffer : registry()) frameBuffer->clearFBO(renderer);
}

FrameBuffer::FrameBuffer()
{
    registry().insert(this);
}

FrameBuffer::~FrameBuffer()
{
    // The only kind made is the default frame buffer, whose GL name belongs
    // to the view: deleting it would take the screen's target away.
    _fbo = 0;
    registry().erase(this);
    if (s_defaultFBO == this) s_defaultFBO = nullptr;
}

void FrameBuffer::applyFBO()
{
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    _previousFBO = static_cast<GLuint>(binding);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

void FrameBuffer::restoreFBO()
{
    glBindFramebuffer(GL_FRAMEBUFFER, _previousFBO);
}

void FrameBuffer::clearFBO(Renderer* renderer)
{
    applyFBO();
    // The clear values set here stay in the GL state after the call.
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
    // The renderer leaves depth writes off, which would keep the depth
    // buffer from clearing.
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    if (!depthWrite) glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (renderer) renderer->noteDepthClear();
    if (!depthWrite) glDepthMask(GL_FALSE);
    restoreFBO();
}

} // namespace ember::experimental

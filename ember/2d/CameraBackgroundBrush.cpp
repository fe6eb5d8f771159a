/*
 * Resets the depth inside the current viewport before a camera draws, by one of two routes. With
 * colour clearing off, a scissored glClear does the work and is skipped when the renderer reports
 * the depth already has that value. With it on, a full-viewport quad is drawn with a shader
 * program fetched on first use. Both routes save and restore the depth state they change, but
 * leave the colour and stencil masks at fixed values.
 */
#include "ember/2d/CameraBackgroundBrush.h"

#include <new>

#include "ember/2d/Director.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

// Two triangles that share corners 1 and 2. The element type must stay in step with
// GL_UNSIGNED_SHORT in the draw call.
constexpr GLushort kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
// Written back after the draw, whatever the mask was: all stencil bits on.
constexpr GLuint kStencilMaskAfterDraw = 0xFFFFF;

// The z stays 0 because the depth reaches the program as a uniform; setDepth can therefore change
// it without rewriting the quad.
void setVertex(V3F_C4B_T2F& vertex, float x, float y, float u, float v)
{
    vertex.vertices = {x, y, 0.0f};
    vertex.colors = Color4B(0, 0, 0, 1);
    vertex.texCoords = {u, v};
}

} // namespace

// --- none brush -------------------------------------------------------------

CameraBackgroundBrush::~CameraBackgroundBrush()
{
    // Balances the retain made when the depth brush first fetches its program state.
    safeRelease(_glProgramState);
}

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush()
{
    auto* brush = new (std::nothrow) CameraBackgroundBrush();
    if (brush && brush->init()) {
        brush->autorelease();
        return brush;
    }
    delete brush;
    return nullptr;
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth)
{
    return CameraBackgroundDepthBrush::create(depth);
}

void CameraBackgroundBrush::drawBackground(Camera*) {}

// --- depth brush ------------------------------------------------------------

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth)
{
    auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (brush && brush->init()) {
        brush->_depth = depth;
        brush->autorelease();
        return brush;
    }
    delete brush;
    return nullptr;
}

bool CameraBackgroundDepthBrush::init()
{
    // The program state is fetched at the first draw: cameras are made
    // before (and without) a GL context, with every scene.
    setVertex(_quad.tl, -1.0f, 1.0f, 0.0f, 1.0f);
    setVertex(_quad.bl, -1.0f, -1.0f, 0.0f, 0.0f);
    setVertex(_quad.tr, 1.0f, 1.0f, 1.0f, 1.0f);
    setVertex(_quad.br, 1.0f, -1.0f, 1.0f, 0.0f);
    return true;
}

// Writes by glClear the depth the quad would have written. The range test is negated so that a NaN
// depth also returns without a write. The masks are set before any return, so later drawing finds
// the same masks whichever way this ends.
void CameraBackgroundDepthBrush::clearDepthOfViewport()
{
    // The write masks end as after the quad below.
    glStencilMask(kStencilMaskAfterDraw);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A quad at a depth outside the clip volume is clipped away: no write.
    if (!(_depth >= -1.0f && _depth <= 1.0f))
        return;
    // The usual range is 0 to 1, where clip depth 1 gives 1 and clip depth 0 gives 0.5. It is
    // queried because glDepthRange may have changed it.
    GLfloat range[2] = {0.0f, 1.0f};
    glGetFloatv(GL_DEPTH_RANGE, range);
    // The window depth the quad's vertices would have had.
    const GLfloat windowDepth = range[0] + (range[1] - range[0]) * (_depth + 1.0f) * 0.5f;
    // The first camera of a frame usually finds the depth just cleared to
    // that value by the frame's own clear.
    GLint framebuffer = 0;
    // The renderer's answer depends on the frame buffer, since a clear of one says nothing about
    // the depth in another.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    Director* director = Director::getInstance();
    Renderer* renderer = director ? director->getRenderer() : nullptr;
    if (renderer && renderer->isDepthClearedTo(windowDepth, framebuffer))
        return;
    // Everything changed below is read first, so it can be put back afterwards.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissor[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    GLfloat clearDepth = 1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    GLboolean depthWriteWasOn = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteWasOn);

    // glClear ignores the viewport but obeys the scissor box, so the box is set to the viewport;
    // otherwise the depth of the whole frame buffer would be cleared.
    glDispatch.enable(GL_SCISSOR_TEST);
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    // With depth writes off, glClear would leave the depth buffer unchanged.
    glDispatch.depthMask(GL_TRUE);
    glClearDepthf(windowDepth);
    glClear(GL_DEPTH_BUFFER_BIT);

    // The clear value is global GL state, and a later clear elsewhere would pick up this brush's
    // depth if it stayed.
    glClearDepthf(clearDepth);
    if (!depthWriteWasOn)
        glDispatch.depthMask(GL_FALSE);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissorWasOn)
        glDispatch.disable(GL_SCISSOR_TEST);
}

void CameraBackgroundDepthBrush::drawBackground(Camera*)
{
    if (!_clearColor) {
        // Depth alone over the whole viewport is a scissored depth clear: the
        // same values without rasterising a screen-sized quad.
        clearDepthOfViewport();
        return;
    }
    // On failure this returns before any GL state is touched, and the next call tries again.
    if (!_glProgramState) {
        GLProgramCache* programs = GLProgramCache::getInstance();
        GLProgram* program = programs ? programs->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR) : nullptr;
        _glProgramState = program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
        if (!_glProgramState)
            return;
        _glProgramState->retain();
    }

    const GLboolean colorWrite = _clearColor ? GL_TRUE : GL_FALSE;
    glColorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    // Keeps the quad from altering the stencil buffer.
    glStencilMask(0);

    const GLboolean depthTestWasOn = glIsEnabled(GL_DEPTH_TEST);
    GLint savedDepthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &savedDepthFunc);
    GLboolean depthWriteWasOn = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteWasOn);

    // GL writes depth only while the depth test is enabled, so the test must be on. GL_ALWAYS lets
    // the quad replace nearer values as well, which a less-than test would keep.
    glDispatch.depthMask(GL_TRUE);
    glDispatch.enable(GL_DEPTH_TEST);
    glDispatch.depthFunc(GL_ALWAYS);

    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    // The vertices and indices are read from client memory. With a buffer bound, GL would take the
    // pointers below as offsets into it, so the vertex array object and both buffer bindings are
    // cleared first.
    GL::bindVAO(0);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    // The attributes are interleaved, so all three share one stride and differ in their start
    // address. GL reads the memory at the draw call, when the quad member is still alive.
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                   &_quad.tl.vertices);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   &_quad.tl.colors);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                   &_quad.tl.texCoords);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDispatch.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);

    if (!depthTestWasOn)
        glDispatch.disable(GL_DEPTH_TEST);
    // The comparison function goes back even if the test was off, so whoever enables the test next
    // finds the earlier one.
    glDispatch.depthFunc(static_cast<GLenum>(savedDepthFunc));
    if (!depthWriteWasOn)
        glDispatch.depthMask(GL_FALSE);

    glStencilMask(kStencilMaskAfterDraw);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace ember

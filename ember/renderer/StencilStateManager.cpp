#include "ember/renderer/StencilStateManager.h"

#include <algorithm>

#include "ember/base/Log.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderHost.h"
#include "ember/renderer/RenderState.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

// Shared by every manager: the callbacks of nested clippings run nested.
int s_layer = -1;

// Bits the stencil buffer of the bound framebuffer really has, capped so
// that a layer's bit fits a GLuint.
int usableStencilBits()
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return std::clamp(bits, 0, 31);
}

GLenum getEnum(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

void setDefaultDepthWrite(bool enabled)
{
    if (RenderState::StateBlock* state = RenderState::StateBlock::getDefaultState())
        state->setDepthWrite(enabled);
}

} // namespace

int StencilStateManager::getCurrentLayer()
{
    return s_layer;
}

void StencilStateManager::onBeforeVisit()
{
    ++s_layer;

    // The stencil may not move or draw into the depth buffer.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    glDispatch.depthMask(GL_FALSE);
    setDefaultDepthWrite(false);

    const int bits = usableStencilBits();
    _levelRefused = s_layer >= bits;
    if (_levelRefused) {
        if (!_refusalLogged) {
            log("ClippingNode: nesting level %d needs more than the %d stencil bits; it does not clip", s_layer + 1,
                bits);
            _refusalLogged = true;
        }
        // Keep the stencil off the screen; the children then draw under the
        // enclosing levels' clipping only.
        glGetBooleanv(GL_COLOR_WRITEMASK, _currentColorWriteMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }

    const GLuint maskLayer = 1u << s_layer;
    _maskLayerLE = maskLayer | (maskLayer - 1);

    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    _currentStencilWriteMask = getEnum(GL_STENCIL_WRITEMASK);
    _currentStencilFunc = getEnum(GL_STENCIL_FUNC);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    _currentStencilValueMask = getEnum(GL_STENCIL_VALUE_MASK);
    _currentStencilFail = getEnum(GL_STENCIL_FAIL);
    _currentStencilPassDepthFail = getEnum(GL_STENCIL_PASS_DEPTH_FAIL);
    _currentStencilPassDepthPass = getEnum(GL_STENCIL_PASS_DEPTH_PASS);

    glDispatch.enable(GL_STENCIL_TEST);
    // Only this layer's bit is written from here on.
    glStencilMask(maskLayer);

    // Every fragment fails, so the full-screen quad sets this layer's bit
    // to 0 everywhere (1 when inverted) without touching the colours.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuad();

    // The stencil's own commands, which come next, set the bit (clear it
    // when inverted) wherever they produce a fragment, still drawing no
    // colour.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    // The alpha-test program is shared by every clipping node; set this
    // node's threshold now, right before its stencil draws.
    if (_alphaThreshold < 1.0f) {
        GLProgramCache* programs = GLProgramCache::getInstance();
        if (GLProgram* program =
                programs ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV) : nullptr) {
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                              _alphaThreshold);
        }
    }
}

void StencilStateManager::onAfterDrawStencil()
{
    glDispatch.depthMask(_currentDepthWriteMask);
    setDefaultDepthWrite(_currentDepthWriteMask == GL_TRUE);

    if (_levelRefused) {
        glColorMask(_currentColorWriteMask[0], _currentColorWriteMask[1], _currentColorWriteMask[2],
                    _currentColorWriteMask[3]);
        return;
    }

    // The children pass only where bits 0 to this layer are all set: inside
    // this clip region and every enclosing one.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(_maskLayerLE), _maskLayerLE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit()
{
    if (!_levelRefused) {
        glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        glStencilMask(_currentStencilWriteMask);
        if (!_currentStencilEnabled)
            glDispatch.disable(GL_STENCIL_TEST);
    }
    --s_layer;
}

void StencilStateManager::drawFullScreenQuad()
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR) : nullptr;
    RenderHost* host = RenderHost::get();
    if (!program || !host)
        return;

    using Stack = MatrixStacks::MATRIX_STACK_TYPE;
    host->pushMatrix(Stack::MATRIX_STACK_MODELVIEW);
    host->loadIdentityMatrix(Stack::MATRIX_STACK_MODELVIEW);
    host->pushMatrix(Stack::MATRIX_STACK_PROJECTION);
    host->loadIdentityMatrix(Stack::MATRIX_STACK_PROJECTION);

    program->use();
    program->setUniformsForBuiltins(host->getMatrix(Stack::MATRIX_STACK_MODELVIEW));
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);

    static const GLfloat corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDispatch.drawArrays(GL_TRIANGLE_FAN, 0, 4);

    if (Renderer* renderer = host->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }

    host->popMatrix(Stack::MATRIX_STACK_PROJECTION);
    host->popMatrix(Stack::MATRIX_STACK_MODELVIEW);
}

} // namespace ember

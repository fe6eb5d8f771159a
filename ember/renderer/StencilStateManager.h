// The stencil work of one clipping node, done by three render callbacks that
// the node queues around its stencil and its children: save the GL stencil
// state, mark the stencil's shape in this nesting level's bit, restrict the
// children to it, then restore the saved state. Nested clippings use the
// next bit each; a level beyond the stencil buffer's bits clips nothing of
// its own (logged) and its stencil stays invisible.
#pragma once

#include <GLES2/gl2.h>

namespace ember {

class StencilStateManager
{
public:
    StencilStateManager() = default;

    StencilStateManager(const StencilStateManager&) = delete;
    StencilStateManager& operator=(const StencilStateManager&) = delete;

    // Below 1, only texels with texture alpha above it mark the stencil.
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    // Draw the children outside the stencil's shape instead of inside.
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    // Render-time callbacks, in this order, with the stencil's commands
    // between the first two and the children's between the last two.
    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    // The nesting level of the innermost clipping being drawn; -1 when none.
    static int getCurrentLayer();

private:
    // Fills the whole viewport through the stencil settings in force.
    void drawFullScreenQuad();

    float _alphaThreshold = 1.0f;
    bool _inverted = false;

    bool _currentStencilEnabled = false;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLuint _maskLayerLE = 0;

    // This level has no stencil bit: the stencil draws with colour writes
    // off and the children keep the enclosing levels' clipping.
    bool _levelRefused = false;
    bool _refusalLogged = false;
    GLboolean _currentColorWriteMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

} // namespace ember

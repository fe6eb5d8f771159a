// A GL frame buffer object the engine clears every frame. The only one made
// is the default frame buffer, which stands for the GL view's own target: the
// director creates it with the view and clears every live frame buffer at
// the start of each frame.
#pragma once

#include <GLES2/gl2.h>
#include <cstdint>
#include <set>

#include "ember/base/Ref.h"
#include "ember/math/Colors.h"

namespace ember {

class GLView;
class Renderer;

namespace experimental {

class FrameBuffer : public Ref
{
public:
    // The default frame buffer, made on the first call from the binding
    // current then (autoreleased; the caller keeps it alive). A null view
    // gives null and keeps nothing, so a later call tries again.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    // Null until getOrCreateDefaultFBO made one, and again once it is gone.
    static FrameBuffer* getDefaultFBO() { return s_defaultFBO; }

    // Clears every live frame buffer, lowest address first; each clear is
    // told to `renderer` (when given), which then knows the depth left.
    static void clearAllFBOs(Renderer* renderer = nullptr);
    // Every live frame buffer, ordered by address.
    static const std::set<FrameBuffer*>& getFrameBuffers();

    ~FrameBuffer() override;

    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // Binds this frame buffer, remembering the binding it replaces.
    void applyFBO();
    // Binds what applyFBO replaced.
    void restoreFBO();
    // Clears colour, depth and stencil to this frame buffer's values, and
    // tells `renderer` (when given) of the depth clear.
    void clearFBO(Renderer* renderer = nullptr);

    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(std::int8_t stencil) { _clearStencil = stencil; }
    std::int8_t getClearStencil() const { return _clearStencil; }

private:
    FrameBuffer();
    static std::set<FrameBuffer*>& registry();

    static FrameBuffer* s_defaultFBO;

    GLuint _fbo = 0;
    GLuint _previousFBO = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    std::int8_t _clearStencil = 0;
    bool _isDefault = false;
};

} // namespace experimental
} // namespace ember

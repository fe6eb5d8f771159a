// Blend, cull and depth settings as blocks that can be bound and undone.
// One process-wide default block mirrors what GL currently has for those
// settings; its override bits mark the ones away from the engine default.
#pragma once

#include <cstdint>

#include <GLES2/gl2.h>

#include "ember/base/Ref.h"

namespace ember {

class RenderState : public Ref
{
public:
    class StateBlock : public Ref
    {
    public:
        // Override bits: set while a setting differs from the engine default.
        enum : uint64_t
        {
            RS_BLEND = 1u << 0,
            RS_BLEND_FUNC = 1u << 1,
            RS_CULL_FACE = 1u << 2,
            RS_DEPTH_TEST = 1u << 3,
            RS_DEPTH_WRITE = 1u << 4,
            RS_DEPTH_FUNC = 1u << 5,
            RS_CULL_FACE_SIDE = 1u << 6,
            RS_FRONT_FACE = 1u << 11,
        };

        static StateBlock* create();

        // The block that mirrors GL; null outside `RenderState::initialize`
        // and `RenderState::finalize`.
        static StateBlock* getDefaultState();

        // Puts GL back to the engine default for every setting the default
        // block marks, except those in `overrideBits`.
        static void restore(uint64_t overrideBits);

        // Restores what this block does not set, then applies this block.
        void bind();
        // Applies this block's settings where GL differs, without restoring.
        void bindNoRestore();

        void setBlend(bool enabled);
        void setBlendSrc(GLenum source);
        void setBlendDst(GLenum destination);
        void setCullFace(bool enabled);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum function);

        bool getBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool getCullFace() const { return _cullFaceEnabled; }
        GLenum getCullFaceSide() const { return _cullFaceSide; }
        GLenum getFrontFace() const { return _frontFace; }
        bool getDepthTest() const { return _depthTestEnabled; }
        bool getDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        uint64_t getOverrideBits() const { return _bits; }

    private:
        friend class RenderState;
        StateBlock() = default;

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        // Carried for completeness; no operation here applies them.
        bool _stencilTestEnabled = false;
        uint32_t _stencilWrite = ~0u;
        GLenum _stencilFunction = GL_ALWAYS;
        int32_t _stencilFunctionRef = 0;
        uint32_t _stencilFunctionMask = ~0u;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        uint64_t _bits = 0;
    };

    // Creates the default block (director start and restart).
    static void initialize();
    // Releases it (director reset).
    static void finalize();

    static RenderState* create(RenderState* parent = nullptr);

    // Binds `pass`: its texture on unit 0, then the blocks of its ancestors
    // and itself, topmost first, after restoring what none of them sets.
    static void bind(RenderState* pass);

    StateBlock* getStateBlock() const { return _state; }
    void setStateBlock(StateBlock* state);
    RenderState* getParent() const { return _parent; }
    // The GL name of the texture bound on unit 0 when the state is bound; 0
    // for none.
    void setTexture(GLuint texture) { _texture = texture; }
    GLuint getTexture() const { return _texture; }

    ~RenderState() override;

protected:
    explicit RenderState(RenderState* parent = nullptr) : _parent(parent) {}

private:
    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr; // not retained: parents outlive children
    GLuint _texture = 0;
};

} // namespace ember

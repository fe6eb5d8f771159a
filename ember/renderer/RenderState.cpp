/*
 * Applies and undoes blend, cull and depth settings while keeping one default block in step with
 * GL. Setters only record a value and its override bit; GL changes in restore and bindNoRestore,
 * which compare against the default block and then update it. RenderState::bind joins the two for
 * a chain of states: it first undoes what no block in the chain marks, then applies the blocks
 * from the topmost ancestor down. Without the default block, nothing but a state's texture is
 * bound.
 */
#include "ember/renderer/RenderState.h"

#include <new>
#include <vector>

#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLStateCache.h"

namespace ember {

namespace {

// Holds a reference of its own from initialize until finalize. Code that changes these settings
// directly in GL has to record them here too, or later binds compare against stale values.
RenderState::StateBlock* defaultStateBlock = nullptr;

void setBit(uint64_t& bits, uint64_t bit, bool on)
{
    if (on) {
        bits |= bit;
    } else {
        bits &= ~bit;
    }
}

void enableOrDisable(GLenum capability, bool enabled)
{
    if (enabled) {
        glDispatch.enable(capability);
    } else {
        glDispatch.disable(capability);
    }
}

} // namespace

// --- StateBlock ---

RenderState::StateBlock* RenderState::StateBlock::create()
{
    auto* block = new (std::nothrow) StateBlock();
    if (block) block->autorelease();
    return block;
}

RenderState::StateBlock* RenderState::StateBlock::getDefaultState()
{
    return defaultStateBlock;
}

void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    // The bit is inverted because the engine default is blending on: setBlend(false) marks an
    // override and setBlend(true) clears it.
    setBit(_bits, RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum source)
{
    _blendSrc = source;
    // Source and destination share one bit, so it is worked out from the pair. With GL_ONE and
    // GL_ONE_MINUS_SRC_ALPHA it is set; putting the destination back to GL_ZERO clears it.
    setBit(_bits, RS_BLEND_FUNC, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO));
}

void RenderState::StateBlock::setBlendDst(GLenum destination)
{
    _blendDst = destination;
    setBit(_bits, RS_BLEND_FUNC, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO));
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    setBit(_bits, RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    // Inverted like blending, since the default is an enabled depth test. Cull face and depth
    // write default to off, so their bits follow the value directly.
    setBit(_bits, RS_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    setBit(_bits, RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum function)
{
    _depthFunction = function;
    setBit(_bits, RS_DEPTH_FUNC, function != GL_LESS);
}

void RenderState::StateBlock::restore(uint64_t overrideBits)
{
    StateBlock* defaults = defaultStateBlock;
    if (!defaults) return;
    // Only settings that are away from the default and not claimed by the caller are undone. With
    // cull face (4) and depth write (16) marked, the bits are 20; overrideBits of 16 leaves 4, so
    // only culling is reset.
    const uint64_t pending = defaults->_bits & ~overrideBits;
    if (pending == 0) return;

    if (pending & RS_BLEND) {
        // Through the cache, which must know blending is on again.
        GL::setBlendEnabled(true);
        defaults->_bits &= ~RS_BLEND;
        defaults->_blendEnabled = true;
    }
    if (pending & RS_BLEND_FUNC) {
        // Through the cache, which turns blending off for {ONE, ZERO} and
        // records that in this block.
        GL::blendFunc(GL_ONE, GL_ZERO);
        defaults->_blendSrc = GL_ONE;
        defaults->_blendDst = GL_ZERO;
        defaults->_bits &= ~RS_BLEND_FUNC;
    }
    if (pending & RS_CULL_FACE) {
        glDispatch.disable(GL_CULL_FACE);
        defaults->_bits &= ~RS_CULL_FACE;
        defaults->_cullFaceEnabled = false;
    }
    if (pending & RS_CULL_FACE_SIDE) {
        glDispatch.cullFace(GL_BACK);
        defaults->_bits &= ~RS_CULL_FACE_SIDE;
        defaults->_cullFaceSide = GL_BACK;
    }
    if (pending & RS_FRONT_FACE) {
        glDispatch.frontFace(GL_CCW);
        defaults->_bits &= ~RS_FRONT_FACE;
        defaults->_frontFace = GL_CCW;
    }
    if (pending & RS_DEPTH_TEST) {
        glDispatch.enable(GL_DEPTH_TEST);
        defaults->_bits &= ~RS_DEPTH_TEST;
        defaults->_depthTestEnabled = true;
    }
    if (pending & RS_DEPTH_WRITE) {
        glDispatch.depthMask(GL_FALSE);
        defaults->_bits &= ~RS_DEPTH_WRITE;
        defaults->_depthWriteEnabled = false;
    }
    if (pending & RS_DEPTH_FUNC) {
        glDispatch.depthFunc(GL_LESS);
        defaults->_bits &= ~RS_DEPTH_FUNC;
        defaults->_depthFunction = GL_LESS;
    }
}

void RenderState::StateBlock::bind()
{
    // Settings this block marks are left out of the restore, which saves switching them to the
    // default and straight back.
    restore(_bits);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore()
{
    StateBlock* defaults = defaultStateBlock;
    // Binding the default block to itself would compare each value with itself, so there is
    // nothing to do.
    if (!defaults || defaults == this) return;

    // Two conditions guard each setting: the block must mark it, and GL must not have it yet. A
    // value equal to the engine default carries no bit, so it is not applied here; it comes back
    // through restore.
    if ((_bits & RS_BLEND) && _blendEnabled != defaults->_blendEnabled) {
        GL::setBlendEnabled(_blendEnabled);
        defaults->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != defaults->_blendSrc || _blendDst != defaults->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        defaults->_blendSrc = _blendSrc;
        defaults->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != defaults->_cullFaceEnabled) {
        enableOrDisable(GL_CULL_FACE, _cullFaceEnabled);
        defaults->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != defaults->_cullFaceSide) {
        glDispatch.cullFace(_cullFaceSide);
        defaults->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != defaults->_frontFace) {
        glDispatch.frontFace(_frontFace);
        defaults->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != defaults->_depthTestEnabled) {
        enableOrDisable(GL_DEPTH_TEST, _depthTestEnabled);
        defaults->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != defaults->_depthWriteEnabled) {
        glDispatch.depthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        defaults->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != defaults->_depthFunction) {
        glDispatch.depthFunc(_depthFunction);
        defaults->_depthFunction = _depthFunction;
    }
    // Marks the settings as away from the default even where no GL call was needed, so that a
    // later restore knows to undo them.
    defaults->_bits |= _bits;
}

// --- RenderState ---

void RenderState::initialize()
{
    if (!defaultStateBlock) {
        defaultStateBlock = StateBlock::create();
        // create() returns an autoreleased block; without this retain it would go away with the
        // pool. A repeated initialize keeps the existing block.
        if (defaultStateBlock) defaultStateBlock->retain();
    }
}

void RenderState::finalize()
{
    safeRelease(defaultStateBlock);
}

RenderState* RenderState::create(RenderState* parent)
{
    auto* state = new (std::nothrow) RenderState(parent);
    if (!state) return nullptr;
    state->autorelease();
    return state;
}

RenderState::~RenderState()
{
    safeRelease(_state);
}

void RenderState::setStateBlock(StateBlock* state)
{
    safeAssign(_state, state);
}

void RenderState::bind(RenderState* pass)
{
    if (!pass) return;
    // Only the pass's own texture counts, not an ancestor's. With 0 the current texture binding
    // stays.
    if (pass->_texture != 0) GL::bindTexture2D(pass->_texture);

    uint64_t overrideBits = 0;
    for (RenderState* state = pass; state; state = state->_parent) {
        // Collects the union over the chain. If the parent marks cull face (4) and the pass depth
        // write (16), the result is 20, and neither is reset before the blocks are applied.
        if (state->_state) overrideBits |= state->_state->_bits;
    }
    StateBlock::restore(overrideBits);

    // Topmost ancestor first, so that the pass's own block wins.
    std::vector<RenderState*> chain;
    for (RenderState* state = pass; state; state = state->_parent) chain.push_back(state);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->_state) (*it)->_state->bindNoRestore();
    }
}

} // namespace ember

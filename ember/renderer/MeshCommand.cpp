/*
 * Draws indexed geometry along one of two paths, chosen by whether a material is set. Without one,
 * preBatchDraw binds the geometry, batchDraw applies program, texture and state block before
 * drawing, and postBatchDraw unbinds, so they must run in that order; execute is the route for a
 * lone command. With a material, drawPasses lets each pass bind and unbind around its own draw
 * call. The vertex array object is created lazily and kept across init calls until a buffer or the
 * program state changes.
 */
#include "ember/renderer/MeshCommand.h"

#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Material.h"
#include "ember/renderer/RenderHost.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/VertexAttribBinding.h"

namespace ember {

MeshCommand::~MeshCommand()
{
    // Only the vertex array belongs to the command; the vertex and index buffers are left alone.
    releaseVAO();
}

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, int64_t indexCount, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    // The vertex array was built from these three values, so a change in one of them makes it
    // stale. This comparison must come before the members are overwritten below.
    if (_vertexBuffer != vertexBuffer || _indexBuffer != indexBuffer || _glProgramState != programState) {
        releaseVAO();
    }
    _material = nullptr;
    _textureID = textureID;
    _glProgramState = programState;
    _stateBlock = stateBlock;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = modelView;
}

void MeshCommand::init(float globalOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& modelView,
                       uint32_t flags)
{
    init(globalOrder, 0, nullptr, nullptr, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, modelView,
         flags);
    // Set last, because the init called above clears _material.
    _material = material;
}

void MeshCommand::preBatchDraw()
{
    if (_material) return;
    const Configuration* configuration = Configuration::getInstance();
    // If building yields no vertex array, _vao stays 0 and the plain buffer path below is taken.
    if (configuration && configuration->supportsShareableVAO() && _vao == 0) buildVAO();
    if (_vao) {
        GL::bindVAO(_vao);
        return;
    }
    // GL attribute pointers refer to the array buffer bound when they are set, so this bind has to
    // precede applyAttributes.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (_glProgramState) _glProgramState->applyAttributes(true);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    _vao = VertexAttribBinding::buildVertexArray(_vertexBuffer, _indexBuffer, _glProgramState);
}

void MeshCommand::releaseVAO()
{
    if (!_vao) return;
    if (glExtensions.deleteVertexArraysOES) glExtensions.deleteVertexArraysOES(1, &_vao);
    _vao = 0;
    GL::bindVAO(0);
}

void MeshCommand::draw()
{
    // The null pointer is byte offset 0 into the bound index buffer, so drawing starts at the
    // first index.
    glDispatch.drawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    RenderHost* host = RenderHost::get();
    if (Renderer* renderer = host ? host->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_indexCount);
    }
}

void MeshCommand::drawPasses()
{
    // Needs a non-null _material; both callers test it first.
    Technique* technique = _material->getTechnique();
    if (!technique) return;
    for (Pass* pass : technique->getPasses()) {
        pass->bind(_mv, true);
        draw();
        pass->unbind();
    }
}

void MeshCommand::batchDraw()
{
    if (_material) {
        drawPasses();
        return;
    }
    if (_glProgramState) {
        _glProgramState->applyGLProgram(_mv);
        _glProgramState->applyUniforms();
    }
    GL::bindTexture2D(_textureID);
    if (_stateBlock) _stateBlock->bind();
    draw();
}

void MeshCommand::postBatchDraw()
{
    if (_material) return;
    // Mirrors the choice made in preBatchDraw. The index buffer binding is part of a vertex
    // array's state, so here the array is unbound as a whole instead of clearing the binding
    // inside it.
    if (_vao) {
        GL::bindVAO(0);
    } else {
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
        glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute()
{
    // Binds the plain buffers even when a vertex array exists.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        drawPasses();
    } else {
        if (_glProgramState) _glProgramState->apply(_mv);
        GL::bindTexture2D(_textureID);
        if (_stateBlock) _stateBlock->bind();
        draw();
    }
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace ember

/*
 * Ties one vertex buffer and one index buffer to a program state's attributes and shares the
 * result between callers. create looks through the live bindings for the same three values and
 * makes a new one on a miss, with a vertex array where the extension allows it. bind and unbind
 * then follow _vertexArray: nonzero switches the array, 0 sets buffers and attributes again at
 * each bind. The live list holds plain pointers, so the destructor must take the binding out of
 * it.
 */
#include "ember/renderer/VertexAttribBinding.h"

#include <algorithm>
#include <new>
#include <vector>

#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"

namespace ember {

namespace {

// Bindings alive now, so that a request for the same buffers and state gets
// the one already made. Not owning: each binding leaves as it goes.
std::vector<VertexAttribBinding*>& liveBindings()
{
    // Never destroyed: a binding may outlive static destruction.
    static auto* bindings = new std::vector<VertexAttribBinding*>();
    return *bindings;
}

} // namespace

const std::array<const char*, 11>& VertexAttribBinding::attributeNames()
{
    // The index is the slot: position is 0, the first texture coordinate 2, normal 6, binormal 10.
    // Reordering changes what a slot means.
    static const std::array<const char*, 11> names = {
        GLProgram::ATTRIBUTE_NAME_POSITION,     GLProgram::ATTRIBUTE_NAME_COLOR,
        GLProgram::ATTRIBUTE_NAME_TEX_COORD,    GLProgram::ATTRIBUTE_NAME_TEX_COORD1,
        GLProgram::ATTRIBUTE_NAME_TEX_COORD2,   GLProgram::ATTRIBUTE_NAME_TEX_COORD3,
        GLProgram::ATTRIBUTE_NAME_NORMAL,       GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT,
        GLProgram::ATTRIBUTE_NAME_BLEND_INDEX,  GLProgram::ATTRIBUTE_NAME_TANGENT,
        GLProgram::ATTRIBUTE_NAME_BINORMAL,
    };
    return names;
}

VertexAttribBinding* VertexAttribBinding::create(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* programState)
{
    if (!programState) return nullptr;
    // A hit comes back without an extra retain, so a caller who keeps the binding must retain it.
    // The state is matched by address, which the binding's own retain keeps from being freed and
    // reused meanwhile.
    for (VertexAttribBinding* binding : liveBindings()) {
        if (binding->_vertexBuffer == vertexBuffer && binding->_indexBuffer == indexBuffer &&
            binding->_programState == programState)
            return binding;
    }
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (!binding) return nullptr;
    binding->_vertexBuffer = vertexBuffer;
    binding->_indexBuffer = indexBuffer;
    binding->_programState = programState;
    programState->retain();
    binding->_vertexArray = buildVertexArray(vertexBuffer, indexBuffer, programState);
    liveBindings().push_back(binding);
    binding->autorelease();
    return binding;
}

GLuint VertexAttribBinding::buildVertexArray(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* programState)
{
    const Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO() || !glExtensions.genVertexArraysOES) return 0;
    GLuint vertexArray = 0;
    glExtensions.genVertexArraysOES(1, &vertexArray);
    GL::bindVAO(vertexArray);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (programState) {
        const uint32_t flags = programState->getVertexAttribsFlags();
        // Bit n of the mask stands for location n: flags of 5 enable locations 0 and 2.
        for (GLuint location = 0; location < 32; ++location) {
            if (flags & (1u << location)) glDispatch.enableVertexAttribArray(location);
        }
        programState->applyAttributes(false);
    }
    // The element buffer binding is part of the vertex array's state. So it is set while the array
    // is bound, and the array is unbound before the clearing below, which would otherwise wipe the
    // index buffer from it.
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    GL::bindVAO(0);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return vertexArray;
}

VertexAttribBinding::~VertexAttribBinding()
{
    auto& bindings = liveBindings();
    bindings.erase(std::remove(bindings.begin(), bindings.end(), this), bindings.end());
    if (_vertexArray && glExtensions.deleteVertexArraysOES) {
        glExtensions.deleteVertexArraysOES(1, &_vertexArray);
        GL::bindVAO(0);
    }
    safeRelease(_programState);
}

uint32_t VertexAttribBinding::getVertexAttribsFlags() const
{
    return _programState ? _programState->getVertexAttribsFlags() : 0;
}

void VertexAttribBinding::bind()
{
    if (_vertexArray) {
        GL::bindVAO(_vertexArray);
        return;
    }
    // The array buffer comes first because attribute pointers take the buffer that is bound when
    // they are set.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    GL::enableVertexAttribs(getVertexAttribsFlags());
    if (_programState) _programState->applyAttributes(false);
}

void VertexAttribBinding::unbind()
{
    if (_vertexArray) {
        GL::bindVAO(0);
        return;
    }
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace ember

/*
 * Issues one GL draw over a range of the vertex data, indexed when an index buffer is set. The
 * range is checked before anything is bound, and once binding has begun every path ends by
 * clearing both buffer bindings, including the one where 32-bit indices are refused.
 */
#include "ember/renderer/Primitive.h"

#include <cstdint>

#include "ember/base/Log.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/VertexData.h"
#include "ember/renderer/VertexIndexBuffer.h"

namespace ember {

namespace {

// 32-bit indices are an extension on GL ES 2.0.
bool canDrawUnsignedIntIndices()
{
    const Configuration* configuration = Configuration::getInstance();
    // Without a configuration the extension counts as absent.
    if (configuration && configuration->checkForGLExtension("GL_OES_element_index_uint")) return true;
    log("Primitive: 32-bit indices need GL_OES_element_index_uint; not drawn");
    return false;
}

} // namespace

void Primitive::draw() const
{
    if (!_vertexData) return;
    if (_start < 0 || _count < 0) {
        log("Primitive: negative start %d or count %d; not drawn", _start, _count);
        return;
    }

    _vertexData->use();
    if (_indexBuffer) {
        const bool wide = _indexBuffer->getType() != IndexBuffer::IndexType::INDEX_TYPE_SHORT_16;
        glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer->getVBO());
        if (!wide || canDrawUnsignedIntIndices()) {
            // GL takes a byte offset here, not an index number: start 6 with two-byte indices is
            // offset 12. The earlier check matters because a negative start would wrap to a huge
            // offset.
            const uintptr_t offset = static_cast<uintptr_t>(_start) * _indexBuffer->getSizePerIndex();
            glDispatch.drawElements(_type, _count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                    reinterpret_cast<const void*>(offset));
        }
    } else {
        glDispatch.drawArrays(_type, _start, _count);
    }
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace ember

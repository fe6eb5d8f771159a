/*
 * Keeps at most one stream per attribute location and hands them to GL in one go. setStream fills
 * the map; use turns the keys into an enable mask and then sets one pointer per stream, in rising
 * order of location. Streams hold plain buffer pointers, so the buffers must outlive their use
 * here.
 */
#include "ember/renderer/VertexData.h"

#include <cstdint>

#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/VertexIndexBuffer.h"

namespace ember {

namespace {

constexpr int kMaxAttributeLocations = 16;

} // namespace

bool VertexData::setStream(const Stream& stream)
{
    if (!stream.buffer || stream.semantic < 0 || stream.semantic >= kMaxAttributeLocations) return false;
    _streams[stream.semantic] = stream;
    return true;
}

void VertexData::removeStream(int semantic)
{
    _streams.erase(semantic);
}

const VertexData::Stream* VertexData::getStream(int semantic) const
{
    const auto found = _streams.find(semantic);
    return found != _streams.end() ? &found->second : nullptr;
}

void VertexData::use() const
{
    uint32_t flags = 0;
    for (const auto& entry : _streams) flags |= 1u << (entry.first % 32);
    GL::enableVertexAttribs(flags);

    bool bound = false;
    GLuint lastBuffer = 0;
    for (const auto& entry : _streams) {
        const Stream& stream = entry.second;
        const GLuint name = stream.buffer->getVBO();
        // bound marks the first pass, since lastBuffer starts at 0 and a name may be 0 too.
        // Buffers 5, 5, 7 take two binds; 5, 7, 5 take three.
        if (!bound || name != lastBuffer) {
            glDispatch.bindBuffer(GL_ARRAY_BUFFER, name);
            lastBuffer = name;
            bound = true;
        }
        glDispatch.vertexAttribPointer(static_cast<GLuint>(stream.semantic), stream.size, stream.type,
                                       stream.normalize ? GL_TRUE : GL_FALSE, stream.buffer->getSizePerVertex(),
                                       reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset)));
    }
}

} // namespace ember

// GL buffers as the primitives read them: a name and the element size. The
// owner creates and fills the GL buffer; these only describe it.
#pragma once

#include <cstdint>

#include <GLES2/gl2.h>

namespace ember {

class VertexBuffer
{
public:
    VertexBuffer(GLuint vbo, int sizePerVertex) : _vbo(vbo), _sizePerVertex(sizePerVertex) {}

    GLuint getVBO() const { return _vbo; }
    int getSizePerVertex() const { return _sizePerVertex; }

private:
    GLuint _vbo;
    int _sizePerVertex;
};

class IndexBuffer
{
public:
    enum class IndexType : int32_t
    {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    IndexBuffer(GLuint vbo, IndexType type) : _vbo(vbo), _type(type) {}

    GLuint getVBO() const { return _vbo; }
    IndexType getType() const { return _type; }
    int getSizePerIndex() const { return _type != IndexType::INDEX_TYPE_SHORT_16 ? 4 : 2; }

private:
    GLuint _vbo;
    IndexType _type;
};

} // namespace ember

// A range of vertices (or indices) drawn with one GL draw call.
#pragma once

#include <GLES2/gl2.h>

namespace ember {

class IndexBuffer;
class VertexData;

class Primitive
{
public:
    // Neither pointer is owned; both must outlive the primitive's draws.
    Primitive(const VertexData* vertexData, const IndexBuffer* indexBuffer, GLenum type)
        : _vertexData(vertexData), _indexBuffer(indexBuffer), _type(type)
    {
    }

    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }
    GLenum getType() const { return _type; }
    const VertexData* getVertexData() const { return _vertexData; }
    const IndexBuffer* getIndexBuffer() const { return _indexBuffer; }

    // Draws `count` elements from `start` (an index when there is an index
    // buffer, else a vertex), then leaves no buffer bound. Without vertex
    // data nothing is drawn.
    void draw() const;

private:
    const VertexData* _vertexData;
    const IndexBuffer* _indexBuffer;
    int _start = 0;
    int _count = 0;
    GLenum _type;
};

} // namespace ember

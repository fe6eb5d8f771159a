// Vertex streams: which buffer feeds which attribute location, and how.
#pragma once

#include <cstddef>
#include <map>

#include <GLES2/gl2.h>

namespace ember {

class VertexBuffer;

class VertexData
{
public:
    struct Stream
    {
        const VertexBuffer* buffer = nullptr;
        bool normalize = false;
        int offset = 0;    // bytes from the start of a vertex
        int semantic = 0;  // the attribute location
        GLenum type = GL_FLOAT;
        int size = 0;      // components
    };

    // Adds or replaces the stream for its location; false without a buffer
    // or for a location outside 0-15.
    bool setStream(const Stream& stream);
    void removeStream(int semantic);
    const Stream* getStream(int semantic) const;
    size_t getStreamCount() const { return _streams.size(); }

    // Enables the streams' attributes and points them at their buffers,
    // binding each buffer once per run of streams that share it.
    void use() const;

private:
    std::map<int, Stream> _streams;
};

} // namespace ember

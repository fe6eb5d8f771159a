// How a mesh's vertex buffer feeds a program state's attributes: through a
// vertex array object when the GPU shares them, else by binding the buffers
// and pointing the attributes at every bind. One binding serves each pair of
// mesh buffers and program state; later requests share it.
#pragma once

#include <array>
#include <cstdint>

#include <GLES2/gl2.h>

#include "ember/base/Ref.h"

namespace ember {

class GLProgramState;

class VertexAttribBinding : public Ref
{
public:
    // The attribute names by vertex-attribute slot.
    static const std::array<const char*, 11>& attributeNames();

    // The binding of these buffers to the state's attributes (retained);
    // shared with an earlier request for the same three. Null for a null
    // state.
    static VertexAttribBinding* create(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* programState);

    // A vertex array object recording the buffers and the state's attribute
    // pointers, left unbound; 0 when the GPU shares none.
    static GLuint buildVertexArray(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* programState);

    void bind();
    void unbind();

    GLuint getVertexArray() const { return _vertexArray; }
    uint32_t getVertexAttribsFlags() const;

    ~VertexAttribBinding() override;

private:
    VertexAttribBinding() = default;

    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLProgramState* _programState = nullptr;
};

} // namespace ember

// The GL entry points that the state cache, programs, primitives and texture
// uploads call.
// They go through this table so that tests can count or record them; the
// table starts out holding the GL library's own functions, so the normal path
// costs one indirect call.
#pragma once

#include <GLES2/gl2.h>

namespace ember {

struct GLDispatch
{
    void (GL_APIENTRYP useProgram)(GLuint program);
    void (GL_APIENTRYP deleteProgram)(GLuint program);
    void (GL_APIENTRYP activeTexture)(GLenum unit);
    void (GL_APIENTRYP bindTexture)(GLenum target, GLuint texture);
    void (GL_APIENTRYP deleteTextures)(GLsizei count, const GLuint* textures);
    void (GL_APIENTRYP enable)(GLenum capability);
    void (GL_APIENTRYP disable)(GLenum capability);
    void (GL_APIENTRYP blendFunc)(GLenum source, GLenum destination);
    void (GL_APIENTRYP cullFace)(GLenum side);
    void (GL_APIENTRYP frontFace)(GLenum winding);
    void (GL_APIENTRYP depthMask)(GLboolean write);
    void (GL_APIENTRYP depthFunc)(GLenum function);
    void (GL_APIENTRYP enableVertexAttribArray)(GLuint index);
    void (GL_APIENTRYP disableVertexAttribArray)(GLuint index);
    void (GL_APIENTRYP vertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, const void* pointer);
    void (GL_APIENTRYP bindBuffer)(GLenum target, GLuint buffer);
    void (GL_APIENTRYP drawArrays)(GLenum mode, GLint first, GLsizei count);
    void (GL_APIENTRYP drawElements)(GLenum mode, GLsizei count, GLenum type, const void* indices);
    void (GL_APIENTRYP uniform1i)(GLint location, GLint v0);
    void (GL_APIENTRYP uniform1f)(GLint location, GLfloat v0);
    void (GL_APIENTRYP uniform2f)(GLint location, GLfloat v0, GLfloat v1);
    void (GL_APIENTRYP uniform3f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
    void (GL_APIENTRYP uniform4f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    void (GL_APIENTRYP uniform1fv)(GLint location, GLsizei count, const GLfloat* values);
    void (GL_APIENTRYP uniform2fv)(GLint location, GLsizei count, const GLfloat* values);
    void (GL_APIENTRYP uniform3fv)(GLint location, GLsizei count, const GLfloat* values);
    void (GL_APIENTRYP uniform4fv)(GLint location, GLsizei count, const GLfloat* values);
    void (GL_APIENTRYP uniformMatrix3fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values);
    void (GL_APIENTRYP uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values);
    void (GL_APIENTRYP texImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                   GLint border, GLenum format, GLenum type, const void* pixels);
    void (GL_APIENTRYP texSubImage2D)(GLenum target, GLint level, GLint offsetX, GLint offsetY, GLsizei width,
                                      GLsizei height, GLenum format, GLenum type, const void* pixels);
};

// The live table. Only the main thread, with the GL context current, uses it.
extern GLDispatch glDispatch;

// The GL library's own entry points, for restoring the table.
const GLDispatch& defaultGLDispatch();

} // namespace ember

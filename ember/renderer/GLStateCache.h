// Process-wide cache of the GL state the engine changes most: the program,
// the textures bound per unit, the blend factors, the vertex array object and
// the enabled vertex attributes. A call whose effect is already in place is
// skipped. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

#include <GLES2/gl2.h>

namespace ember {
class Texture2D;
}

namespace ember::GL {

// Bits of the enabled-attribute mask; bit n stands for attribute location n.
enum : uint32_t
{
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

inline constexpr int kMaxActiveTextures = 16;

// Forgets what the cache believes GL holds (except the active texture
// unit), so that the next use of each state calls GL again.
void invalidateStateCache();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

// {GL_ONE, GL_ZERO} turns blending off.
void blendFunc(GLenum source, GLenum destination);
void setBlending(GLenum source, GLenum destination);
// Switches blending on or off and leaves the factors as they are (the
// renderer's queue groups). When that contradicts the cached factors (where
// {GL_ONE, GL_ZERO} stands for blending off) they are forgotten, so that the
// next blendFunc sets blending again.
void setBlendEnabled(bool enabled);

void bindTexture2D(GLuint texture);
// Binds the texture on unit 0 and, when it has an alpha companion, that one
// on unit 1. Null is ignored.
void bindTexture2D(Texture2D* texture);
// `unit` is 0-15; other units are refused with a log line.
void bindTexture2DN(GLuint unit, GLuint texture);
void bindTextureN(GLuint unit, GLuint texture, GLenum target = GL_TEXTURE_2D);
void deleteTexture(GLuint texture);

// Does nothing unless the configuration reports vertex array objects.
void bindVAO(GLuint vertexArray);

// Enables exactly the attributes whose bit is set (and binds VAO 0 first).
void enableVertexAttribs(uint32_t flags);

// Called by the director after a projection change; nothing is cached for it.
void setProjectionMatrixDirty();

} // namespace ember::GL

/*
 * Keeps a constant table of the GL library's functions and the live table copied from it, so
 * replacing entries in glDispatch leaves the originals available through defaultGLDispatch.
 */
#include "ember/renderer/GLDispatch.h"

namespace ember {

namespace {

// Entries match the struct's fields by position. Swapping two of the same type, such as glEnable
// and glDisable, would still compile.
constexpr GLDispatch kLibraryEntryPoints = {
    glUseProgram,
    glDeleteProgram,
    glActiveTexture,
    glBindTexture,
    glDeleteTextures,
    glEnable,
    glDisable,
    glBlendFunc,
    glCullFace,
    glFrontFace,
    glDepthMask,
    glDepthFunc,
    glEnableVertexAttribArray,
    glDisableVertexAttribArray,
    glVertexAttribPointer,
    glBindBuffer,
    glDrawArrays,
    glDrawElements,
    glUniform1i,
    glUniform1f,
    glUniform2f,
    glUniform3f,
    glUniform4f,
    glUniform1fv,
    glUniform2fv,
    glUniform3fv,
    glUniform4fv,
    glUniformMatrix3fv,
    glUniformMatrix4fv,
    glTexImage2D,
    glTexSubImage2D,
};

} // namespace

GLDispatch glDispatch = kLibraryEntryPoints;

const GLDispatch& defaultGLDispatch()
{
    return kLibraryEntryPoints;
}

} // namespace ember

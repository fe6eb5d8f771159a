/*
 * Fills the shared glExtensions table by asking EGL for each entry point by name, replacing
 * whatever the slots held.
 */
#include "ember/renderer/GLExtensions.h"

#include <EGL/egl.h>

namespace ember {

GLExtensions glExtensions;

namespace {

// Function is deduced from the slot, so the cast always matches that slot's pointer type.
template <typename Function>
void lookUp(Function& slot, const char* name)
{
    slot = reinterpret_cast<Function>(eglGetProcAddress(name));
}

} // namespace

void loadGLExtensions()
{
    lookUp(glExtensions.genVertexArraysOES, "glGenVertexArraysOES");
    lookUp(glExtensions.bindVertexArrayOES, "glBindVertexArrayOES");
    lookUp(glExtensions.deleteVertexArraysOES, "glDeleteVertexArraysOES");
    lookUp(glExtensions.mapBufferOES, "glMapBufferOES");
    lookUp(glExtensions.unmapBufferOES, "glUnmapBufferOES");
}

} // namespace ember

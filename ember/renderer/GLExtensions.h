// OES entry points that the GL library does not export: they are looked up
// at run time and used only when the configuration reports the extension.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace ember {

struct GLExtensions
{
    // GL_OES_vertex_array_object
    PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
    // GL_OES_mapbuffer
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;

    bool hasVertexArrayObjects() const
    {
        return genVertexArraysOES && bindVertexArrayOES && deleteVertexArraysOES;
    }
    bool hasMapBuffer() const { return mapBufferOES && unmapBufferOES; }
};

// Filled by `loadGLExtensions`; all null before.
extern GLExtensions glExtensions;

// Looks every entry point up through EGL. Needs no current context; entries
// the driver lacks stay null.
void loadGLExtensions();

} // namespace ember

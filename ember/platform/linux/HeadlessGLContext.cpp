/*
 * Opens an off-screen OpenGL ES 2 context through EGL, for rendering without a window system.
 * create checks the size and the client extension, obtains the display that the process shares,
 * then picks a configuration, makes the surface and the context and binds them to the calling
 * thread. When one of these later steps fails, the half-built object is destroyed on return and
 * its destructor frees what was already made. Reading pixels works on whichever context is current
 * on the calling thread, so makeCurrent has to come first when several are in use.
 */
#include "ember/platform/linux/HeadlessGLContext.h"

#include <cstdio>
#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

namespace ember {

namespace {

// Call this right after the EGL call that failed: eglGetError reports the thread's latest EGL call
// only, so another one in between would replace the code. Without a string to fill, the code is
// not read at all.
void setError(std::string* error, const char* what)
{
    if (!error) return;
    char text[160];
    std::snprintf(text, sizeof(text), "%s (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    *error = text;
}

bool hasClientExtension(const char* name)
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions) return false;
    const size_t length = std::strlen(name);
    for (const char* found = std::strstr(extensions, name); found; found = std::strstr(found + 1, name)) {
        // A hit counts only when the name ends there, at a space or at the end of the list; a
        // longer extension name that starts with this one is passed over.
        if (found[length] == ' ' || found[length] == '\0') return true;
    }
    return false;
}

// The surfaceless display, initialised on first use and never terminated:
// a program's driver state lives until it exits. eglTerminate would unload
// the driver (dri/swrast_dri.so) while it still holds blocks in its own
// globals; with Mesa 22.3.6-1+deb12u2 those (128 bytes each) are then
// reported by LeakSanitizer as leaks of an unknown module. Kept, they stay
// reachable. Each context still frees its own surface and context.
EGLDisplay processDisplay(std::string* error)
{
    struct Display
    {
        EGLDisplay display = EGL_NO_DISPLAY;
        std::string error;
    };
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together. A failure is kept as well: later calls return EGL_NO_DISPLAY with the first call's
    // text and do not try again.
    static const Display shared = [] {
        Display made;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            setError(&made.error, "eglGetPlatformDisplayEXT is missing");
            return made;
        }
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            setError(&made.error, "no surfaceless EGL display");
            return made;
        }
        if (!eglInitialize(display, nullptr, nullptr)) {
            setError(&made.error, "eglInitialize failed");
            return made;
        }
        made.display = display;
        return made;
    }();
    if (shared.display == EGL_NO_DISPLAY && error) *error = shared.error;
    return shared.display;
}

} // namespace

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::create(int width, int height, std::string* error)
{
    if (width <= 0 || height <= 0) {
        if (error) *error = "surface size must be positive";
        return nullptr;
    }
    // No window system: the surfaceless platform is the one that works.
    if (!hasClientExtension("EGL_MESA_platform_surfaceless")) {
        if (error) *error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    EGLDisplay display = processDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;

    std::unique_ptr<HeadlessGLContext> context(new HeadlessGLContext());
    context->_width = width;
    context->_height = height;
    // Stored before any surface or context exists, since the destructor returns at once without a
    // display and would free nothing.
    context->_display = display;

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count is checked too; the error
    // text then carries 0x3000, which is EGL_SUCCESS. The sizes asked for are minimums.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        setError(error, "no RGBA8/depth 24/stencil 8 pbuffer configuration");
        return nullptr;
    }
    // eglCreateContext makes a context for the API bound on this thread, so this comes before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        setError(error, "eglBindAPI(EGL_OPENGL_ES_API) failed");
        return nullptr;
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        setError(error, "eglCreatePbufferSurface failed");
        return nullptr;
    }
    context->_surface = surface;

    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext glContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (glContext == EGL_NO_CONTEXT) {
        setError(error, "eglCreateContext (OpenGL ES 2) failed");
        return nullptr;
    }
    context->_context = glContext;

    if (!context->makeCurrent()) {
        setError(error, "eglMakeCurrent failed");
        return nullptr;
    }
    glViewport(0, 0, width, height);
    return context;
}

HeadlessGLContext::~HeadlessGLContext()
{
    if (!_display) return;
    EGLDisplay display = _display;
    // Only our own context is unbound: another one current on this thread
    // keeps drawing. (A context destroyed while current elsewhere goes when
    // that thread lets it go.)
    if (_context && eglGetCurrentContext() == _context) {
        // A context that is still current would only be marked for deletion, so it is unbound
        // before the destroy calls below.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }
    if (_context) eglDestroyContext(display, _context);
    if (_surface) eglDestroySurface(display, _surface);
}

bool HeadlessGLContext::makeCurrent()
{
    return _display && eglMakeCurrent(_display, _surface, _surface, _context) == EGL_TRUE;
}

void HeadlessGLContext::doneCurrent()
{
    if (_display) eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<uint8_t> HeadlessGLContext::readPixels(int x, int y, int width, int height) const
{
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > _width || y + height > _height) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows are packed without padding to match the buffer: 3 × 2 pixels take 24 bytes. The setting
    // stays in the current context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace ember

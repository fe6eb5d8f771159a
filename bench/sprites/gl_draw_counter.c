// Counts GL draw calls per frame for programs we cannot change.
//   LD_PRELOAD=gl_draw_counter.so program...
// A frame ends at each eglSwapBuffers / glXSwapBuffers. At exit the average
// per frame is written to the file named by GL_DRAW_COUNTER_OUT, or to stderr.
//
// Programs reach GL three ways, and each is covered: a direct link (the
// wrappers below win by being preloaded), dlsym on a library handle (SDL loads
// libGL/libEGL that way; dlsym itself is wrapped), and the GetProcAddress
// functions (wrapped to hand out the counting functions).
//
// One limit: a dlsym(RTLD_NEXT, ...) made by another library now resolves
// relative to this one. None of the programs measured here do that.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef unsigned int GLenum;
typedef int GLint;
typedef int GLsizei;
typedef void* EGLDisplay;
typedef void* EGLSurface;
typedef unsigned int EGLBoolean;
typedef struct _XDisplay Display;
typedef unsigned long GLXDrawable;
typedef void (*AnyProc)(void);

static atomic_ullong drawCalls;
static atomic_ullong frames;

static void* (*realDlsym)(void*, const char*);

static void* lookUpReal(void* handle, const char* name) {
    if (!realDlsym) {
        // dlvsym is not wrapped, so it reaches libc's dlsym under either version.
        realDlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
        if (!realDlsym) realDlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
        if (!realDlsym) {
            fprintf(stderr, "gl_draw_counter: cannot find dlsym\n");
            abort();
        }
    }
    return realDlsym(handle, name);
}

// The real entry points: the first one found through any route. Every GL
// library here dispatches to the current context, so any of them will do.
static void (*realDrawArrays)(GLenum, GLint, GLsizei);
static void (*realDrawElements)(GLenum, GLsizei, GLenum, const void*);
static EGLBoolean (*realEglSwapBuffers)(EGLDisplay, EGLSurface);
static void (*realGlXSwapBuffers)(Display*, GLXDrawable);
static AnyProc (*realGlXGetProcAddress)(const unsigned char*);
static AnyProc (*realGlXGetProcAddressARB)(const unsigned char*);
static AnyProc (*realEglGetProcAddress)(const char*);

#define REMEMBER(var, ptr) ((void)(!(var) && (ptr) && ((var) = (__typeof__(var))(ptr))))

#define ENSURE(var, name) \
    do { \
        if (!(var)) REMEMBER(var, lookUpReal(RTLD_NEXT, name)); \
        if (!(var)) { \
            fprintf(stderr, "gl_draw_counter: no real %s\n", name); \
            abort(); \
        } \
    } while (0)

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ENSURE(realDrawArrays, "glDrawArrays");
    atomic_fetch_add_explicit(&drawCalls, 1, memory_order_relaxed);
    realDrawArrays(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ENSURE(realDrawElements, "glDrawElements");
    atomic_fetch_add_explicit(&drawCalls, 1, memory_order_relaxed);
    realDrawElements(mode, count, type, indices);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    ENSURE(realEglSwapBuffers, "eglSwapBuffers");
    atomic_fetch_add_explicit(&frames, 1, memory_order_relaxed);
    return realEglSwapBuffers(display, surface);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    ENSURE(realGlXSwapBuffers, "glXSwapBuffers");
    atomic_fetch_add_explicit(&frames, 1, memory_order_relaxed);
    realGlXSwapBuffers(display, drawable);
}

AnyProc glXGetProcAddress(const unsigned char* name);
AnyProc glXGetProcAddressARB(const unsigned char* name);
AnyProc eglGetProcAddress(const char* name);

// A lookup through RTLD_DEFAULT finds our own functions: forwarding to them
// would recurse forever.
static int isOurs(void* p) {
    return p == (void*)glDrawArrays || p == (void*)glDrawElements || p == (void*)eglSwapBuffers ||
           p == (void*)glXSwapBuffers || p == (void*)glXGetProcAddress || p == (void*)glXGetProcAddressARB ||
           p == (void*)eglGetProcAddress;
}

// Our function for `name` when it is one we count; `real` is what the caller
// would otherwise have got, and is kept as the function to forward to.
static void* substitute(const char* name, void* real) {
    if (!name || !real || isOurs(real)) return real;
    if (strcmp(name, "glDrawArrays") == 0) return REMEMBER(realDrawArrays, real), (void*)glDrawArrays;
    if (strcmp(name, "glDrawElements") == 0) return REMEMBER(realDrawElements, real), (void*)glDrawElements;
    if (strcmp(name, "eglSwapBuffers") == 0) return REMEMBER(realEglSwapBuffers, real), (void*)eglSwapBuffers;
    if (strcmp(name, "glXSwapBuffers") == 0) return REMEMBER(realGlXSwapBuffers, real), (void*)glXSwapBuffers;
    return real;
}

static void* substituteLoader(const char* name, void* real) {
    if (!name || !real || isOurs(real)) return real;
    if (strcmp(name, "glXGetProcAddress") == 0) return REMEMBER(realGlXGetProcAddress, real), (void*)glXGetProcAddress;
    if (strcmp(name, "glXGetProcAddressARB") == 0)
        return REMEMBER(realGlXGetProcAddressARB, real), (void*)glXGetProcAddressARB;
    if (strcmp(name, "eglGetProcAddress") == 0) return REMEMBER(realEglGetProcAddress, real), (void*)eglGetProcAddress;
    return substitute(name, real);
}

AnyProc glXGetProcAddress(const unsigned char* name) {
    ENSURE(realGlXGetProcAddress, "glXGetProcAddress");
    return (AnyProc)substitute((const char*)name, (void*)realGlXGetProcAddress(name));
}

AnyProc glXGetProcAddressARB(const unsigned char* name) {
    ENSURE(realGlXGetProcAddressARB, "glXGetProcAddressARB");
    return (AnyProc)substitute((const char*)name, (void*)realGlXGetProcAddressARB(name));
}

AnyProc eglGetProcAddress(const char* name) {
    ENSURE(realEglGetProcAddress, "eglGetProcAddress");
    return (AnyProc)substitute(name, (void*)realEglGetProcAddress(name));
}

void* dlsym(void* handle, const char* name) {
    return substituteLoader(name, lookUpReal(handle, name));
}

// For the benchmark programs: start counting afresh once warm-up is over.
void gl_draw_counter_reset(void) {
    atomic_store(&drawCalls, 0);
    atomic_store(&frames, 0);
}

double gl_draw_counter_per_frame(void) {
    unsigned long long f = atomic_load(&frames);
    return f ? (double)atomic_load(&drawCalls) / (double)f : 0.0;
}

__attribute__((destructor)) static void report(void) {
    unsigned long long calls = atomic_load(&drawCalls);
    unsigned long long f = atomic_load(&frames);
    const char* path = getenv("GL_DRAW_COUNTER_OUT");
    FILE* out = path && *path ? fopen(path, "a") : NULL;
    fprintf(out ? out : stderr, "gl_draw_counter: draw_calls=%llu frames=%llu draw_calls_per_frame=%.2f\n", calls, f,
            f ? (double)calls / (double)f : 0.0);
    if (out) fclose(out);
}

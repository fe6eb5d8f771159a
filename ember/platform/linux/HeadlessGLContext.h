// An OpenGL ES 2 context without a window: EGL's surfaceless platform with
// a pbuffer surface (RGBA8, depth 24, stencil 8). Used for offscreen
// rendering and by the tests. All instances share the process's surfaceless
// display, which stays initialised until the process ends; each has its own
// surface and context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ember {

class HeadlessGLContext
{
public:
    // Creates the display, surface and context and makes them current on
    // this thread. Null on failure, with the reason in `error` when given.
    static std::unique_ptr<HeadlessGLContext> create(int width, int height, std::string* error = nullptr);

    ~HeadlessGLContext();

    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    bool makeCurrent();
    void doneCurrent();

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

    // RGBA bytes of a rectangle of the current frame buffer, rows from the
    // bottom up as GL reads them. Empty for a rectangle outside the surface.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;

private:
    HeadlessGLContext() = default;

    void* _display = nullptr;
    void* _surface = nullptr;
    void* _context = nullptr;
    int _width = 0;
    int _height = 0;
};

} // namespace ember

// The platform layer's null back end: a GL view over an offscreen EGL
// context (surfaceless display, pbuffer surface). Nothing is shown and no
// input arrives; frames can be read back. Used by tests and headless runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ember/platform/GLView.h"

namespace ember {

class HeadlessGLContext;

class HeadlessGLView : public GLView
{
public:
    // A view with a context of its own, `width` × `height` pixels, made
    // current on this thread; frame size and design resolution are that
    // size. Null on failure, with the reason in `error` when given.
    static HeadlessGLView* create(int width, int height, std::string* error = nullptr);
    // A view over a context that someone else owns and keeps alive longer
    // than the view; sized like the context and made current.
    static HeadlessGLView* createWithContext(HeadlessGLContext* context, std::string* error = nullptr);

    ~HeadlessGLView() override;

    // Lets the context go (when owned) and marks the view closed.
    void end() override;
    bool isOpenGLReady() override;
    // Nothing to present: flushes so that the frame is complete.
    void swapBuffers() override;
    // There is no keyboard.
    void setIMEKeyboardState(bool) override {}
    // Closed once ended.
    bool windowShouldClose() override { return _closed; }

    // Makes the view's context current on this thread; false when closed.
    bool makeCurrent();

    // RGBA bytes of a rectangle of the frame in pixels, rows from the bottom
    // up; empty when closed or outside the frame.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;

private:
    HeadlessGLView() = default;
    bool initWithContext(HeadlessGLContext* context, std::string* error);

    std::unique_ptr<HeadlessGLContext> _ownedContext;
    HeadlessGLContext* _context = nullptr;
    bool _closed = false;
};

} // namespace ember

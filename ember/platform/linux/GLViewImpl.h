// The engine's GL view on Linux: an SDL window with an OpenGL ES 2.0
// context, or, without a display, an offscreen EGL context that still takes
// its input from SDL's event queue. Each frame it turns SDL's events into
// touches (fingers, and the left mouse button as one more finger; the
// fingers that moved between two other events as one move), wheel notches
// (MouseWheel.h), keys for keyboard listeners (Escape is the back key), text
// for the IME dispatcher, and window focus, minimise and restore into the
// application's life cycle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ember/platform/GLView.h"

union SDL_Event;
struct SDL_Window;

namespace ember {

class HeadlessGLContext;

class GLViewImpl : public GLView
{
public:
    // The touch id the left mouse button uses.
    static constexpr intptr_t kMouseTouchId = INTPTR_MIN;
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 640;

    // A window of the default size.
    static GLViewImpl* create(const std::string& viewName, std::string* error = nullptr);
    // A resizable window `rect.size` points large, placed at `rect.origin`
    // (negative coordinates centre it). Frame size and design resolution are
    // its drawable size in pixels. Null on failure, with the reason in
    // `error` when given.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, std::string* error = nullptr);
    // A window covering the desktop.
    static GLViewImpl* createWithFullScreen(const std::string& viewName, std::string* error = nullptr);
    // No window: an offscreen context of `width` × `height` pixels; input
    // still arrives through SDL's event queue (synthetic events included).
    static GLViewImpl* createHeadless(const std::string& viewName, int width, int height,
                                      std::string* error = nullptr);
    // The same over a context that someone else owns and keeps alive longer
    // than the view (tests keep one for the whole process).
    static GLViewImpl* createHeadlessWithContext(const std::string& viewName, HeadlessGLContext* context,
                                                 std::string* error = nullptr);

    ~GLViewImpl() override;

    // Destroys the frame driver and closes the window; the director, which
    // calls it from its purge, then drops its reference.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    // Opens or closes text input; opening and closing report the keyboard's
    // will/did show and hide to the IME dispatcher. Closing commits text
    // still being composed.
    void setIMEKeyboardState(bool open) override;
    bool windowShouldClose() override { return _shouldClose || _closed; }
    // Handles every queued SDL event.
    void pollEvents() override;
    void setCursorVisible(bool visible) override;

    // Sets both design-to-view scales to the factor.
    bool setContentScaleFactor(float factor) override;
    // Drawable pixels per window point (1 without a window).
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }
    // The SDL window; null without one.
    void* getEAGLView() const override;

    // Makes the view's context current on this thread; false once ended.
    bool makeCurrent();
    bool isHeadless() const { return _offscreenContext != nullptr; }
    // Where the text being edited is, in frame pixels (origin top left), so
    // that the input method puts its candidate list beside it.
    void setTextInputRect(const Rect& frameRect);
    // True while text input is open.
    bool isKeyboardShown() const { return _keyboardShown; }
    // Text the input method is still composing; nothing reaches the engine
    // until it is committed.
    const std::string& getMarkedText() const { return _markedText; }
    // The SDL video driver's name ("x11", "wayland", "offscreen"...); empty
    // without a window.
    std::string getVideoDriverName() const;

    // Handles one SDL event as pollEvents does.
    void handleEvent(const SDL_Event& event);

private:
    GLViewImpl() = default;
    bool initWithWindow(const std::string& viewName, const Rect& rect, bool fullScreen, std::string* error);
    bool initHeadless(const std::string& viewName, HeadlessGLContext* context, std::string* error);
    void installDeviceHooks();
    void closeWindow();
    void updateFrameSize();

    void handleWindowEvent(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    // A finger event's position in frame pixels.
    Vec2 fingerPoint(const SDL_Event& event) const;
    void handleMouseButton(const SDL_Event& event);
    // A move of a touch: a finger, or the mouse with its left button down.
    // Its id and position in frame pixels; false for any other event.
    bool touchMove(const SDL_Event& event, intptr_t* id, Vec2* at) const;
    void handleKey(const SDL_Event& event);
    // Hands an editing key to the text field; false when it is not one.
    bool sendKeyToText(int32_t key, uint16_t modifiers);
    void handleTextInput(const char* text);
    void handleTextEditing(const char* text);
    void dispatchTouch(int phase, intptr_t id, float x, float y);
    void enterBackground();
    void enterForeground();

    SDL_Window* _window = nullptr;
    void* _glContext = nullptr;
    // Without a window: the context drawn into, owned or borrowed.
    HeadlessGLContext* _offscreenContext = nullptr;
    std::unique_ptr<HeadlessGLContext> _ownedContext;
    uint32_t _sdlSubsystems = 0;
    bool _closed = false;
    bool _shouldClose = false;
    bool _inBackground = false;
    bool _mouseDown = false;
    bool _keyboardShown = false;
    std::string _markedText;
    // Keys whose press went to the text field: their releases follow it.
    std::vector<int32_t> _keysForText;
};

} // namespace ember

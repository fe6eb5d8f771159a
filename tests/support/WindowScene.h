// A director drawing into the Linux window layer's headless view, which
// takes its input from SDL's event queue: tests push the events a desktop
// sends (clicks, keys, typed text, the input method's composition) and let
// the view handle them as a frame does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <SDL2/SDL.h>

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/platform/linux/GLViewImpl.h"

namespace ember::test {

// --- SDL events as a desktop queues them ---------------------------------------------
void pushKeyEvent(uint32_t type, SDL_Keycode key, uint16_t modifiers = KMOD_NONE, bool repeat = false);
// A press and its release.
void pushKeyPress(SDL_Keycode key, uint16_t modifiers = KMOD_NONE);
// SDL_TEXTINPUT (typed or committed text) or SDL_TEXTEDITING (the
// composition), cut to SDL's 31 bytes.
void pushTextEvent(uint32_t type, const char* text);
// SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP of the button, or SDL_MOUSEMOTION,
// at (x, y) in the window's pixels from the top left.
void pushMouseEvent(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT);

// A running scene on a headless window view of `width` × `height` pixels
// (one design unit a pixel).
class WindowScene
{
public:
    // False when this machine has no GL ES context (the reason is in
    // `skipReason`) or the view cannot be made (a test failure).
    bool openWindowScene(int width, int height, std::string* skipReason);
    void closeWindowScene();

    // Handles every queued event.
    void pump() { view->pollEvents(); }
    // A left click at a point in GL coordinates (origin bottom left), or
    // a press at one point released at another.
    void click(const Vec2& at) { drag(at, at); }
    void drag(const Vec2& from, const Vec2& to);

    GLViewImpl* view = nullptr;
    Director* director = nullptr;
    Scene* scene = nullptr;
};

class WindowSceneTest : public ::testing::Test, public WindowScene
{
protected:
    WindowSceneTest(int width, int height) : _width(width), _height(height) {}

    void SetUp() override
    {
        std::string reason;
        if (!openWindowScene(_width, _height, &reason)) GTEST_SKIP() << reason;
    }
    void TearDown() override { closeWindowScene(); }

private:
    int _width;
    int _height;
};

// SDL's clipboard without a desktop: the dummy video driver keeps it in
// the process. Started for the lifetime of the object.
class ProcessClipboard
{
public:
    ProcessClipboard();
    ~ProcessClipboard();
    ProcessClipboard(const ProcessClipboard&) = delete;
    ProcessClipboard& operator=(const ProcessClipboard&) = delete;

    bool ready() const { return _ready; }
    // Raw bytes, valid UTF-8 or not.
    void set(const char* text) { SDL_SetClipboardText(text); }
    std::string get() const;

private:
    bool _ready = false;
};

} // namespace ember::test

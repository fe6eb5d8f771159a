/*
 * Builds, sizes and tears down the view's drawing surface, which is either a window with its own
 * context or an offscreen context. The factories allocate a view, run one of the two init methods
 * and hand the result to autorelease once that succeeded. Later methods tell the two kinds apart
 * by which of _window and _offscreenContext is set. Failed set-up, end() and the destructor share
 * closeWindow, which releases whatever is set and resets it, so it can run on a half-built view
 * and more than once.
 */
#include "ember/platform/linux/GLViewImpl.h"

#include <cstdio>
#include <new>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "ember/base/IMEDispatcher.h"
#include "ember/platform/Device.h"
#include "ember/platform/linux/EmDirectorCaller.h"
#include "ember/platform/linux/HeadlessGLContext.h"

namespace ember {

namespace {

void setError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

// GL errors after set-up are reported and otherwise ignored.
void checkGLError(const char* operation, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::printf("OpenGL error 0x%04X in %s %d\n", static_cast<unsigned>(error), operation, line);
}

// The engine's requested surface, as SDL attributes of an OpenGL ES 2.0
// context. EGL takes any bit sizes, so they pass unchanged.
void requestContextAttributes()
{
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    // SDL keeps these attributes globally and reads them when a window is created, so values left
    // by an earlier window are cleared and the new ones set before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Touches and the mouse are kept apart: neither is made up from the other.
void setInputHints()
{
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The screen may sleep unless the game asks otherwise (Device).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

} // namespace

GLViewImpl* GLViewImpl::create(const std::string& viewName, std::string* error)
{
    return createWithRect(viewName, Rect(-1, -1, kDefaultWidth, kDefaultHeight), error);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, std::string* error)
{
    auto* view = new (std::nothrow) GLViewImpl();
    if (!view)
    {
        setError(error, "out of memory");
        return nullptr;
    }
    if (!view->initWithWindow(viewName, rect, false, error))
    {
        // Deleting runs closeWindow again through the destructor. That does nothing more, since a
        // failed init has already cleared what it opened.
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName, std::string* error)
{
    auto* view = new (std::nothrow) GLViewImpl();
    if (!view)
    {
        setError(error, "out of memory");
        return nullptr;
    }
    if (!view->initWithWindow(viewName, Rect(-1, -1, kDefaultWidth, kDefaultHeight), true, error))
    {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createHeadless(const std::string& viewName, int width, int height, std::string* error)
{
    std::string reason;
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::create(width, height, &reason);
    if (!context)
    {
        setError(error, "OpenGL ES 2.O is required. (" + reason + ")");
        return nullptr;
    }
    auto* view = new (std::nothrow) GLViewImpl();
    if (!view)
    {
        setError(error, "out of memory");
        return nullptr;
    }
    // The view owns the context before init runs, so deleting the view on failure frees both.
    // _offscreenContext will then point at this same object.
    view->_ownedContext = std::move(context);
    if (!view->initHeadless(viewName, view->_ownedContext.get(), error))
    {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createHeadlessWithContext(const std::string& viewName, HeadlessGLContext* context,
                                                  std::string* error)
{
    // Checked here because initHeadless uses the pointer without a test of its own.
    if (!context)
    {
        setError(error, "no GL context");
        return nullptr;
    }
    auto* view = new (std::nothrow) GLViewImpl();
    if (!view)
    {
        setError(error, "out of memory");
        return nullptr;
    }
    // _ownedContext stays empty on this path, so closeWindow drops the pointer and leaves the
    // caller's context alive.
    if (!view->initHeadless(viewName, context, error))
    {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl::~GLViewImpl()
{
    closeWindow();
}

bool GLViewImpl::initWithWindow(const std::string& viewName, const Rect& rect, bool fullScreen, std::string* error)
{
    // Written as a negated "in range" test so that NaN, for which every comparison is false, is
    // refused too. A width of 0.5 fails, while 1 and 32768 pass.
    if (!(rect.size.width >= 1.0f && rect.size.height >= 1.0f && rect.size.width <= 32768.0f &&
          rect.size.height <= 32768.0f))
    {
        setError(error, "the window size must be between 1 and 32768 points");
        return false;
    }
    // Must come before video starts, because SDL reads the screensaver hint at that point.
    setInputHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        setError(error, std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    // Records what was started, so that closeWindow quits exactly that. The return above needs no
    // clean-up because nothing is open yet.
    _sdlSubsystems = SDL_INIT_VIDEO;

    requestContextAttributes();
    // The axes are judged separately: the origin (-1, 40) centres the window across and puts it at
    // 40 down. Zero is a real position.
    const int x = rect.origin.x < 0.0f ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : static_cast<int>(rect.origin.x);
    const int y = rect.origin.y < 0.0f ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : static_cast<int>(rect.origin.y);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(viewName.c_str(), x, y, static_cast<int>(rect.size.width),
                               static_cast<int>(rect.size.height), flags);
    if (!_window)
    {
        // The reason is read before closeWindow, whose own SDL calls could replace the error text.
        setError(error, std::string("cannot open a window: ") + SDL_GetError());
        closeWindow();
        return false;
    }
    _glContext = SDL_GL_CreateContext(_window);
    if (!_glContext)
    {
        setError(error, std::string("OpenGL ES 2.O is required. (") + SDL_GetError() + ")");
        closeWindow();
        return false;
    }
    if (SDL_GL_MakeCurrent(_window, _glContext) != 0)
    {
        setError(error, std::string("OpenGL ES 2.O is required. (") + SDL_GetError() + ")");
        closeWindow();
        return false;
    }
    // The frame driver paces frames by its own deadline; a swap that also
    // waited for the display would halve the rate whenever the two drift.
    SDL_GL_SetSwapInterval(0);
    // Text arrives only while the engine has opened the keyboard.
    SDL_StopTextInput();
    checkGLError("GLViewImpl::initWithWindow", __LINE__);

    setViewName(viewName);
    // Needs the window to exist, and so do the device hooks after it. The size asked for is in
    // points, so the pixel size has to be read back from SDL.
    updateFrameSize();
    installDeviceHooks();
    return true;
}

bool GLViewImpl::initHeadless(const std::string& viewName, HeadlessGLContext* context, std::string* error)
{
    setInputHints();
    // The event queue alone is enough here. Starting video could fail on a machine without a
    // display.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    {
        setError(error, std::string("cannot start SDL's event queue: ") + SDL_GetError());
        return false;
    }
    _sdlSubsystems = SDL_INIT_EVENTS;
    if (!context->makeCurrent())
    {
        setError(error, "OpenGL ES 2.O is required. (the context cannot be made current)");
        closeWindow();
        return false;
    }
    // Set before updateFrameSize, which takes the frame size from this context. No device hooks
    // are installed, as they need a window.
    _offscreenContext = context;
    SDL_StopTextInput();
    setViewName(viewName);
    updateFrameSize();
    return true;
}

void GLViewImpl::installDeviceHooks()
{
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(_window);
    // When the display or its density cannot be read, the DPI is left as it was. Otherwise it is
    // rounded to the nearest whole number: 95.6 gives 96.
    if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f)
    {
        Device::setDPI(static_cast<int>(dpi + 0.5f));
    }
    // The handler captures nothing, so it holds no pointer to this view. It still depends on SDL's
    // video, which is why closeWindow removes it.
    Device::setKeepScreenOnHandler([](bool keepScreenOn) {
        if (keepScreenOn) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    });
}

void GLViewImpl::updateFrameSize()
{
    int width = 0;
    int height = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &width, &height);
    else if (_offscreenContext)
    {
        width = _offscreenContext->getWidth();
        height = _offscreenContext->getHeight();
    }
    // A surface without area keeps the previous frame size.
    if (width <= 0 || height <= 0) return;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Has to be asked before setFrameSize, or the first size would look like a later one and the
    // design resolution would not be set from it.
    const bool firstSize = _screenSize.equals(Size::ZERO);
    setFrameSize(w, h);
    // One design unit per pixel until the game chooses otherwise; later the
    // game's design resolution is fitted to the new frame.
    if (firstSize) setDesignResolutionSize(w, h, ResolutionPolicy::UNSET);
    else updateDesignResolutionSize();
}

void GLViewImpl::closeWindow()
{
    // Remembered now because _window is null by the time the device hooks are undone.
    const bool hadWindow = _window != nullptr;
    if (_glContext)
    {
        // Released only if it is the current one, so that another context made current since then
        // stays so.
        if (SDL_GL_GetCurrentContext() == _glContext) SDL_GL_MakeCurrent(_window, nullptr);
        SDL_GL_DeleteContext(_glContext);
        _glContext = nullptr;
    }
    if (_window)
    {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    // The plain pointer is cleared before the owner frees the context, so it never dangles. For a
    // borrowed context the reset has nothing to free.
    _offscreenContext = nullptr;
    _ownedContext.reset();
    if (_keyboardShown) SDL_StopTextInput();
    _keyboardShown = false;
    _markedText.clear();
    // A headless view installed no hooks, so it leaves the Device settings alone.
    if (hadWindow)
    {
        Device::setKeepScreenOnHandler(nullptr);
        Device::setDPI(0);
    }
    if (_sdlSubsystems)
    {
        // Comes last because the window and context calls above need the subsystem running.
        // Zeroing the mask keeps a second call from quitting it twice.
        SDL_QuitSubSystem(_sdlSubsystems);
        _sdlSubsystems = 0;
    }
}

void GLViewImpl::end()
{
    if (_closed) return;
    // Set before the teardown, so a nested call returns at once and a pollEvents loop that led
    // here stops. The view object itself lives on until its last reference goes.
    _closed = true;
    EmDirectorCaller::destroy();
    closeWindow();
}

bool GLViewImpl::isOpenGLReady()
{
    return !_closed && (_glContext != nullptr || _offscreenContext != nullptr);
}

bool GLViewImpl::makeCurrent()
{
    if (!isOpenGLReady()) return false;
    if (_offscreenContext) return _offscreenContext->makeCurrent();
    return SDL_GL_MakeCurrent(_window, _glContext) == 0;
}

void GLViewImpl::swapBuffers()
{
    if (!isOpenGLReady()) return;
    // An offscreen context has no window to present to, so its pending commands are just flushed.
    if (_window) SDL_GL_SwapWindow(_window);
    else glFlush();
}

void GLViewImpl::setCursorVisible(bool visible)
{
    if (_window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool GLViewImpl::setContentScaleFactor(float factor)
{
    _scaleX = factor;
    _scaleY = factor;
    return true;
}

float GLViewImpl::getContentScaleFactor() const
{
    if (!_window) return 1.0f;
    int windowWidth = 0;
    int drawableWidth = 0;
    SDL_GetWindowSize(_window, &windowWidth, nullptr);
    SDL_GL_GetDrawableSize(_window, &drawableWidth, nullptr);
    // Guards the division and falls back to one pixel per point. A drawable 1920 wide in a window
    // 960 wide gives 2, the factor by which mouse positions are multiplied.
    if (windowWidth <= 0 || drawableWidth <= 0) return 1.0f;
    return static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
}

void* GLViewImpl::getEAGLView() const
{
    return _window;
}

std::string GLViewImpl::getVideoDriverName() const
{
    if (!_window) return {};
    const char* name = SDL_GetCurrentVideoDriver();
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // one.
    return name ? name : "";
}

void GLViewImpl::setTextInputRect(const Rect& frameRect)
{
    // SDL wants window points.
    const float scale = getContentScaleFactor();
    // Dividing undoes the pixel scale and the cast drops fractions: at scale 2, x 300 and width
    // 101 become 150 and 50.
    SDL_Rect rect{static_cast<int>(frameRect.origin.x / scale), static_cast<int>(frameRect.origin.y / scale),
                  static_cast<int>(frameRect.size.width / scale), static_cast<int>(frameRect.size.height / scale)};
    SDL_SetTextInputRect(&rect);
}

void GLViewImpl::setIMEKeyboardState(bool open)
{
    // Asking for the state already in force does nothing, so listeners get no repeated show or
    // hide.
    if (_closed || open == _keyboardShown) return;
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    // A desktop keyboard takes no room on the screen: empty frames, no
    // animation.
    IMEKeyboardNotificationInfo info;
    if (open)
    {
        _markedText.clear();
        SDL_StartTextInput();
        dispatcher->dispatchKeyboardWillShow(info);
        // Changes between the two notifications: a listener that asks isKeyboardShown gets false
        // during "will show" and true during "did show". Closing mirrors this.
        _keyboardShown = true;
        dispatcher->dispatchKeyboardDidShow(info);
        return;
    }
    // What the input method was still composing is committed, not lost.
    if (!_markedText.empty())
    {
        // Taken out of the member before dispatching, so a listener that reads getMarkedText or
        // closes the keyboard again does not meet the same text twice. The clear is needed because
        // a moved-from string may hold anything.
        const std::string text = std::move(_markedText);
        _markedText.clear();
        dispatcher->dispatchInsertText(text.c_str(), text.size());
    }
    SDL_StopTextInput();
    dispatcher->dispatchKeyboardWillHide(info);
    _keyboardShown = false;
    dispatcher->dispatchKeyboardDidHide(info);
}

} // namespace ember

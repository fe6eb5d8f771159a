// SDL's events to the engine: touches, keys, text and the window's life cycle.
#include <algorithm>
#include <cstring>
#include <optional>

#include <SDL.h>

#include "ember/base/EventKeyboard.h"
#include "ember/base/IMEDispatcher.h"
#include "ember/platform/Application.h"
#include "ember/platform/FrameOwner.h"
#include "ember/platform/linux/EmDirectorCaller.h"
#include "ember/platform/linux/FingerMotionBatch.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/platform/linux/MouseWheel.h"

namespace ember {

namespace {

enum TouchPhase
{
    kTouchBegan,
    kTouchMoved,
    kTouchEnded,
    kTouchCancelled,
};

// The keys the engine has codes for; KEY_NONE for the others.
EventKeyboard::KeyCode keyCodeFromSdl(SDL_Keycode key)
{
    switch (key)
    {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return EventKeyboard::KeyCode::KEY_BACK;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return EventKeyboard::KeyCode::KEY_ENTER;
    case SDLK_SPACE: return EventKeyboard::KeyCode::KEY_SPACE;
    case SDLK_LEFT: return EventKeyboard::KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return EventKeyboard::KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP: return EventKeyboard::KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN: return EventKeyboard::KeyCode::KEY_DOWN_ARROW;
    default: return EventKeyboard::KeyCode::KEY_NONE;
    }
}

// The editing keys of a text field; nothing for the others. Ctrl with A, C,
// X or V selects all, copies, cuts and pastes.
std::optional<IMEControlKey> controlKeyFromSdl(SDL_Keycode key, uint16_t modifiers)
{
    const bool control = (modifiers & KMOD_CTRL) != 0;
    switch (key)
    {
    case SDLK_LEFT: return IMEControlKey::LEFT;
    case SDLK_RIGHT: return IMEControlKey::RIGHT;
    case SDLK_UP: return IMEControlKey::UP;
    case SDLK_DOWN: return IMEControlKey::DOWN;
    case SDLK_HOME: return IMEControlKey::HOME;
    case SDLK_END: return IMEControlKey::END;
    case SDLK_DELETE: return IMEControlKey::DELETE_FORWARD;
    case SDLK_ESCAPE: return IMEControlKey::ESCAPE;
    case SDLK_COPY: return IMEControlKey::COPY;
    case SDLK_CUT: return IMEControlKey::CUT;
    case SDLK_PASTE: return IMEControlKey::PASTE;
    case SDLK_a: return control ? std::optional(IMEControlKey::SELECT_ALL) : std::nullopt;
    case SDLK_c: return control ? std::optional(IMEControlKey::COPY) : std::nullopt;
    case SDLK_x: return control ? std::optional(IMEControlKey::CUT) : std::nullopt;
    case SDLK_v: return control ? std::optional(IMEControlKey::PASTE) : std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace

void GLViewImpl::pollEvents()
{
    if (_closed) return;
    SDL_Event event;
    FingerMotionBatch moves;
    while (!_closed && SDL_PollEvent(&event))
    {
        intptr_t id = 0;
        Vec2 at;
        if (touchMove(event, &id, &at))
        {
            moves.add(id, at.x, at.y);
            continue;
        }
        // Moves that no touch follows (hovering, the mouse SDL makes up from
        // fingers) change nothing and keep the batch whole.
        if (event.type == SDL_MOUSEMOTION || event.type == SDL_FINGERMOTION) continue;
        // Whatever came before another event reaches the listeners first.
        moves.flush(*this);
        handleEvent(event);
    }
    if (!_closed) moves.flush(*this);
}

void GLViewImpl::handleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT: _shouldClose = true; break;
    case SDL_WINDOWEVENT: handleWindowEvent(event); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: handleFinger(event); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: handleMouseButton(event); break;
    case SDL_FINGERMOTION:
    case SDL_MOUSEMOTION:
    {
        intptr_t id = 0;
        Vec2 at;
        if (touchMove(event, &id, &at)) dispatchTouch(kTouchMoved, id, at.x, at.y);
        break;
    }
    case SDL_MOUSEWHEEL: dispatchMouseWheel(event); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(event); break;
    case SDL_TEXTINPUT: handleTextInput(event.text.text); break;
    case SDL_TEXTEDITING: handleTextEditing(event.edit.text); break;
    default: break;
    }
}

void GLViewImpl::handleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_CLOSE: _shouldClose = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Ends of touches that began here may never arrive now.
        _mouseDown = false;
        cancelAllTouches();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED: enterForeground(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        const Size before = _screenSize;
        updateFrameSize();
        if (!before.equals(_screenSize))
        {
            if (Application* application = Application::getInstance())
            {
                application->applicationScreenSizeChanged(static_cast<int>(_screenSize.width),
                                                          static_cast<int>(_screenSize.height));
            }
        }
        break;
    }
    default: break;
    }
}

void GLViewImpl::enterBackground()
{
    if (_inBackground) return;
    _inBackground = true;
    // As on a phone: first no more frames, then the game's handler.
    if (EmDirectorCaller* caller = EmDirectorCaller::existingDirectorCaller()) caller->appDidBecomeInactive();
    _mouseDown = false;
    cancelAllTouches();
    if (Application* application = Application::getInstance()) application->applicationDidEnterBackground();
}

void GLViewImpl::enterForeground()
{
    if (!_inBackground) return;
    _inBackground = false;
    if (Application* application = Application::getInstance()) application->applicationWillEnterForeground();
    if (EmDirectorCaller* caller = EmDirectorCaller::existingDirectorCaller()) caller->appDidBecomeActive();
}

void GLViewImpl::dispatchTouch(int phase, intptr_t id, float x, float y)
{
    intptr_t ids[1] = {id};
    float xs[1] = {x};
    float ys[1] = {y};
    switch (phase)
    {
    case kTouchBegan: handleTouchesBegin(1, ids, xs, ys); break;
    case kTouchMoved: handleTouchesMove(1, ids, xs, ys); break;
    case kTouchEnded: handleTouchesEnd(1, ids, xs, ys); break;
    default: handleTouchesCancel(1, ids, xs, ys); break;
    }
}

void GLViewImpl::handleFinger(const SDL_Event& event)
{
    // Fingers made up from the mouse arrive as mouse events already.
    if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
    const Vec2 at = fingerPoint(event);
    const auto id = static_cast<intptr_t>(event.tfinger.fingerId);
    dispatchTouch(event.type == SDL_FINGERDOWN ? kTouchBegan : kTouchEnded, id, at.x, at.y);
}

bool GLViewImpl::touchMove(const SDL_Event& event, intptr_t* id, Vec2* at) const
{
    if (event.type == SDL_FINGERMOTION && event.tfinger.touchId != SDL_MOUSE_TOUCHID)
    {
        *id = static_cast<intptr_t>(event.tfinger.fingerId);
        *at = fingerPoint(event);
        return true;
    }
    // Only a mouse whose left button is down is a touch; the mouse SDL
    // makes up from fingers is not.
    if (event.type == SDL_MOUSEMOTION && _mouseDown && event.motion.which != SDL_TOUCH_MOUSEID)
    {
        const float scale = getContentScaleFactor();
        *id = kMouseTouchId;
        *at = Vec2(static_cast<float>(event.motion.x) * scale, static_cast<float>(event.motion.y) * scale);
        return true;
    }
    return false;
}

Vec2 GLViewImpl::fingerPoint(const SDL_Event& event) const
{
    // Positions are fractions of the window; the view wants pixels.
    return Vec2(event.tfinger.x * _screenSize.width, event.tfinger.y * _screenSize.height);
}

void GLViewImpl::handleMouseButton(const SDL_Event& event)
{
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
    const float scale = getContentScaleFactor();
    const float x = static_cast<float>(event.button.x) * scale;
    const float y = static_cast<float>(event.button.y) * scale;
    if (event.type == SDL_MOUSEBUTTONDOWN)
    {
        // A press whose release was lost (outside the window) ends first.
        if (_mouseDown) dispatchTouch(kTouchCancelled, kMouseTouchId, x, y);
        _mouseDown = true;
        dispatchTouch(kTouchBegan, kMouseTouchId, x, y);
    }
    else if (_mouseDown)
    {
        _mouseDown = false;
        dispatchTouch(kTouchEnded, kMouseTouchId, x, y);
    }
}

void GLViewImpl::handleKey(const SDL_Event& event)
{
    const bool pressed = event.type == SDL_KEYDOWN;
    const SDL_Keycode key = event.key.keysym.sym;

    // While text input is open, editing keys go to the text field. Held
    // keys repeat there, as typing does.
    if (_keyboardShown && pressed && sendKeyToText(key, event.key.keysym.mod))
    {
        if (std::find(_keysForText.begin(), _keysForText.end(), key) == _keysForText.end())
            _keysForText.push_back(key);
        return;
    }
    // The release of a key the field took is the field's too, even when
    // the press closed it.
    if (!pressed)
    {
        const auto taken = std::find(_keysForText.begin(), _keysForText.end(), key);
        if (taken != _keysForText.end())
        {
            _keysForText.erase(taken);
            return;
        }
    }

    // A held key is one press for listeners: a repeating back key would
    // leave several screens at once.
    if (event.key.repeat) return;
    const EventKeyboard::KeyCode code = keyCodeFromSdl(key);
    if (code == EventKeyboard::KeyCode::KEY_NONE) return;
    // A space typed into a text field is text, not a key for the screen.
    if (_keyboardShown && code == EventKeyboard::KeyCode::KEY_SPACE) return;
    FrameOwner* owner = FrameOwner::get();
    if (!owner) return;
    EventKeyboard keyEvent(code, pressed);
    owner->dispatchInput(&keyEvent);
}

bool GLViewImpl::sendKeyToText(int32_t key, uint16_t modifiers)
{
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    if (key == SDLK_BACKSPACE)
    {
        _markedText.clear();
        dispatcher->dispatchDeleteBackward();
        return true;
    }
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
    {
        _markedText.clear();
        dispatcher->dispatchInsertText("\n", 1);
        return true;
    }
    // A field that uses the key keeps it from the screen's listeners
    // (Escape leaves the field before it is the back key).
    const std::optional<IMEControlKey> control = controlKeyFromSdl(key, modifiers);
    return control && dispatcher->dispatchControlKey(*control, (modifiers & KMOD_SHIFT) != 0);
}

void GLViewImpl::handleTextInput(const char* text)
{
    if (!_keyboardShown) return;
    // Committed text replaces whatever was being composed.
    _markedText.clear();
    const size_t length = strnlen(text, sizeof(SDL_TextInputEvent::text));
    if (length == 0) return;
    IMEDispatcher::getInstance()->dispatchInsertText(text, length);
}

void GLViewImpl::handleTextEditing(const char* text)
{
    if (!_keyboardShown) return;
    _markedText.assign(text, strnlen(text, sizeof(SDL_TextEditingEvent::text)));
    IMEDispatcher::getInstance()->dispatchMarkedText(_markedText.data(), _markedText.size());
}

} // namespace ember

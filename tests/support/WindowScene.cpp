/*
 * Feeds made-up desktop input through SDL's event queue to a scene on a headless window view. The
 * push functions only queue events; the view handles them when it is polled, which `drag` does
 * itself after its last event. Opening the scene empties the queue, so events meant for a test are
 * pushed after that. The clipboard class stands apart and needs no scene.
 */
#include "support/WindowScene.h"

#include <cstring>

#include "ember/base/AutoreleasePool.h"
#include "support/HeadlessGL.h"

namespace ember::test {

void pushKeyEvent(uint32_t type, SDL_Keycode key, uint16_t modifiers, bool repeat)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
}

void pushKeyPress(SDL_Keycode key, uint16_t modifiers)
{
    pushKeyEvent(SDL_KEYDOWN, key, modifiers);
    pushKeyEvent(SDL_KEYUP, key, modifiers);
}

void pushTextEvent(uint32_t type, const char* text)
{
    SDL_Event event{};
    // At most 31 bytes are copied into the zeroed event, so the text stays terminated however long
    // it was.
    event.type = type;
    // TEXTINPUT and TEXTEDITING keep their text at the same place.
    std::strncpy(type == SDL_TEXTINPUT ? event.text.text : event.edit.text, text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    SDL_PushEvent(&event);
}

void pushMouseEvent(uint32_t type, int x, int y, uint8_t button)
{
    SDL_Event event{};
    event.type = type;
    // Motion and button events are different members of the SDL union, so the position has to be
    // written to the one that matches the type.
    if (type == SDL_MOUSEMOTION)
    {
        event.motion.x = x;
        event.motion.y = y;
    }
    else
    {
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

bool WindowScene::openWindowScene(int width, int height, std::string* skipReason)
{
    std::string error;
    HeadlessGLContext* context = headlessGLContext(width, height, &error);
    if (!context)
    {
        *skipReason = "no headless GL ES context: " + error;
        return false;
    }
    view = GLViewImpl::createHeadlessWithContext("window scene", context, &error);
    if (!view)
    {
        ADD_FAILURE() << "no headless window view: " << error;
        *skipReason = error;
        return false;
    }
    view->retain();
    director = Director::getInstance();
    director->setOpenGLView(view);
    // Events left by an earlier test would otherwise reach this scene.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop();
    return true;
}

void WindowScene::closeWindowScene()
{
    if (!view) return;
    // The director goes first, while the reference taken at opening still keeps the view alive.
    Director::destroyInstance();
    view->release();
    view = nullptr;
    director = nullptr;
    scene = nullptr;
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void WindowScene::drag(const Vec2& from, const Vec2& to)
{
    // SDL counts y from the top and the callers from the bottom: in a view 100 high, y 30 is sent
    // as 70.
    const float height = view->getFrameSize().height;
    auto push = [height](uint32_t type, const Vec2& at) {
        pushMouseEvent(type, static_cast<int>(at.x), static_cast<int>(height - at.y));
    };
    push(SDL_MOUSEBUTTONDOWN, from);
    // A click has equal ends and so sends no motion between press and release.
    if (!from.equals(to)) push(SDL_MOUSEMOTION, to);
    push(SDL_MOUSEBUTTONUP, to);
    pump();
}

ProcessClipboard::ProcessClipboard()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    _ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The hint is needed only during the start above; resetting it keeps the dummy driver from
    // being forced on later video starts.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

ProcessClipboard::~ProcessClipboard()
{
    // SDL counts the starts of a subsystem, so only a successful one is paired with a quit.
    if (_ready) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string ProcessClipboard::get() const
{
    char* raw = SDL_GetClipboardText();
    std::string text = raw ? raw : "";
    // SDL hands over its own allocation, which is copied first and then freed with SDL's function.
    SDL_free(raw);
    return text;
}

} // namespace ember::test

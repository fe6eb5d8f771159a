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
    event.type = type;
    // TEXTINPUT and TEXTEDITING keep their text at the same place.
    std::strncpy(type == SDL_TEXTINPUT ? event.text.text : event.edit.text, text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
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
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop();
    return true;
}

void WindowScene::closeWindowScene()
{
    if (!view) return;
    Director::destroyInstance();
    view->release();
    view = nullptr;
    director = nullptr;
    scene = nullptr;
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void WindowScene::drag(const Vec2& from, const Vec2& to)
{
    const float height = view->getFrameSize().height;
    auto push = [height](uint32_t type, const Vec2& at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(at.x);
        event.button.y = static_cast<int>(height - at.y);
        SDL_PushEvent(&event);
    };
    push(SDL_MOUSEBUTTONDOWN, from);
    if (!from.equals(to))
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<int>(to.x);
        motion.motion.y = static_cast<int>(height - to.y);
        SDL_PushEvent(&motion);
    }
    push(SDL_MOUSEBUTTONUP, to);
    pump();
}

ProcessClipboard::ProcessClipboard()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    _ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

ProcessClipboard::~ProcessClipboard()
{
    if (_ready) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string ProcessClipboard::get() const
{
    char* raw = SDL_GetClipboardText();
    std::string text = raw ? raw : "";
    SDL_free(raw);
    return text;
}

} // namespace ember::test

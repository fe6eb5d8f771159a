#include "game/shell/ScreenListeners.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"

namespace {

constexpr int kScreenListenerPriority = 1;

} // namespace

ScreenListeners::~ScreenListeners()
{
    detach();
}

void ScreenListeners::attach(ember::Layer* screen)
{
    if (_touches || !screen) return;
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    auto* touches = ember::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [screen](const auto& list, ember::Event* event) { screen->onTouchesBegan(list, event); };
    touches->onTouchesMoved = [screen](const auto& list, ember::Event* event) { screen->onTouchesMoved(list, event); };
    touches->onTouchesEnded = [screen](const auto& list, ember::Event* event) { screen->onTouchesEnded(list, event); };
    dispatcher->addEventListenerWithFixedPriority(touches, kScreenListenerPriority);
    _touches = touches;
    _touches->retain();
    auto* keys = ember::EventListenerKeyboard::create();
    keys->onKeyReleased = [screen](ember::EventKeyboard::KeyCode code, ember::Event* event) {
        screen->onKeyReleased(code, event);
    };
    dispatcher->addEventListenerWithFixedPriority(keys, kScreenListenerPriority);
    _keys = keys;
    _keys->retain();
}

void ScreenListeners::detach()
{
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    for (ember::EventListener** listener : {&_touches, &_keys}) {
        if (!*listener) continue;
        dispatcher->removeEventListener(*listener);
        (*listener)->release();
        *listener = nullptr;
    }
}

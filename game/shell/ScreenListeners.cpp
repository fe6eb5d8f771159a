#include "game/shell/ScreenListeners.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"

ScreenListeners::~ScreenListeners()
{
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    for (ember::EventListener* listener : _listeners) {
        dispatcher->removeEventListener(listener);
        listener->release();
    }
}

void ScreenListeners::listenToTouchesAndKeys(ember::Layer* screen)
{
    auto* touches = ember::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [screen](const auto& list, ember::Event* event) { screen->onTouchesBegan(list, event); };
    touches->onTouchesMoved = [screen](const auto& list, ember::Event* event) { screen->onTouchesMoved(list, event); };
    touches->onTouchesEnded = [screen](const auto& list, ember::Event* event) { screen->onTouchesEnded(list, event); };
    add(touches);
    auto* keys = ember::EventListenerKeyboard::create();
    keys->onKeyReleased = [screen](ember::EventKeyboard::KeyCode code, ember::Event* event) {
        screen->onKeyReleased(code, event);
    };
    add(keys);
}

void ScreenListeners::add(ember::EventListener* listener)
{
    if (!listener) return;
    ember::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, kPriority);
    listener->retain();
    _listeners.push_back(listener);
}

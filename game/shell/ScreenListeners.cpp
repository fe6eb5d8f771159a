/*
 * Connects a layer's touch and key handlers to the director's event dispatcher and later
 * disconnects them. Both ways of adding retain what they register, and remove answers each with a
 * removal and a release; the destructor runs it as well. The lambdas hold the layer as a raw
 * pointer, so remove has to run before that layer dies.
 */
#include "game/shell/ScreenListeners.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"

ScreenListeners::~ScreenListeners()
{
    remove();
}

void ScreenListeners::add(ember::Layer* screen, int priority)
{
    // A second call changes nothing, not even the layer or the priority, until remove has nulled
    // both pointers.
    if (_touches || _keys) return;
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    auto* touches = ember::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [screen](const auto& list, ember::Event* event) { screen->onTouchesBegan(list, event); };
    touches->onTouchesMoved = [screen](const auto& list, ember::Event* event) { screen->onTouchesMoved(list, event); };
    touches->onTouchesEnded = [screen](const auto& list, ember::Event* event) { screen->onTouchesEnded(list, event); };
    dispatcher->addEventListenerWithFixedPriority(touches, priority);
    _touches = touches;
    _touches->retain();
    auto* keys = ember::EventListenerKeyboard::create();
    keys->onKeyReleased = [screen](ember::EventKeyboard::KeyCode code, ember::Event* event) {
        screen->onKeyReleased(code, event);
    };
    dispatcher->addEventListenerWithFixedPriority(keys, priority);
    _keys = keys;
    _keys->retain();
}

void ScreenListeners::addListener(ember::EventListener* listener, int priority)
{
    if (!listener) return;
    ember::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, priority);
    // This reference keeps the pointer valid for remove even after the dispatcher has dropped its
    // own.
    listener->retain();
    _more.push_back(listener);
}

void ScreenListeners::remove()
{
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    for (ember::EventListener* listener : _more) {
        dispatcher->removeEventListener(listener);
        listener->release();
    }
    _more.clear();
    // Nulling each slot lets a repeated remove skip it and lets add register afresh.
    for (ember::EventListener** listener : {&_touches, &_keys}) {
        if (!*listener) continue;
        dispatcher->removeEventListener(*listener);
        (*listener)->release();
        *listener = nullptr;
    }
}

/*
 * Connects a layer to touch and key events through two listeners that pass them on to the layer's
 * own handlers. listen registers the pair and keeps a reference to both, drop undoes this, and
 * leaveTo silences input for a screen change and restores it if the change fails. The layer is
 * held as a bare pointer, so it must outlive the registration.
 */
#include "game/shell/ScreenInput.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "game/shell/ScreenChange.h"

ScreenInput::~ScreenInput()
{
    drop();
}

void ScreenInput::drop()
{
    ember::Director* director = ember::Director::getInstance();
    // Without a director there is nothing to unregister from, but the references are still
    // released.
    ember::EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    for (ember::EventListener* listener : {_touches, _keys}) {
        if (!listener) continue;
        if (dispatcher) dispatcher->removeEventListener(listener);
        listener->release();
    }
    // Cleared so that a second drop, such as the destructor's, does not release them again.
    _touches = nullptr;
    _keys = nullptr;
}

void ScreenInput::listen(ember::Layer* layer, int priority)
{
    // Drops an earlier pair first, or the layer would get each event twice.
    drop();
    _layer = layer;
    _priority = priority;
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    auto* touches = ember::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan
        = [layer](const auto& list, ember::Event* event) { layer->onTouchesBegan(list, event); };
    touches->onTouchesMoved
        = [layer](const auto& list, ember::Event* event) { layer->onTouchesMoved(list, event); };
    touches->onTouchesEnded
        = [layer](const auto& list, ember::Event* event) { layer->onTouchesEnded(list, event); };
    dispatcher->addEventListenerWithFixedPriority(touches, priority);
    auto* keys = ember::EventListenerKeyboard::create();
    keys->onKeyReleased = [layer](ember::EventKeyboard::KeyCode code, ember::Event* event) {
        layer->onKeyReleased(code, event);
    };
    dispatcher->addEventListenerWithFixedPriority(keys, priority);
    // Held here too, so that their addresses stay ours after a screen
    // removed every listener.
    _touches = touches;
    _touches->retain();
    _keys = keys;
    _keys->retain();
}

bool ScreenInput::leaveTo(ScreenId screen, float fadeSeconds)
{
    // Must come before the fade, which builds the next screen: afterwards it would also remove
    // listeners added during that build.
    ember::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
    if (fadeToScreen(screen, fadeSeconds)) return true;
    if (_layer) listen(_layer, _priority);
    return false;
}

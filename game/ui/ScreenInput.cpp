#include "game/ui/ScreenInput.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"
#include "ember/platform/GLView.h"
#include "game/router/ScreenChange.h"

namespace {

// After an open text field (which closes on a touch elsewhere) and before
// every button: a finger the screen does not follow stops here.
constexpr int kExtraFingerPriority = -500;

int touchesDown()
{
    const ember::GLView* view = ember::Director::getInstance()->getOpenGLView();
    return view ? view->getLiveTouchCount() : 0;
}

// Cancelled touches, ended as if lifted where they went down: nothing moved.
void endWhereTheyBegan(ember::Layer* layer, const std::vector<ember::Touch*>& cancelled, ember::Event* event)
{
    std::vector<ember::Touch*> lifted;
    for (const ember::Touch* touch : cancelled) {
        auto* copy = new ember::Touch();
        const ember::Vec2 start = touch->getStartLocationInView();
        copy->setTouchInfo(touch->getID(), start.x, start.y);
        lifted.push_back(copy);
    }
    layer->onTouchesEnded(lifted, event);
    for (ember::Touch* touch : lifted) touch->release();
}

} // namespace

ScreenInput::~ScreenInput()
{
    drop();
}

void ScreenInput::drop()
{
    ember::Director* director = ember::Director::getInstance();
    ember::EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    for (ember::EventListener* listener : _listeners) {
        if (dispatcher) dispatcher->removeEventListener(listener);
        listener->release();
    }
    _listeners.clear();
}

void ScreenInput::hold(ember::EventListener* listener, int priority)
{
    ember::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, priority);
    // Held here too, so that its address stays ours after a screen removed
    // every listener.
    listener->retain();
    _listeners.push_back(listener);
}

void ScreenInput::listenTo(ember::Layer* layer, int priority, int fingers, bool layerEndsCancelledTouches)
{
    drop();
    // The new touch is down already as it begins: one more than the screen
    // follows is taken, with its moves and its end, and swallowed.
    auto* extraFingers = ember::EventListenerTouchOneByOne::create();
    extraFingers->setSwallowTouches(true);
    extraFingers->onTouchBegan = [fingers](ember::Touch*, ember::Event*) { return touchesDown() > fingers; };
    hold(extraFingers, kExtraFingerPriority);

    auto* touches = ember::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan
        = [layer](const auto& list, ember::Event* event) { layer->onTouchesBegan(list, event); };
    touches->onTouchesMoved
        = [layer](const auto& list, ember::Event* event) { layer->onTouchesMoved(list, event); };
    touches->onTouchesEnded
        = [layer](const auto& list, ember::Event* event) { layer->onTouchesEnded(list, event); };
    if (layerEndsCancelledTouches) {
        touches->onTouchesCancelled
            = [layer](const auto& list, ember::Event* event) { layer->onTouchesCancelled(list, event); };
    } else {
        touches->onTouchesCancelled
            = [layer](const auto& list, ember::Event* event) { endWhereTheyBegan(layer, list, event); };
    }
    hold(touches, priority);
    auto* keys = ember::EventListenerKeyboard::create();
    keys->onKeyReleased = [layer](ember::EventKeyboard::KeyCode code, ember::Event* event) {
        if (touchesDown() > 0) return;
        layer->onKeyReleased(code, event);
    };
    hold(keys, priority);
}

void ScreenInput::addListener(ember::EventListener* listener, int priority)
{
    if (listener) hold(listener, priority);
}

bool ScreenInput::leaveTo(ScreenId screen, float fadeSeconds)
{
    return clearListenersAndFadeTo(screen, fadeSeconds);
}

/*
 * Builds the next screen's scene through the router, wraps it in a transition and hands that to
 * the director. A null scene or transition returns false before the director is touched.
 * ListenersAside takes listeners off the dispatcher and can register them again, which
 * clearListenersAndFadeTo uses to undo its clearing when the fade cannot start.
 */
#include "game/router/ScreenChange.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Node.h"
#include "ember/2d/TransitionCrossFade.h"
#include "ember/2d/TransitionFade.h"
#include "ember/base/EventListener.h"

namespace {

template <typename Transition>
bool replaceWith(ScreenId screen, float seconds)
{
    ember::Scene* next = createScreen(screen);
    if (!next) return false;
    ember::Scene* transition = Transition::create(seconds, next);
    if (!transition) return false;
    ember::Director::getInstance()->replaceScene(transition);
    return true;
}

} // namespace

ListenersAside::ListenersAside() : _dispatcher(ember::Director::getInstance()->getEventDispatcher())
{
    for (ember::EventListener* listener : _dispatcher->getRemovableEventListeners()) {
        ember::Node* node = listener->getAssociatedNode();
        // Listener and node are retained before the removal below, so the pointers stay valid
        // until the destructor releases them.
        listener->retain();
        if (node) node->retain();
        _held.push_back({listener, node, listener->getFixedPriority()});
    }
    _dispatcher->removeAllEventListeners();
}

ListenersAside::~ListenersAside()
{
    for (const Held& held : _held) {
        held.listener->release();
        if (held.node) held.node->release();
    }
}

void ListenersAside::putBack()
{
    for (const Held& held : _held) {
        // A listener registered again meanwhile, or by an earlier putBack(), is skipped so that it
        // is not added twice.
        if (held.listener->isRegistered()) continue;
        if (held.node) {
            _dispatcher->addEventListenerWithSceneGraphPriority(held.listener, held.node);
        } else {
            _dispatcher->addEventListenerWithFixedPriority(held.listener, held.fixedPriority);
        }
    }
}

bool fadeToScreen(ScreenId screen, float seconds)
{
    return replaceWith<ember::TransitionFade>(screen, seconds);
}

bool clearListenersAndFadeTo(ScreenId screen, float seconds)
{
    // Leaving by the successful return destroys this without putBack(), so the old listeners stay
    // off.
    ListenersAside aside;
    if (fadeToScreen(screen, seconds)) return true;
    aside.putBack();
    return false;
}

bool crossFadeToScreen(ScreenId screen, float seconds)
{
    return replaceWith<ember::TransitionCrossFade>(screen, seconds);
}

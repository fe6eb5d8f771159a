#include "game/router/ScreenChange.h"

#include <vector>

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

// The listeners the dispatcher would clear, each held with its node or its
// fixed priority, so that all of them can be registered again as they were.
class HeldListeners
{
public:
    explicit HeldListeners(ember::EventDispatcher* dispatcher) : _dispatcher(dispatcher)
    {
        for (ember::EventListener* listener : dispatcher->getRemovableEventListeners()) {
            ember::Node* node = listener->getAssociatedNode();
            listener->retain();
            if (node) node->retain();
            _held.push_back({listener, node, listener->getFixedPriority()});
        }
    }
    ~HeldListeners()
    {
        for (const Held& held : _held) {
            held.listener->release();
            if (held.node) held.node->release();
        }
    }
    HeldListeners(const HeldListeners&) = delete;
    HeldListeners& operator=(const HeldListeners&) = delete;

    void registerAgain()
    {
        for (const Held& held : _held) {
            if (held.listener->isRegistered()) continue;
            if (held.node) {
                _dispatcher->addEventListenerWithSceneGraphPriority(held.listener, held.node);
            } else {
                _dispatcher->addEventListenerWithFixedPriority(held.listener, held.fixedPriority);
            }
        }
    }

private:
    struct Held
    {
        ember::EventListener* listener;
        ember::Node* node;
        int fixedPriority;
    };

    ember::EventDispatcher* _dispatcher;
    std::vector<Held> _held;
};

} // namespace

bool fadeToScreen(ScreenId screen, float seconds)
{
    return replaceWith<ember::TransitionFade>(screen, seconds);
}

bool clearListenersAndFadeTo(ScreenId screen, float seconds)
{
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    HeldListeners held(dispatcher);
    dispatcher->removeAllEventListeners();
    if (fadeToScreen(screen, seconds)) return true;
    held.registerAgain();
    return false;
}

bool crossFadeToScreen(ScreenId screen, float seconds)
{
    return replaceWith<ember::TransitionCrossFade>(screen, seconds);
}

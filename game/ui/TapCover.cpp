/*
 * Makes a node stop the taps that land on its box. coverTaps registers a swallowing touch listener
 * tied to the node, and the listener asks isShown and tests the box at each new touch. Hiding,
 * moving or resizing the node therefore needs no new call.
 */
#include "game/ui/TapCover.h"

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Node.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"
#include "ember/ui/UiInspector.h"

namespace {

// Climbs to the root, because a node with its own visible flag set is still hidden when a parent
// is not visible.
bool isShown(const ember::Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

} // namespace

void coverTaps(ember::Node* node)
{
    if (!node) return;
    auto* listener = ember::EventListenerTouchOneByOne::create();
    if (!listener) return;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [node](ember::Touch* touch, ember::Event*) {
        if (!isShown(node)) return false;
        const ember::Size& size = node->getContentSize();
        return ember::isScreenPointInRect(touch->getLocation(), ember::Camera::getVisitingCamera(),
                                          node->getWorldToNodeTransform(),
                                          ember::Rect(0.0f, 0.0f, size.width, size.height));
    };
    ember::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    ember::ui::inspector::markModal(node);
}

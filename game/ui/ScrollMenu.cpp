#include "game/ui/ScrollMenu.h"

#include <new>

#include "ember/2d/EventDispatcher.h"
#include "ember/2d/TouchHandlerBinding.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"

ScrollMenu* ScrollMenu::createWithItems(std::initializer_list<ember::MenuItem*> items)
{
    ember::Vector<ember::MenuItem*> list(items.size());
    for (ember::MenuItem* item : items) {
        if (!item) break;
        list.pushBack(item);
    }
    return createWithArray(list);
}

ScrollMenu* ScrollMenu::createWithArray(const ember::Vector<ember::MenuItem*>& items)
{
    auto* menu = new (std::nothrow) ScrollMenu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

ScrollMenu::~ScrollMenu()
{
    if (_scrollListener) _scrollListener->release();
}

bool ScrollMenu::initWithArray(const ember::Vector<ember::MenuItem*>& items)
{
    if (!Menu::initWithArray(items)) return false;
    if (!_eventDispatcher) return true;
    // The engine's menu registered a swallowing listener; ours takes its
    // place so the layer below keeps receiving the touch.
    _eventDispatcher->removeEventListenersForTarget(this);
    _scrollListener = ember::EventListenerTouchOneByOne::create();
    if (!_scrollListener) return false;
    _scrollListener->retain();
    _scrollListener->setSwallowTouches(false);
    ember::bindTouchHandlers(_scrollListener, this);
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_scrollListener, this);
    return true;
}

bool ScrollMenu::onTouchBegan(ember::Touch* touch, ember::Event* event)
{
    // Only the tracked touch has a start here: another finger landing while
    // one presses a button must not move it.
    if (!Menu::onTouchBegan(touch, event)) return false;
    startLocation = touch->getLocation();
    return true;
}

void ScrollMenu::onTouchEnded(ember::Touch* touch, ember::Event* event)
{
    endLocation = touch->getLocation();
    const float dx = endLocation.x - startLocation.x;
    const float dy = endLocation.y - startLocation.y;
    if (dx >= -kScrollMenuSlop && dx <= kScrollMenuSlop && dy >= -kScrollMenuSlop && dy <= kScrollMenuSlop)
        Menu::onTouchEnded(touch, event);
    else
        Menu::onTouchCancelled(touch, event);
}

void ScrollMenu::onExit()
{
    abandonPress();
    Menu::onExit();
}

void ScrollMenu::abandonPress()
{
    if (getState() != State::TRACKING_TOUCH) return;
    // The end of a touch tracked now must not reach the menu.
    if (_scrollListener) _scrollListener->clearClaimedTouches();
    Menu::onTouchCancelled(nullptr, nullptr);
}

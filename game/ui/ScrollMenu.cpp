/*
 * Builds a menu that lets touches through and decides at the lift whether a press counts.
 * onTouchBegan stores the start of a touch the base menu claimed, and onTouchEnded compares the
 * lift with it, then passes the touch to the base menu as either an end or a cancel.
 */
#include "game/ui/ScrollMenu.h"

#include <new>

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

bool ScrollMenu::initWithArray(const ember::Vector<ember::MenuItem*>& items)
{
    if (!Menu::initWithArray(items)) return false;
    // The layer below keeps receiving the touch.
    setSwallowsTouches(false);
    return true;
}

bool ScrollMenu::onTouchBegan(ember::Touch* touch, ember::Event* event)
{
    // Only the tracked touch has a start here: another finger landing while
    // one presses a button must not move it.
    if (!Menu::onTouchBegan(touch, event)) return false;
    // Stored only after the base menu's claim, since onTouchEnded measures from it.
    startLocation = touch->getLocation();
    return true;
}

void ScrollMenu::onTouchEnded(ember::Touch* touch, ember::Event* event)
{
    endLocation = touch->getLocation();
    const float dx = endLocation.x - startLocation.x;
    const float dy = endLocation.y - startLocation.y;
    // The limits are inclusive and each axis is tested alone: a lift 15 across and 15 up still
    // presses, while 16 across and 0 up cancels.
    if (dx >= -kScrollMenuSlop && dx <= kScrollMenuSlop && dy >= -kScrollMenuSlop && dy <= kScrollMenuSlop)
        Menu::onTouchEnded(touch, event);
    else
        Menu::onTouchCancelled(touch, event);
}

#include "ember/2d/menu/MenuItemToggle.h"

#include <new>

#include "ember/base/Log.h"

namespace ember {

MenuItemToggle* MenuItemToggle::createWithItems(const Callback& callback, std::initializer_list<MenuItem*> items)
{
    Vector<MenuItem*> list(items.size());
    for (MenuItem* item : items) {
        if (!item)
            break;
        list.pushBack(item);
    }
    return createWithArray(callback, list);
}

MenuItemToggle* MenuItemToggle::createWithArray(const Callback& callback, const Vector<MenuItem*>& items)
{
    auto* toggle = new (std::nothrow) MenuItemToggle();
    if (toggle && toggle->initWithCallback(callback, items)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

bool MenuItemToggle::initWithCallback(const Callback& callback, const Vector<MenuItem*>& items)
{
    // Every state of the toggle reads its sub-item; a toggle of none would
    // have nothing to show.
    if (items.empty()) {
        log("MenuItemToggle: a toggle needs at least one sub-item");
        return false;
    }
    MenuItem::initWithCallback(callback);
    _subItems = items;
    _selectedIndex = UINT_MAX;
    setSelectedIndex(0);
    // No colour or opacity cascade: a menu that fades or tints its items
    // leaves the sub-item a toggle shows as it is.
    return true;
}

void MenuItemToggle::setSelectedIndex(unsigned int index)
{
    if (index == _selectedIndex || _subItems.empty())
        return;
    if (index >= _subItems.size()) {
        log("MenuItemToggle: index %u is past the %zu sub-items", index, _subItems.size());
        return;
    }
    _selectedIndex = index;
    // Without cleanup: a sub-item keeps its actions and schedules while hidden.
    if (_selectedItem)
        removeChild(_selectedItem, false);
    _selectedItem = _subItems.at(index);
    addChild(_selectedItem);
    const Size& size = _selectedItem->getContentSize();
    setContentSize(size);
    _selectedItem->setPosition(size.width / 2.0f, size.height / 2.0f);
}

void MenuItemToggle::activate()
{
    if (_enabled)
        setSelectedIndex(static_cast<unsigned int>((_selectedIndex + 1) % _subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected()
{
    MenuItem::selected();
    _selectedItem->selected();
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    _selectedItem->unselected();
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems)
        item->setEnabled(enabled);
}

void MenuItemToggle::cleanup()
{
    for (MenuItem* item : _subItems)
        item->cleanup();
    MenuItem::cleanup();
}

} // namespace ember

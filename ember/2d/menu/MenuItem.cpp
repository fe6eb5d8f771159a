#include "ember/2d/menu/MenuItem.h"

#include <new>

namespace ember {

MenuItem* MenuItem::create(const Callback& callback)
{
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const Callback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

std::string MenuItem::getDescription() const
{
    return "<MenuItem | tag = " + std::to_string(_tag) + ">";
}

void MenuItem::activate()
{
    if (!_enabled || !_callback)
        return;
    // Run from a copy: the callback may replace itself or remove the item
    // and drop its last reference.
    const Callback callback = _callback;
    callback(this);
}

void MenuItem::selected()
{
    _selected = true;
}

void MenuItem::unselected()
{
    _selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    _enabled = enabled;
}

} // namespace ember

// A two-state (or n-state) button: a menu item that shows one of its
// sub-items at a time and moves on to the next, wrapping, each time it is
// activated. Only the shown sub-item is a child; the list holds them all.
// The toggle passes no colour or opacity on to the shown sub-item: a menu
// that fades or tints its items leaves a toggle's sub-item as it is.
#pragma once

#include <climits>
#include <initializer_list>

#include "ember/2d/menu/MenuItem.h"
#include "ember/base/Vector.h"

namespace ember {

class MenuItemToggle : public MenuItem
{
public:
    // The sub-items in order, up to the first null (so a null-terminated
    // list reads as in older code). Null when there is no sub-item.
    template <class... Items>
    static MenuItemToggle* createWithCallback(const Callback& callback, Items... items)
    {
        return createWithItems(callback, {static_cast<MenuItem*>(items)...});
    }
    static MenuItemToggle* createWithItems(const Callback& callback, std::initializer_list<MenuItem*> items);
    static MenuItemToggle* createWithArray(const Callback& callback, const Vector<MenuItem*>& items);

    bool initWithCallback(const Callback& callback, const Vector<MenuItem*>& items);

    // Shows the sub-item at `index` without running the callback; an index
    // outside the list is refused.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    // The shown sub-item.
    MenuItem* getSelectedItem() const { return _selectedItem; }
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }

    // Moves to the next sub-item, then runs the callback.
    void activate() override;
    void selected() override;
    void unselected() override;
    // Also switches every sub-item.
    void setEnabled(bool enabled) override;
    // Reaches the sub-items that are not shown as well.
    void cleanup() override;

protected:
    MenuItemToggle() = default;
    ~MenuItemToggle() override = default;

private:
    unsigned int _selectedIndex = 0;
    MenuItem* _selectedItem = nullptr;
    Vector<MenuItem*> _subItems;
};

} // namespace ember

// A layer of menu items that turns single touches into selection and
// activation. A menu tracks one touch at a time: a touch that lands on an
// enabled, visible item is claimed and swallowed, the item under the finger
// shows selected, and lifting the finger activates the item under it. The
// items are ordinary children placed by the caller (the menu arranges
// nothing); only children that are menu items take part in touches.
#pragma once

#include <initializer_list>
#include <string>

#include "ember/2d/Layer.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/Vector.h"

namespace ember {

class Camera;
class EventListenerTouchOneByOne;

class Menu : public Layer
{
public:
    enum class State : int32_t
    {
        WAITING = 0,
        TRACKING_TOUCH = 1,
    };

    // The items in order, up to the first null (so a null-terminated list
    // reads as in older code; a null first item makes an empty menu).
    template <class... Items>
    static Menu* create(Items... items)
    {
        return createWithItems({static_cast<MenuItem*>(items)...});
    }
    static Menu* createWithItems(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    bool init() override;
    // Covers the window with its origin at the window's centre; each item is
    // added with its index as z-order.
    bool initWithArray(const Vector<MenuItem*>& items);

    std::string getDescription() const override;

    // A disabled menu claims no new touch; a touch already tracked goes on.
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    // The first enabled, visible item child under the touch, or null (also
    // where an ancestor clips the menu from sight).
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    // Reached through the menu's listener; a derived menu may call them.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    State getState() const { return _state; }
    // The item shown selected for the tracked touch (or the last one that was).
    MenuItem* getSelectedItem() const { return _selectedItem; }

    using Layer::addChild;
    // Removing the selected item forgets it: the touch then activates nothing.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Leaving the stage while tracking unselects the item without activating it.
    void onExit() override;

    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

protected:
    Menu() = default;
    ~Menu() override;

    // A menu over something that scrolls lets the touches it claims go on
    // to what lies under it; it still tracks them and drops the claim when
    // it leaves the stage.
    void setSwallowsTouches(bool swallows);

private:
    // Ends the tracked touch without activation and drops its claim.
    void abandonTrackedTouch();

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;
    const Camera* _selectingCamera = nullptr;
    EventListenerTouchOneByOne* _listener = nullptr;
};

} // namespace ember

// The menu for buttons inside scrolling lists and maps. Unlike the engine's
// menu it does not swallow the touches it claims, so the list or map under
// it still sees the drag and scrolls; and it activates a button only when
// the finger is lifted within kScrollMenuSlop points of where it went down
// on each axis: a longer drag ends as a cancelled press. Only the lift
// point counts, so a finger that wanders off and comes back still presses.
#pragma once

#include <initializer_list>

#include "ember/2d/menu/Menu.h"

inline constexpr float kScrollMenuSlop = 15.0f;

class ScrollMenu : public ember::Menu
{
public:
    // The items in order, up to the first null (a null first item makes an
    // empty menu).
    template <class... Items>
    static ScrollMenu* create(Items... items)
    {
        return createWithItems({static_cast<ember::MenuItem*>(items)...});
    }
    static ScrollMenu* createWithItems(std::initializer_list<ember::MenuItem*> items);
    static ScrollMenu* createWithArray(const ember::Vector<ember::MenuItem*>& items);

    // As the engine's menu, letting the touches through.
    bool initWithArray(const ember::Vector<ember::MenuItem*>& items);

    // Claims the touch as the engine's menu does and, when it does, notes
    // where it went down.
    bool onTouchBegan(ember::Touch* touch, ember::Event* event) override;
    // Activates the tracked item when the lift is close enough to the
    // start, otherwise cancels the press.
    void onTouchEnded(ember::Touch* touch, ember::Event* event) override;

    // Where the tracked touch went down and where the last one was lifted
    // (GL coordinates).
    ember::Vec2 startLocation;
    ember::Vec2 endLocation;

protected:
    ScrollMenu() = default;
};

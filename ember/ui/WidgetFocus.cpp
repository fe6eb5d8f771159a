// The process-wide focused widget and the focus moves between widgets.
#include "ember/ui/Widget.h"

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventFocus.h"
#include "ember/ui/FocusSearch.h"
#include "ember/ui/Layout.h"

namespace ember::ui {

Widget* Widget::_focusedWidget = nullptr;

Widget* Widget::getCurrentFocusedWidget()
{
    return _focusedWidget;
}

// Reached through onFocusChanged on both widgets, so it may run twice for one change; the second
// run sets the same values again. With no gainer, the shared pointer is cleared only while it
// still names `lost`, so a widget focused in the meantime keeps the focus.
void Widget::onFocusChange(Widget* lost, Widget* gained)
{
    if (lost)
        lost->_focused = false;
    if (gained) {
        gained->_focused = true;
        _focusedWidget = gained;
    } else if (_focusedWidget == lost) {
        _focusedWidget = nullptr;
    }
}

void Widget::dispatchFocusEvent(Widget* lose, Widget* get)
{
    // A `lose` without the focus is swapped for the real holder, which may be null. A widget that
    // asks for the focus it already has then stops at the equality test below.
    if (lose && !lose->isFocused())
        lose = _focusedWidget;
    if (get == lose)
        return;

    // The handlers may release either widget.
    if (get)
        get->retain();
    if (lose)
        lose->retain();
    // The gaining widget hears first, then the losing one, and the dispatcher's listeners last.
    // The references taken above keep both pointers valid through all three.
    if (get && get->onFocusChanged)
        get->onFocusChanged(lose, get);
    if (lose && lose->onFocusChanged)
        lose->onFocusChanged(lose, get);
    Director* director = Director::getInstance();
    if (EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr) {
        EventFocus event(lose, get);
        dispatcher->dispatchEvent(&event);
    }
    if (lose)
        lose->release();
    if (get)
        get->release();
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    return focus_search::step(current, [&]() -> Widget* {
        if (onNextFocusedWidget) {
            if (Widget* next = onNextFocusedWidget(direction)) {
                dispatchFocusEvent(this, next);
                return next;
            }
        }
        auto* currentLayout = dynamic_cast<Layout*>(current);
        // An unfocused widget asked about a plain widget ends the search here with that same
        // widget.
        if (!_focused && !currentLayout)
            return current;
        if (auto* parent = dynamic_cast<Layout*>(_parent))
            return parent->findNextFocusedWidget(direction, current);
        if (currentLayout)
            return currentLayout->findNextFocusedWidget(direction, current);
        return current;
    });
}

} // namespace ember::ui

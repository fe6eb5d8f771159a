#pragma once

#include "ember/base/Event.h"

namespace ember {

namespace ui {
class Widget;
}

// A change of the focused widget. Neither widget is retained.
class EventFocus : public Event
{
public:
    // Losing widget first, gaining widget second.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

} // namespace ember

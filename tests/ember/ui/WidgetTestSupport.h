// Helpers of the widget tests: a widget that logs its look hooks and its
// touch events, and a frame-less fixture.
#pragma once

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ember/ui/Widget.h"
#include "tests/ember/2d/RecordingNode.h"

namespace ember::test {

using Log = CallLog;

// A widget of a given size that writes "<name>:normal", ":pressed",
// ":disabled" for its look hooks and "<name>:began", ":moved", ":ended",
// ":cancelled", ":click" for its touch events.
class LoggingWidget : public ui::Widget
{
public:
    static LoggingWidget* create(const std::string& name, Log* log, const Size& size = Size(20.0f, 20.0f))
    {
        auto* widget = new (std::nothrow) LoggingWidget();
        widget->init();
        widget->setName(name);
        widget->_log = log;
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        widget->addTouchEventListener([widget](Ref*, TouchEventType type) {
            static const char* const names[] = {"began", "moved", "ended", "cancelled"};
            widget->record(names[static_cast<int>(type)]);
        });
        widget->addClickEventListener([widget](Ref*) { widget->record("click"); });
        widget->autorelease();
        return widget;
    }

    void record(const char* what)
    {
        if (_log) _log->push_back(getName() + ":" + what);
    }

protected:
    void onPressStateChangedToNormal() override { record("normal"); }
    void onPressStateChangedToPressed() override { record("pressed"); }
    void onPressStateChangedToDisabled() override { record("disabled"); }

private:
    LoggingWidget() = default;
    Log* _log = nullptr;
};

// Leaves neither pooled objects nor a director behind.
using WidgetTestBase = NodeTestBase;

} // namespace ember::test

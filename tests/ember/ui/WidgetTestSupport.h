// Helpers of the widget tests: a widget that logs its look hooks and its
// touch events, and a frame-less fixture that leaves nothing behind.
#pragma once

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ember/base/AutoreleasePool.h"
#include "ember/base/Director.h"
#include "ember/ui/Widget.h"

namespace ember::test {

using Log = std::vector<std::string>;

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

class WidgetTestBase : public ::testing::Test
{
protected:
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    Log log;
};

} // namespace ember::test

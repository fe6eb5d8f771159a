// Widgets driven by synthetic touches through the GL view: events and looks
// along a finger's path, what is not hit, clipping ancestors, touches
// offered to the parent, focus on release, and widgets that leave in the
// middle of their own touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/ui/EventListenerFocus.h"
#include "ember/ui/Layout.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

using test::LoggingWidget;
using ui::Layout;
using ui::Widget;

// A layout that logs the touches its children offer it.
class InterceptingLayout : public Layout
{
public:
    // The log is borrowed and must outlive the layout; interceptTouchEvent() writes to it without
    // a null check.
    static InterceptingLayout* create(test::Log* log)
    {
        auto* layout = new InterceptingLayout();
        layout->init();
        layout->_log = log;
        layout->autorelease();
        return layout;
    }
    // Writes the entry first, then runs the hook, then passes the offer on to the layout. The
    // entry is therefore in the log even when the hook removes the sender.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override
    {
        // Indexed by the numeric value of the event, so the order has to match the enumeration.
        static const char* const names[] = {"began", "moved", "ended", "cancelled"};
        _log->push_back("parent saw " + sender->getName() + ":" + names[static_cast<int>(event)]);
        if (onIntercept) onIntercept(event, sender);
        Layout::interceptTouchEvent(event, sender, touch);
    }
    // Lets a test act in the middle of an offer, before the child's own listener has heard of the
    // event. May be left empty.
    std::function<void(TouchEventType, Widget*)> onIntercept;

private:
    test::Log* _log = nullptr;
};

// Widgets and parents of a test write to the one log kept here, so a single comparison covers the
// order of entries across all of them.
class WidgetTouchTest : public test::TouchSceneTest
{
protected:
    // A touch-enabled 20 x 20 widget centred at `at`, in the scene.
    LoggingWidget* button(const std::string& name, const Vec2& at, Node* parent = nullptr)
    {
        // The position is in the space of the given parent, so below a shifted parent the widget
        // sits elsewhere in the scene. Enabling touch also turns swallowing on.
        LoggingWidget* widget = LoggingWidget::create(name, &log);
        widget->setTouchEnabled(true);
        widget->setPosition(at);
        (parent ? parent : scene)->addChild(widget);
        return widget;
    }

    test::Log log;
};

// A button centred at kOn covers 10..30 on both axes and one at kOff covers 40..60, so each point
// hits only its own button.
const Vec2 kOn(20.0f, 20.0f), kOff(50.0f, 50.0f);

TEST_F(WidgetTouchTest, EventsAndLooksFollowTheFinger)
{
    struct Path
    {
        const char* name;
        std::vector<Vec2> points;  // down at the first, moves, lift (or cancel) at the last
        bool cancel;
        test::Log expected;
    };
    // The look changes before the matching event is sent. Lifting outside gives "cancelled" and no
    // click; coming back inside before the lift gives "ended" and a click. A touch that starts
    // outside logs nothing, even when it moves onto the widget later.
    const Path paths[] = {
        {"tap", {kOn, kOn}, false, {"w:pressed", "w:began", "w:normal", "w:ended", "w:click"}},
        {"slide off and lift", {kOn, kOff, kOff}, false,
         {"w:pressed", "w:began", "w:normal", "w:moved", "w:cancelled"}},
        {"slide off and back", {kOn, kOff, kOn, kOn}, false,
         {"w:pressed", "w:began", "w:normal", "w:moved", "w:pressed", "w:moved", "w:normal", "w:ended",
          "w:click"}},
        {"cancelled", {kOn, kOn}, true, {"w:pressed", "w:began", "w:normal", "w:cancelled"}},
        {"missed", {kOff, kOn, kOn}, false, {}},
    };
    LoggingWidget* widget = button("w", kOn);
    for (const Path& path : paths) {
        log.clear();
        test::Finger f = finger();
        f.down(path.points.front());
        // Only the points between the first and the last are moves; a path of two points has none.
        for (size_t i = 1; i + 1 < path.points.size(); ++i) f.move(path.points[i]);
        if (path.cancel) f.cancel(path.points.back());
        else f.up(path.points.back());
        EXPECT_EQ(log, path.expected) << path.name;
        EXPECT_FALSE(widget->isHighlighted()) << path.name;
    }
    // Depends on "missed" being the last row, since every path before it began at kOn.
    EXPECT_EQ(widget->getTouchBeganPosition(), kOff) << "the missed touch still recorded where it began";
}

TEST_F(WidgetTouchTest, HiddenOrDisabledWidgetsAndTheirDescendantsClaimNothing)
{
    struct Case
    {
        const char* name;
        // Puts the obstacle in place when `on` is true and takes it away when false, so that one
        // row does not leak into the next.
        void (*set)(Widget* holder, Node* hider, Widget* self, bool on);
    };
    const Case cases[] = {
        {"disabled itself", [](Widget*, Node*, Widget* self, bool on) { self->setEnabled(!on); }},
        {"hidden itself", [](Widget*, Node*, Widget* self, bool on) { self->setVisible(!on); }},
        {"disabled widget ancestor", [](Widget* holder, Node*, Widget*, bool on) { holder->setEnabled(!on); }},
        {"hidden node ancestor", [](Widget*, Node* hider, Widget*, bool on) { hider->setVisible(!on); }},
    };
    // scene <- holder (a widget) <- hider (a plain node) <- the button
    Widget* holder = Widget::create();
    scene->addChild(holder);
    holder->setPosition(Vec2::ZERO);
    Node* hider = Node::create();
    holder->addChild(hider);
    LoggingWidget* widget = button("w", kOn, hider);
    int below = 0;
    auto* listener = EventListenerTouchAllAtOnce::create();
    // Counts the touches that get past the button: one that is claimed and swallowed never arrives
    // here.
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++below; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    for (const Case& c : cases) {
        // Done before the log is cleared, so looks that change because of the obstacle itself are
        // not taken for results of the tap.
        c.set(holder, hider, widget, true);
        log.clear();
        below = 0;
        finger().tap(kOn);
        // A refresh of the look is tolerated, but a began, ended or click entry fails the check.
        EXPECT_TRUE(log.empty() || log == test::Log{"w:normal"} || log == test::Log{"w:disabled"}) << c.name;
        EXPECT_EQ(below, 1) << c.name << ": not claimed";
        c.set(holder, hider, widget, false);
    }
    // The counterpart with no obstacle left: the same tap is now claimed, which shows that the
    // rows above failed to claim it because of their obstacles.
    log.clear();
    below = 0;
    finger().tap(kOn);
    EXPECT_EQ(below, 0) << "claimed and swallowed";
    widget->setSwallowTouches(false);
    finger().tap(kOn);
    EXPECT_EQ(below, 1) << "claimed without swallowing";
}

TEST_F(WidgetTouchTest, EveryClippingLayoutAboveMustContainTheTouch)
{
    // outer clips to 0..40 x 0..40, inner (at 10, 10) to 10..60 x 10..60;
    // the button covers 20..60 x 20..60.
    Layout* outer = Layout::create();
    outer->setContentSize(Size(40.0f, 40.0f));
    outer->setClippingEnabled(true);
    scene->addChild(outer);
    Layout* inner = Layout::create();
    inner->setContentSize(Size(50.0f, 50.0f));
    inner->setPosition(Vec2(10.0f, 10.0f));
    inner->setClippingEnabled(true);
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    outer->addChild(inner);
    // The point 30, 30 inside the inner layout is 40, 40 in the scene. Growing to 40 x 40 around
    // that centre gives the 20..60 named above.
    LoggingWidget* widget = button("w", Vec2(30.0f, 30.0f), inner);
    widget->setContentSize(Size(40.0f, 40.0f));
    // Setting null silences the click entry, and the touch listener below takes the place of the
    // logging one.
    widget->addClickEventListener(nullptr);
    widget->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::BEGAN) log.push_back("hit");
    });

    // A hit needs the button and both clip areas, which leaves 20..40 on each axis. 45, 30 is on
    // the button and within the inner layout but outside the outer one; 39, 15 and 15, 25 are
    // within both layouts but miss the button.
    const struct
    {
        Vec2 at;
        bool hit;
    } points[] = {{{25, 25}, true}, {{39, 15}, false}, {{45, 30}, false}, {{15, 25}, false}, {{35, 35}, true}};
    for (const auto& p : points) {
        log.clear();
        finger().tap(p.at);
        // Searches instead of comparing the whole log, because the look hooks still write to it.
        const bool hit = std::find(log.begin(), log.end(), "hit") != log.end();
        EXPECT_EQ(hit, p.hit) << p.at.x << "," << p.at.y;
    }
    EXPECT_TRUE(widget->isAffectedByClipping());
}

TEST_F(WidgetTouchTest, TouchesAreOfferedToTheWidgetParentUnlessPropagationIsOff)
{
    InterceptingLayout* parent = InterceptingLayout::create(&log);
    parent->setContentSize(Size(64.0f, 64.0f));
    scene->addChild(parent);
    LoggingWidget* widget = button("w", kOn, parent);
    widget->addClickEventListener(nullptr);

    test::Finger f = finger();
    f.down(kOn);
    // A move to the same point is still reported as a move.
    f.move(kOn);
    f.up(kOn);
    // The parent is offered each event before the widget's own listener gets it. On the press the
    // look changes before the offer; on the lift it changes after.
    EXPECT_EQ(log, (test::Log{"w:pressed", "parent saw w:began", "w:began", "parent saw w:moved", "w:moved",
                              "parent saw w:ended", "w:normal", "w:ended"}));

    log.clear();
    widget->setPropagateTouchEvents(false);
    // The tap goes down and up without a move, so there is no "moved" entry, and with propagation
    // off the parent's entries are gone.
    finger().tap(kOn);
    EXPECT_EQ(log, (test::Log{"w:pressed", "w:began", "w:normal", "w:ended"}));
}

TEST_F(WidgetTouchTest, AWidgetRemovedDuringItsOwnTouchIsNotTouchedAgain)
{
    // Each removal drops the scene's reference, the last one once the pool
    // is empty: the widget lives on only through its own touch handling.
    struct Case
    {
        const char* name;
        Widget::TouchEventType removeOn;
        test::Log expected;
    };
    const Case cases[] = {
        // Leaving the stage puts the pressed look back to normal.
        {"on began", Widget::TouchEventType::BEGAN, {"w:pressed", "w:began", "w:normal"}},
        {"on ended", Widget::TouchEventType::ENDED, {"w:pressed", "w:began", "w:moved", "w:normal", "w:ended"}},
    };
    for (const Case& c : cases) {
        log.clear();
        LoggingWidget* widget = button("w", kOn);
        const Widget::TouchEventType removeOn = c.removeOn;
        // Takes the place of the logging listener, so it writes the entries itself. The removal
        // comes last, and the widget is not used after it.
        widget->addTouchEventListener([this, widget, removeOn](Ref*, Widget::TouchEventType type) {
            static const char* const names[] = {"began", "moved", "ended", "cancelled"};
            log.push_back(std::string("w:") + names[static_cast<int>(type)]);
            if (type == removeOn) widget->removeFromParent();
        });
        // Without this the pool would still hold a reference, and the removal would not drop the
        // last outside one.
        director->mainLoop();  // empties the pool
        test::Finger f = finger();
        f.down(kOn);
        f.move(kOn);
        f.up(kOn);
        // On "began" the normal look comes from leaving the stage. On "ended" the look was already
        // back to normal, so the removal adds no entry, and the click that would follow is not
        // sent.
        EXPECT_EQ(log, c.expected) << c.name << ": no click, nothing after the removal";
    }

    // The parent takes the child away while the child offers it the touch.
    log.clear();
    InterceptingLayout* parent = InterceptingLayout::create(&log);
    parent->setContentSize(Size(64.0f, 64.0f));
    scene->addChild(parent);
    LoggingWidget* child = button("c", kOn, parent);
    // Runs while the parent is being offered the press, before the child's listener is called;
    // that is why "c:began" is missing from the log.
    parent->onIntercept = [child](Widget::TouchEventType, Widget*) { child->removeFromParent(); };
    director->mainLoop();
    finger().tap(kOn);
    EXPECT_EQ(log, (test::Log{"c:pressed", "parent saw c:began", "c:normal"})) << "no began event";
}

TEST_F(WidgetTouchTest, AWidgetThatLeavesMidTouchDropsThatTouch)
{
    LoggingWidget* widget = button("w", kOn);
    test::Finger first = finger(1);
    first.down(kOn);
    // Keeps the widget alive while it is out of the scene, whatever the pool does, until the scene
    // holds it again.
    widget->retain();
    widget->removeFromParent();
    EXPECT_FALSE(widget->isHighlighted());
    scene->addChild(widget);
    widget->release();

    log.clear();
    test::Finger second = finger(2);
    // The returned widget accepts a new finger although the first one is still down.
    second.down(kOn);
    // If the widget still followed the old finger, this lift would add "ended" and "click" here.
    first.up(kOn);
    EXPECT_EQ(log, (test::Log{"w:pressed", "w:began"})) << "the old finger's lift is not the widget's";
    // The second touch runs its full course, undisturbed by the other finger's lift.
    second.up(kOn);
    EXPECT_EQ(log.back(), "w:click");
}

// Focus follows a completed tap. A second tap on the focused widget sends no event, and tapping a
// widget that cannot take the focus leaves it where it was.
TEST_F(WidgetTouchTest, ReleasingAFocusableWidgetFocusesItWithOneEvent)
{
    int events = 0;
    Widget* gained = nullptr;
    auto* listener = ui::EventListenerFocus::create([&](Widget*, Widget* got) {
        ++events;
        gained = got;
    });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    LoggingWidget* widget = button("w", kOn);
    LoggingWidget* unfocusable = button("u", kOff);
    unfocusable->setFocusEnabled(false);

    finger().tap(kOn);
    EXPECT_TRUE(widget->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), widget);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(gained, widget);
    finger().tap(kOn);
    EXPECT_EQ(events, 1) << "already focused";
    finger().tap(kOff);
    EXPECT_EQ(events, 1) << "focus disabled";
    EXPECT_TRUE(widget->isFocused());
}

} // namespace
} // namespace ember

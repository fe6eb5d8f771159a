// The widget base without drawing: looks, sizes and positions that follow
// the parent, layout parameters, flipping, cloning and the focused widget.
#include <gtest/gtest.h>

#include <cmath>

#include "ember/2d/Node.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/ui/EventListenerFocus.h"
#include "ember/ui/Layout.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

using test::LoggingWidget;
using ui::Widget;

// Tests of the widget base that need no scene. The helper enters a parent by hand, so a test that
// takes one from it has to pair it with onExit() at its end.
class WidgetTest : public test::WidgetTestBase
{
protected:
    // A running parent of the given size.
    Node* runningParent(const Size& size)
    {
        Node* parent = Node::create();
        parent->setContentSize(size);
        // Entering by hand makes the node running without a scene or a director loop.
        parent->onEnter();
        return parent;
    }
};

// Pins the defaults that later tests lean on: ignoring the size is on, so tests that set a size
// switch it off first, and the anchor is the centre, so positions name the middle of a widget.
TEST_F(WidgetTest, StartsAsACentredEnabledBrightWidgetOfNoSize)
{
    Widget* widget = Widget::create();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getDescription(), "Widget");
    EXPECT_TRUE(widget->isEnabled());
    EXPECT_TRUE(widget->isBright());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_FALSE(widget->isTouchEnabled());
    EXPECT_FALSE(widget->isSwallowTouches());
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(widget->isPropagateTouchEvents());
    EXPECT_TRUE(widget->isFocusEnabled());
    EXPECT_EQ(widget->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);

    // Swallowing starts off and comes on together with touch. It remains a switch of its own, so
    // it can be turned off while touch stays enabled.
    widget->setTouchEnabled(true);
    EXPECT_TRUE(widget->isSwallowTouches());
    widget->setSwallowTouches(false);
    EXPECT_FALSE(widget->isSwallowTouches());
    widget->setTouchEnabled(false);
    EXPECT_FALSE(widget->isSwallowTouches());
}

// Runs a chain of state changes on one widget and compares the look hooks that each of them fires.
TEST_F(WidgetTest, LookHooksFollowEnabledBrightAndHighlight)
{
    struct Step
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything; the
        // widget reaches them as the argument.
        void (*apply)(Widget*);
        test::Log expected;
    };
    // The rows are steps of one story, not separate cases: each expected log depends on the state
    // left by the rows above. "press again" logs nothing because the widget is already
    // highlighted. "press while dark" comes after "disable", so highlighting fires the disabled
    // hook instead of the pressed one, and "enable" then gives normal although the highlight is
    // still set.
    const Step steps[] = {
        {"press", [](Widget* w) { w->setHighlighted(true); }, {"w:pressed"}},
        {"press again", [](Widget* w) { w->setHighlighted(true); }, {}},
        {"release", [](Widget* w) { w->setHighlighted(false); }, {"w:normal"}},
        {"disable", [](Widget* w) { w->setEnabled(false); }, {"w:disabled"}},
        {"press while dark", [](Widget* w) { w->setHighlighted(true); }, {"w:disabled"}},
        {"enable", [](Widget* w) { w->setEnabled(true); }, {"w:normal"}},
        {"dim", [](Widget* w) { w->setBright(false); }, {"w:disabled"}},
        {"brighten", [](Widget* w) { w->setBright(true); }, {"w:normal"}},
    };
    LoggingWidget* widget = LoggingWidget::create("w", &log);
    for (const Step& step : steps) {
        // Clearing before each step keeps only the hooks of that step, and for the first step
        // drops whatever creation logged.
        log.clear();
        step.apply(widget);
        EXPECT_EQ(log, step.expected) << step.what;
    }
    // The highlight set by "press while dark" was never taken back, so it is still on here while
    // the style is normal: the two are separate states.
    EXPECT_TRUE(widget->isHighlighted());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL) << "a widget made bright shows normal";
}

// A widget whose renderer has a natural size of its own, counting the size
// changes it hears of.
class RendererWidget : public Widget
{
public:
    static RendererWidget* create()
    {
        auto* widget = new RendererWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // The size the widget shows while it ignores its content size. It differs from the sizes the
    // tests set, so a check can tell which of the two is in force.
    Size getVirtualRendererSize() const override { return Size(12.0f, 8.0f); }
    int sizeChanges = 0;

protected:
    void onSizeChanged() override
    {
        // Counts each call, then hands on to the base so that the widget otherwise reacts to a new
        // size as usual.
        ++sizeChanges;
        Widget::onSizeChanged();
    }
};

TEST_F(WidgetTest, ContentSizeRecordsTheCustomSizeAndItsShareOfTheParent)
{
    Node* parent = runningParent(Size(200.0f, 100.0f));
    RendererWidget* widget = RendererWidget::create();
    EXPECT_EQ(widget->getContentSize(), Size(12.0f, 8.0f)) << "ignoring the size by default";
    // Must be off before the size is set, or the content size would stay at the renderer's 12 x 8.
    widget->ignoreContentAdaptWithSize(false);
    parent->addChild(widget);

    // With the 200 x 100 parent already in place the share can be worked out: 50 / 200 = 0.25 and
    // 25 / 100 = 0.25.
    widget->setContentSize(Size(50.0f, 25.0f));
    EXPECT_EQ(widget->getCustomSize(), Size(50.0f, 25.0f));
    EXPECT_EQ(widget->getSizePercent(), Vec2(0.25f, 0.25f));

    // Ignoring the size: the renderer's size shows, the custom size is kept.
    widget->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(widget->getContentSize(), Size(12.0f, 8.0f));
    // A size set while ignoring goes into the custom size only; what the widget shows stays 12 x
    // 8.
    widget->setContentSize(Size(80.0f, 10.0f));
    EXPECT_EQ(widget->getCustomSize(), Size(80.0f, 10.0f));
    EXPECT_EQ(widget->getContentSize(), Size(12.0f, 8.0f));

    // What returns is the 80 x 10 stored while ignoring, not the 50 x 25 that was showing before.
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(widget->getContentSize(), Size(80.0f, 10.0f)) << "the custom size comes back";
    parent->onExit();
}

TEST_F(WidgetTest, AnUnchangedSizeIsNoChange)
{
    RendererWidget* widget = RendererWidget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(0.5f, 0.5f));
    // Taken after the set-up, so that size changes made by creation and the first size do not
    // count.
    const int before = widget->sizeChanges;
    // The next float above 0.5 is 2^-24 away, half of FLT_EPSILON (2^-23). The small base value
    // matters: near 60 neighbouring floats are 2^-18 apart, so even the smallest step would exceed
    // the tolerance.
    widget->setContentSize(Size(std::nextafter(0.5f, 1.0f), 0.5f));
    EXPECT_EQ(widget->sizeChanges, before) << "within FLT_EPSILON";
    widget->setContentSize(Size(60.0f, 40.0f));
    EXPECT_EQ(widget->sizeChanges, before + 1);

    // A real change of a parent re-sizes its percent children.
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setSizeType(Widget::SizeType::PERCENT);
    // Half of the parent on both axes: 60 x 40 gives 30 x 20 once the parent is entered, and 100 x
    // 50 gives 50 x 25 after the later resize.
    child->setSizePercent(Vec2(0.5f, 0.5f));
    widget->addChild(child);
    widget->onEnter();
    EXPECT_EQ(child->getContentSize(), Size(30.0f, 20.0f));
    widget->setContentSize(Size(100.0f, 50.0f));
    EXPECT_EQ(child->getContentSize(), Size(50.0f, 25.0f));
    widget->onExit();
}

// Checks both directions: percent values produce sizes and positions, and absolute values produce
// the matching percents.
TEST_F(WidgetTest, PercentSizesAndPositionsFollowTheParent)
{
    struct Case
    {
        const char* name;
        Size parent;
        Widget::SizeType sizeType;
        Widget::PositionType positionType;
        Vec2 sizePercent, positionPercent;
        Size customSize;
        Vec2 position;
        Size expectedSize;
        // The expected percents come position first, while the inputs above come size first. Both
        // are Vec2, so swapped values in a row would still compile.
        Vec2 expectedPosition, expectedPositionPercent, expectedSizePercent;
    };
    using ST = Widget::SizeType;
    using PT = Widget::PositionType;
    // In the first row 200 x 100 gives the size 200 * 0.5 = 100 by 100 * 0.2 = 20 and the position
    // 50, 50. In the second the shares are derived: 100 / 200 and 25 / 100 for the position, 40 /
    // 200 and 10 / 100 for the size. With a parent of no width the size share is zero on that axis
    // only, leaving 10 / 100 = 0.1 for the height, but the position share is zero on both axes.
    const Case cases[] = {
        {"all percent", {200, 100}, ST::PERCENT, PT::PERCENT, {0.5f, 0.2f}, {0.25f, 0.5f}, {}, {},
         {100, 20}, {50, 50}, {0.25f, 0.5f}, {0.5f, 0.2f}},
        {"absolute records percent", {200, 100}, ST::ABSOLUTE, PT::ABSOLUTE, {}, {}, {40, 10}, {100, 25},
         {40, 10}, {100, 25}, {0.5f, 0.25f}, {0.2f, 0.1f}},
        {"zero-width parent", {0, 100}, ST::ABSOLUTE, PT::ABSOLUTE, {}, {}, {40, 10}, {30, 25},
         {40, 10}, {30, 25}, {0, 0}, {0, 0.1f}},
    };
    for (const Case& c : cases) {
        Widget* parent = Widget::create();
        parent->ignoreContentAdaptWithSize(false);
        parent->setContentSize(c.parent);
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(c.customSize);
        widget->setPosition(c.position);
        widget->setSizeType(c.sizeType);
        widget->setPositionType(c.positionType);
        // In the absolute rows these calls pass zeros, so the shares expected there must come from
        // joining or entering the parent, not from the values set here.
        widget->setSizePercent(c.sizePercent);
        widget->setPositionPercent(c.positionPercent);
        parent->addChild(widget);
        // Sizes and positions are compared only after the parent is running with the widget inside
        // it.
        parent->onEnter();
        EXPECT_EQ(widget->getContentSize(), c.expectedSize) << c.name;
        EXPECT_EQ(widget->getPosition(), c.expectedPosition) << c.name;
        EXPECT_EQ(widget->getPositionPercent(), c.expectedPositionPercent) << c.name;
        EXPECT_EQ(widget->getSizePercent(), c.expectedSizePercent) << c.name;
        parent->onExit();
    }
}

// The edges are worked out from position, anchor and size. The uneven anchor tells left from
// right: left is 100 - 0.25 * 40 = 90 and right is 90 + 40 = 130; bottom is 50 - 0.5 * 20 = 40 and
// top is 40 + 20 = 60.
TEST_F(WidgetTest, BoundariesAreEdgesInTheParent)
{
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(40.0f, 20.0f));
    widget->setAnchorPoint(Vec2(0.25f, 0.5f));
    widget->setPosition(Vec2(100.0f, 50.0f));
    EXPECT_FLOAT_EQ(widget->getLeftBoundary(), 90.0f);
    EXPECT_FLOAT_EQ(widget->getRightBoundary(), 130.0f);
    EXPECT_FLOAT_EQ(widget->getBottomBoundary(), 40.0f);
    EXPECT_FLOAT_EQ(widget->getTopBoundary(), 60.0f);
}

TEST_F(WidgetTest, AFlippedWidgetReportsPositiveScalesWhileTheNodeHoldsNegativeOnes)
{
    Widget* widget = Widget::create();
    widget->setScale(2.0f);
    widget->setFlippedX(true);
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2.0f);
    // The qualified call goes past the widget's own getter to the value the node holds, where the
    // flip is kept as a negative sign.
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(widget->getScale(), 2.0f);
    // Scales are set without the sign: 3 on a flipped widget becomes -3 in the node, and the flip
    // survives.
    widget->setScaleX(3.0f);
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), -3.0f);
    // The vertical scale is still the 2 set for both axes at the start, so the flip makes it -2.
    widget->setFlippedY(true);
    EXPECT_FLOAT_EQ(widget->Node::getScaleY(), -2.0f);
    // Taking the flip back restores the sign and keeps the 3 that was set while flipped.
    widget->setFlippedX(false);
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(widget->getScaleY(), 2.0f);
}

TEST_F(WidgetTest, OneLayoutParameterPerKindAndTheLastSetIsInForce)
{
    Widget* widget = Widget::create();
    auto* linear = ui::LinearLayoutParameter::create();
    auto* relative = ui::RelativeLayoutParameter::create();
    // Null is accepted and leaves the widget without a parameter.
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    widget->setLayoutParameter(linear);
    // A second kind does not push out the first: the linear one can still be asked for by its
    // type, while the call without a type gives the last one set.
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    EXPECT_EQ(widget->getLayoutParameter(ui::LayoutParameter::Type::LINEAR), linear);
    auto* another = ui::LinearLayoutParameter::create();
    // The same kind again replaces the earlier linear parameter and also takes over from the
    // relative one as the one in force.
    widget->setLayoutParameter(another);
    EXPECT_EQ(widget->getLayoutParameter(), another);
    EXPECT_EQ(linear->getReferenceCount(), 1u) << "the replaced one was released (the pool holds it)";
}

TEST_F(WidgetTest, LayoutParametersCloneTheirOwnKindOnly)
{
    auto* relative = ui::RelativeLayoutParameter::create();
    relative->setAlign(ui::RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("other");
    relative->setMargin(ui::Margin(1, 2, 3, 4));
    // Set on the source so that the check on the copy proves the flag is left out of the clone,
    // rather than merely equal on both sides.
    relative->setPut(true);
    auto* copy = static_cast<ui::RelativeLayoutParameter*>(relative->clone());
    EXPECT_EQ(copy->getLayoutType(), ui::LayoutParameter::Type::RELATIVE);
    EXPECT_EQ(copy->getAlign(), relative->getAlign());
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "other");
    EXPECT_EQ(copy->getMargin(), ui::Margin(1, 2, 3, 4));
    EXPECT_FALSE(copy->isPut()) << "a clone is not placed";

    auto* linear = ui::LinearLayoutParameter::create();
    linear->setGravity(ui::LinearLayoutParameter::LinearGravity::RIGHT);
    linear->setMargin(ui::Margin(5, 6, 7, 8));
    auto* target = ui::RelativeLayoutParameter::create();
    // Copying across kinds: the margin is common to both, while the gravity has no counterpart in
    // a relative parameter, so its align stays NONE.
    target->copyProperties(linear);
    EXPECT_EQ(target->getMargin(), ui::Margin(5, 6, 7, 8));
    EXPECT_EQ(target->getAlign(), ui::RelativeLayoutParameter::RelativeAlign::NONE) << "only the margin";
}

TEST_F(WidgetTest, ACloneCopiesPropertiesParametersAndWidgetChildren)
{
    Widget* model = Widget::create();
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(30.0f, 20.0f));
    model->setPosition(Vec2(5.0f, 6.0f));
    model->setTag(7);
    model->setName("model");
    model->setActionTag(9);
    model->setTouchEnabled(true);
    model->setFlippedX(true);
    model->setScaleX(2.0f);
    model->setOpacity(100);
    // Focus and propagation are on by default, so they are switched off here; a copy that missed
    // them would show.
    model->setFocusEnabled(false);
    model->setPropagateTouchEvents(false);
    int clicks = 0;
    model->addClickEventListener([&](Ref*) { ++clicks; });
    auto* parameter = ui::LinearLayoutParameter::create();
    parameter->setGravity(ui::LinearLayoutParameter::LinearGravity::BOTTOM);
    model->setLayoutParameter(parameter);
    // One widget child and one plain node, so a count of one in the copy shows that the plain node
    // was passed over.
    model->addChild(Widget::create());
    model->addChild(Node::create());

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(30.0f, 20.0f));
    EXPECT_EQ(copy->getCustomSize(), Size(30.0f, 20.0f));
    EXPECT_EQ(copy->getPosition(), Vec2(5.0f, 6.0f));
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getActionTag(), 9);
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2.0f);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_FALSE(copy->isFocusEnabled());
    EXPECT_FALSE(copy->isPropagateTouchEvents());
    // The cast checks the kind, and the comparison below it that the copy has a parameter of its
    // own instead of sharing the model's.
    auto* copiedParameter = dynamic_cast<ui::LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copiedParameter, nullptr);
    EXPECT_NE(copiedParameter, parameter);
    EXPECT_EQ(copiedParameter->getGravity(), ui::LinearLayoutParameter::LinearGravity::BOTTOM);
    EXPECT_EQ(copy->getChildrenCount(), 1u) << "only widget children are cloned";
}

TEST_F(WidgetTest, FocusMovesWithOneEventAndAGoneWidgetLeavesNoFocus)
{
    int events = 0;
    auto* listener = ui::EventListenerFocus::create([&](Widget*, Widget*) { ++events; });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // Focus changes are announced through the dispatcher, which must be enabled to deliver them;
    // this test runs no scene.
    Director::getInstance()->getEventDispatcher()->setEnabled(true);

    Widget* first = Widget::create();
    Widget* second = Widget::create();
    first->requestFocus();
    EXPECT_TRUE(first->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), first);
    EXPECT_EQ(events, 1);
    // The first argument loses the focus and the second gains it. Both change hands with a single
    // event, not one each.
    first->dispatchFocusEvent(first, second);
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(second->isFocused());
    EXPECT_EQ(events, 2);
    second->requestFocus();
    EXPECT_EQ(events, 2) << "the focused widget asking again changes nothing";
    // An unfocused widget named as the loser stands for the focused one.
    first->dispatchFocusEvent(first, first);
    // The widget that really had the focus, second, lost it although the call did not name it.
    EXPECT_TRUE(first->isFocused());
    EXPECT_FALSE(second->isFocused());

    // The extra reference carries the widget over the emptying of the pool, so the release below
    // is the last one and destroys it while it is focused.
    first->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    first->release();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr) << "destroying the focused widget clears the focus";
}

} // namespace
} // namespace ember

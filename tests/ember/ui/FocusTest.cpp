// Directional focus through layouts: along and across their axes, wrapping,
// skipping what cannot take the focus, entering child layouts at the
// nearest or farthest child, and searches that would never end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/2d/EventDispatcher.h"
#include "ember/ui/EventListenerFocus.h"
#include "ember/ui/Layout.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

using ui::Layout;
using ui::Widget;
using Dir = Widget::FocusDirection;

class FocusTest : public test::WidgetTestBase
{
protected:
    void SetUp() override
    {
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        auto* listener = ui::EventListenerFocus::create([this](Widget* lost, Widget* gained) {
            events.push_back((lost ? lost->getName() : "-") + ">" + (gained ? gained->getName() : "-"));
        });
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    // A 2 x 2 widget with its origin at `at` (centre at + (1, 1)).
    static Widget* widget(const std::string& name, const Vec2& at = Vec2::ZERO)
    {
        Widget* made = Widget::create();
        made->ignoreContentAdaptWithSize(false);
        made->setContentSize(Size(2, 2));
        made->setAnchorPoint(Vec2::ZERO);
        made->setPosition(at);
        made->setName(name);
        return made;
    }

    static Layout* layout(const std::string& name, Layout::Type type, std::vector<Node*> children)
    {
        Layout* made = Layout::create();
        made->setName(name);
        made->setLayoutType(type);
        for (Node* child : children) made->addChild(child);
        return made;
    }

    // Moves the focus from the focused widget; answers the newly focused name.
    std::string move(Dir direction)
    {
        Widget* from = Widget::getCurrentFocusedWidget();
        Widget* to = from->findNextFocusedWidget(direction, from);
        return to ? to->getName() : "-";
    }

    std::vector<std::string> events;
};

TEST_F(FocusTest, FocusMovesAlongTheAxisAndWrapsOnlyWhenALayoutLoops)
{
    struct Case
    {
        const char* name;
        Layout::Type type;
        bool loop;
        const char* start;
        Dir direction;
        const char* expected;
    };
    const Case cases[] = {
        {"right to the next", Layout::Type::HORIZONTAL, false, "b", Dir::RIGHT, "c"},
        {"left to the previous", Layout::Type::HORIZONTAL, false, "b", Dir::LEFT, "a"},
        {"past the end stays", Layout::Type::HORIZONTAL, false, "c", Dir::RIGHT, "c"},
        {"past the end wraps", Layout::Type::HORIZONTAL, true, "c", Dir::RIGHT, "a"},
        {"before the start wraps", Layout::Type::HORIZONTAL, true, "a", Dir::LEFT, "c"},
        {"across a row stays", Layout::Type::HORIZONTAL, true, "b", Dir::UP, "b"},
        {"down a column", Layout::Type::VERTICAL, false, "a", Dir::DOWN, "b"},
        {"up a column wraps", Layout::Type::VERTICAL, true, "a", Dir::UP, "c"},
        {"across a column stays", Layout::Type::VERTICAL, false, "a", Dir::RIGHT, "a"},
        {"absolute keeps it", Layout::Type::ABSOLUTE, true, "a", Dir::RIGHT, "a"},
    };
    for (const Case& c : cases) {
        Layout* row = layout("row", c.type, {widget("a"), widget("b"), widget("c")});
        row->setLoopFocus(c.loop);
        static_cast<Widget*>(row->getChildByName(c.start))->requestFocus();
        EXPECT_EQ(move(c.direction), c.expected) << c.name;
        EXPECT_EQ(Widget::getCurrentFocusedWidget()->getName(), c.expected) << c.name;
    }
}

TEST_F(FocusTest, EachMoveIsOneFocusEvent)
{
    Layout* row = layout("row", Layout::Type::HORIZONTAL, {widget("a"), widget("b")});
    static_cast<Widget*>(row->getChildByName("a"))->requestFocus();
    events.clear();
    EXPECT_EQ(move(Dir::RIGHT), "b");
    EXPECT_EQ(move(Dir::RIGHT), "b");
    EXPECT_EQ(events, (std::vector<std::string>{"a>b"}));
    EXPECT_FALSE(static_cast<Widget*>(row->getChildByName("a"))->isFocused());
}

TEST_F(FocusTest, ChildrenThatCannotTakeTheFocusAreSteppedOver)
{
    Widget* disabled = widget("d");
    disabled->setFocusEnabled(false);
    Layout* row = layout("row", Layout::Type::HORIZONTAL, {widget("a"), disabled, Node::create(), widget("c")});
    static_cast<Widget*>(row->getChildByName("a"))->requestFocus();
    EXPECT_EQ(move(Dir::RIGHT), "c");
    EXPECT_EQ(move(Dir::LEFT), "a");

    // Nothing before the focused widget can take the focus, and plain nodes
    // lie between: the search ends where it began.
    Widget* first = widget("x");
    first->setFocusEnabled(false);
    Widget* second = widget("y");
    second->setFocusEnabled(false);
    Layout* other = layout("other", Layout::Type::HORIZONTAL, {first, Node::create(), second, widget("z")});
    static_cast<Widget*>(other->getChildByName("z"))->requestFocus();
    EXPECT_EQ(move(Dir::LEFT), "z");
    other->setLoopFocus(true);
    EXPECT_EQ(move(Dir::LEFT), "z") << "going round finds only the focused widget";
}

TEST_F(FocusTest, EnteringALayoutPicksTheNearestChildOrAfterWrappingTheFarthest)
{
    // a on the left at the height of z; the column to its right holds x
    // (top), y and z (bottom).
    Layout* column = layout("column", Layout::Type::VERTICAL,
                            {widget("x", Vec2(100, 80)), widget("y", Vec2(100, 40)), widget("z", Vec2(100, 0))});
    Layout* row = layout("row", Layout::Type::HORIZONTAL, {widget("a", Vec2(0, 0)), column});
    row->setLoopFocus(true);
    Widget* a = static_cast<Widget*>(row->getChildByName("a"));

    a->requestFocus();
    EXPECT_EQ(move(Dir::RIGHT), "z") << "from the left, the nearest";
    a->requestFocus();
    EXPECT_EQ(move(Dir::LEFT), "x") << "wrapped round from the other side, the farthest";
}

TEST_F(FocusTest, DistancesToChildLayoutsCountInWholePoints)
{
    // Entering `holder` from a: w1 is 10.7 points away inside the first
    // child layout, w2 10.2 inside the second; both count as 10, so the
    // earlier layout wins.
    Layout* holder = layout("holder", Layout::Type::ABSOLUTE,
                            {layout("first", Layout::Type::ABSOLUTE, {widget("w1", Vec2(10.7f, 0))}),
                             layout("second", Layout::Type::ABSOLUTE, {widget("w2", Vec2(0, 10.2f))})});
    Layout* row = layout("row", Layout::Type::HORIZONTAL, {widget("a"), holder});
    static_cast<Widget*>(row->getChildByName("a"))->requestFocus();
    EXPECT_EQ(move(Dir::RIGHT), "w1");
}

TEST_F(FocusTest, ALayoutWithNothingFocusableKeepsTheFocusAndCircularHandOversEnd)
{
    // Focus passed into a lone layout with no focusable child stays on it.
    Layout* lone = layout("lone", Layout::Type::HORIZONTAL, {});
    lone->requestFocus();
    EXPECT_EQ(move(Dir::RIGHT), "lone");

    // `inner` hands the focus back up to `middle`, which hands it down to
    // `inner` again, for ever: the search gives up where it began.
    Layout* middle = layout("middle", Layout::Type::HORIZONTAL, {layout("inner", Layout::Type::HORIZONTAL, {})});
    Layout* row = layout("row", Layout::Type::HORIZONTAL, {widget("a"), middle});
    static_cast<Widget*>(row->getChildByName("a"))->requestFocus();
    events.clear();
    EXPECT_EQ(move(Dir::RIGHT), "a");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Widget::getCurrentFocusedWidget()->getName(), "a");
    EXPECT_EQ(move(Dir::LEFT), "a") << "the next search runs normally";
}

TEST_F(FocusTest, AWidgetMayNameItsOwnNextWidget)
{
    Layout* row = layout("row", Layout::Type::HORIZONTAL, {widget("a"), widget("b"), widget("c")});
    auto* a = static_cast<Widget*>(row->getChildByName("a"));
    auto* c = static_cast<Widget*>(row->getChildByName("c"));
    a->onNextFocusedWidget = [c](Dir direction) { return direction == Dir::RIGHT ? c : nullptr; };
    a->requestFocus();
    EXPECT_EQ(move(Dir::RIGHT), "c");
    a->requestFocus();
    EXPECT_EQ(move(Dir::DOWN), "a") << "no answer: the usual search";
}

} // namespace
} // namespace ember

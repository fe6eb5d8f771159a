// The scroll view without fingers: its inner container's size and place,
// the out-of-boundary measure and the bounce events on all three channels,
// the bars it owns, the bars' length, place and fade, the jump-to and
// scroll-to operations on a driven clock, cloning and the object factory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ember/ui/ListView.h"
#include "ember/ui/ObjectFactory.h"
#include "ember/ui/PageView.h"
#include "ember/ui/ScrollView.h"
#include "ember/ui/ScrollViewBar.h"
#include "tests/ember/ui/ScrollTestSupport.h"

namespace ember {
namespace {

using ui::ScrollView;
using ui::ScrollViewBar;
using Direction = ScrollView::Direction;

// In this fixture `view` is a method that makes scroll views. It hides the inherited member of
// that name, through which the drawing tests reach the GL view.
class ScrollViewTest : public test::ScrollSceneTest
{
protected:
    // A view of `size` in the scene at the origin, with a container of
    // `inner`.
    ScrollView* view(const Size& size, const Size& inner, Direction direction = Direction::VERTICAL)
    {
        ScrollView* v = ScrollView::create();
        // The view's size is set before the container's because the container is held to at least
        // the view's size. The view joins the scene last, so that the frames the tests run reach
        // it.
        v->setDirection(direction);
        v->setContentSize(size);
        v->setInnerContainerSize(inner);
        scene->addChild(v);
        return v;
    }
};

TEST_F(ScrollViewTest, TheContainerIsNeverSmallerThanTheViewAndHangsFromItsTopLeft)
{
    struct Case
    {
        Size inner;
        Size expectedSize;
        Vec2 expectedPosition;
    };
    // The position is the container's bottom-left corner with y pointing up, so hanging from the
    // top means y = view height - container height: 300 - 600 = -300 in the first case and 300 -
    // 300 = 0 in the others.
    const Case cases[] = {
        {{100, 600}, {100, 600}, {0, -300}}, // twice the height: the top at the view's top
        {{50, 100}, {100, 300}, {0, 0}}, // smaller: the view's size
        {{400, 300}, {400, 300}, {0, 0}}, // wider: the left edge stays at the left
    };
    for (const Case& c : cases) {
        // With both axes open, the width and the height are each tested against the view.
        ScrollView* v = view(Size(100, 300), c.inner, Direction::BOTH);
        EXPECT_EQ(v->getInnerContainerSize(), c.expectedSize);
        EXPECT_EQ(v->getInnerContainerPosition(), c.expectedPosition);
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainer)
{
    ScrollView* v = view(Size(100, 100), Size(100, 200));
    Node* child = Node::create();
    child->setName("row");
    v->addChild(child, 0, 7);
    // The view hands its children on to the container, so a child's parent is not the view it was
    // added to. The count and the lookups by tag and name are answered from the container too, and
    // the view's own scroll bar is not counted.
    EXPECT_EQ(child->getParent(), v->getInnerContainer());
    EXPECT_EQ(v->getChildrenCount(), 1u);
    EXPECT_EQ(v->getChildByTag(7), child);
    EXPECT_EQ(v->getChildByName("row"), child);
    v->removeAllChildren();
    EXPECT_EQ(v->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(ScrollViewTest, ContainerMovesReportBouncesOnThreeChannelsInOrder)
{
    struct Case
    {
        const char* name;
        Vec2 position;
        std::vector<std::string> expected;
    };
    // View 100 x 100, container 200 x 200 resting at (0, -100).
    const Case cases[] = {
        {"right edge inside", {-150, -100}, {"legacy:8", "typed:8", "generic:8", "typed:9", "generic:9"}},
        {"left edge inside", {30, -100}, {"legacy:7", "typed:7", "generic:7", "typed:9", "generic:9"}},
        {"top edge inside", {0, -150}, {"legacy:5", "typed:5", "generic:5", "typed:9", "generic:9"}},
        {"bottom edge inside", {0, 20}, {"legacy:6", "typed:6", "generic:6", "typed:9", "generic:9"}},
        {"inside the edges", {-50, -50}, {"typed:9", "generic:9"}},
        {"where it is", {0, -100}, {}},
    };
    for (const Case& c : cases) {
        ScrollView* v = view(Size(100, 100), Size(200, 200), Direction::BOTH);
        v->setBounceEnabled(true);
        test::EventLog events;
        // The log is attached after view() has sized and placed the container, so those first
        // moves stay out of the entries.
        events.attach(v);
        v->setInnerContainerPosition(c.position);
        EXPECT_EQ(events.entries, c.expected) << c.name;
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, TheBarsFollowTheDirectionAndTheSwitch)
{
    ScrollView* v = view(Size(100, 100), Size(100, 200), Direction::HORIZONTAL);
    EXPECT_EQ(v->getVerticalScrollBar(), nullptr);
    EXPECT_NE(v->getHorizontalScrollBar(), nullptr);
    // A change of direction creates the bar that was missing, and switching the bars off removes
    // both. Bar pointers fetched earlier should therefore be fetched again after either call.
    v->setDirection(Direction::BOTH);
    EXPECT_NE(v->getVerticalScrollBar(), nullptr);
    EXPECT_NE(v->getHorizontalScrollBar(), nullptr);
    v->setScrollBarWidth(8.0f);
    EXPECT_FLOAT_EQ(v->getScrollBarWidth(), 8.0f);
    v->setScrollBarEnabled(false);
    EXPECT_EQ(v->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(v->getHorizontalScrollBar(), nullptr);
    // With no bar left to ask, the width reads as 0 and not as the 8 set before.
    EXPECT_EQ(v->getScrollBarWidth(), 0.0f);
    EXPECT_EQ(ScrollViewBar::create(v, Direction::BOTH), nullptr) << "a bar has one axis";
}

TEST_F(ScrollViewTest, TheBarShowsTheVisibleShareAndWhereTheViewIs)
{
    struct Case
    {
        const char* name;
        float containerY;
        float length;
        float position;
    };
    // View 300 high, container 600, margins 20: 260 x 300 / 600 = 130.
    const Case cases[] = {
        {"top", -300, 130, 150},
        {"bottom", 0, 130, 20},
        {"middle", -150, 130, 85},
        // 10 points beyond the top: as if the content were 200 longer.
        {"pulled past the top", -310, 260.0f * 300 / 800, 20 + (300 - 97.5f - 40)},
    };
    ScrollView* v = view(Size(100, 300), Size(100, 600));
    v->setBounceEnabled(true);
    ScrollViewBar* bar = v->getVerticalScrollBar();
    for (const Case& c : cases) {
        v->setInnerContainerPosition(Vec2(0, c.containerY));
        // The overshoot is passed in explicitly: zero while the container covers the view, and 10
        // points in the last case, where the top edge stands at -310 + 600 = 290.
        bar->onScrolled(v->getHowMuchOutOfBoundary());
        EXPECT_FLOAT_EQ(bar->getLength(), c.length) << c.name;
        EXPECT_FLOAT_EQ(bar->getPosition().y, c.position) << c.name;
        EXPECT_FLOAT_EQ(bar->getPosition().x, 100 - 20) << c.name;
    }
}

TEST_F(ScrollViewTest, EmptyViewsGiveTheirBarsAFiniteLengthAndPlace)
{
    // A container is as large as its view at least, so these have a zero length on one axis or
    // both. The visible share is then 0 / 0 and the jump has no distance to cover; a NaN from
    // either would fail the checks below.
    const Size sizes[] = {{0, 0}, {100, 0}, {0, 100}};
    for (const Size& size : sizes) {
        ScrollView* v = view(size, Size::ZERO, Direction::BOTH);
        v->jumpToPercentBothDirection(Vec2(50, 50));
        for (ScrollViewBar* bar : {v->getVerticalScrollBar(), v->getHorizontalScrollBar()}) {
            bar->onScrolled(v->getHowMuchOutOfBoundary());
            EXPECT_TRUE(std::isfinite(bar->getLength())) << size.width << "x" << size.height;
            EXPECT_TRUE(std::isfinite(bar->getPosition().x) && std::isfinite(bar->getPosition().y));
        }
        frame();
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, TheBarShowsWhileScrollingAndFadesAfter)
{
    ScrollView* v = view(Size(100, 300), Size(100, 600));
    ScrollViewBar* bar = v->getVerticalScrollBar();
    run(0.5f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0) << "the sizing showed it; hidden again until a scroll";
    // A jump counts as a scroll: the bar appears at once at its full opacity, without fading in.
    v->jumpToPercentVertical(10);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->setOpacity(255);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102) << "a new opacity waits for the next scroll";

    struct Step
    {
        float seconds;
        int opacity;
    };
    // 0.2 s of linear fade, the opacity cut to whole steps.
    const Step steps[] = {{0.05f, 76}, {0.05f, 51}, {0.05f, 25}, {0.05f, 0}, {0.5f, 0}};
    // This jump takes up the waiting 255. The opacity is then set back to 102, which needs the
    // jump to 30 to show, and that jump also starts the fade measured below.
    v->jumpToPercentVertical(20);
    bar->setOpacity(102);
    v->jumpToPercentVertical(30);
    for (const Step& s : steps) {
        frame(s.seconds);
        EXPECT_NEAR(bar->getDisplayedOpacity(), s.opacity, 1) << "after " << s.seconds;
    }

    // A finger on the view holds the bar; the fade starts when it lifts.
    bar->onTouchBegan();
    v->jumpToPercentVertical(40);
    // A second is five times the length of the fade, so the held finger alone keeps the bar
    // visible.
    frame(1.0f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->onTouchEnded();
    // Half of the 0.2 s has passed since the finger lifted, which leaves half of 102.
    frame(0.1f);
    EXPECT_NEAR(bar->getDisplayedOpacity(), 51, 1);

    // Switched off, even halfway through a fade: always shown.
    bar->setAutoHideEnabled(false);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    v->jumpToPercentVertical(50);
    frame(1.0f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->setAutoHideEnabled(true);
    // Switching hiding back on takes effect at once, with no fade and no frame in between.
    EXPECT_EQ(bar->getDisplayedOpacity(), 0) << "switched on: hidden until the next scroll";
}

TEST_F(ScrollViewTest, ABarsPlaceFromTheCornerReadsAlongItsAxis)
{
    ScrollView* v = view(Size(100, 100), Size(200, 200), Direction::BOTH);
    ScrollViewBar* horizontal = v->getHorizontalScrollBar();
    horizontal->setPositionFromCorner(Vec2(30, 10));
    // The offset reads back as it was set, but its parts change roles with the axis. For the
    // horizontal bar x is the space left free at the ends and y the distance from the edge; for
    // the vertical bar x is the distance from the right edge.
    EXPECT_EQ(horizontal->getPositionFromCorner(), Vec2(30, 10));
    horizontal->onScrolled(Vec2::ZERO);
    EXPECT_FLOAT_EQ(horizontal->getPosition().y, 10) << "10 from the bottom edge";
    // The track is 100 - 2 x 30 = 40 and half of the content is visible, so the bar is 20 long.
    EXPECT_FLOAT_EQ(horizontal->getLength(), 40.0f * 100 / 200) << "30 free at each end";
    ScrollViewBar* vertical = v->getVerticalScrollBar();
    vertical->setPositionFromCorner(Vec2(30, 10));
    EXPECT_EQ(vertical->getPositionFromCorner(), Vec2(30, 10));
    vertical->onScrolled(Vec2::ZERO);
    EXPECT_FLOAT_EQ(vertical->getPosition().x, 100 - 30);
}

TEST_F(ScrollViewTest, JumpsLandOnTheirDestinations)
{
    struct Case
    {
        const char* name;
        Direction direction;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*jump)(ScrollView*);
        Vec2 expected;
    };
    // View 100 x 100, container 300 x 300 starting at (0, -200).
    const Case cases[] = {
        {"percent 0 shows the top",
         Direction::VERTICAL,
         [](ScrollView* v) { v->jumpToPercentVertical(0); },
         {0, -200}},
        {"percent 100 the bottom",
         Direction::VERTICAL,
         [](ScrollView* v) { v->jumpToPercentVertical(100); },
         {0, 0}},
        {"percent 50", Direction::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(50); }, {0, -100}},
        {"bottom", Direction::VERTICAL, [](ScrollView* v) { v->jumpToBottom(); }, {0, 0}},
        {"right, vertical view", Direction::VERTICAL, [](ScrollView* v) { v->jumpToRight(); }, {0, -200}},
        {"right", Direction::HORIZONTAL, [](ScrollView* v) { v->jumpToRight(); }, {-200, -200}},
        {"percent 100 horizontal",
         Direction::HORIZONTAL,
         [](ScrollView* v) { v->jumpToPercentHorizontal(100); },
         {-200, -200}},
        {"corner, vertical view",
         Direction::VERTICAL,
         [](ScrollView* v) { v->jumpToBottomRight(); },
         {0, -200}},
        {"corner", Direction::BOTH, [](ScrollView* v) { v->jumpToBottomRight(); }, {-200, 0}},
        {"both percent",
         Direction::BOTH,
         [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(50, 50)); },
         {-100, -100}},
    };
    for (const Case& c : cases) {
        ScrollView* v = view(Size(100, 100), Size(300, 300), c.direction);
        c.jump(v);
        EXPECT_EQ(v->getInnerContainerPosition(), c.expected) << c.name;
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ScrollToGlidesOnTheFrameClockAndEndsWithAnEventBeforeTheLastMove)
{
    ScrollView* v = view(Size(100, 100), Size(100, 300));
    test::EventLog events;
    events.attach(v);
    v->scrollToBottom(1.0f, true);
    // Quintic ease-out of the 200 points from -200 to 0.
    auto eased = [](float t) { return -200.0f + 200.0f * (1.0f + std::pow(t - 1.0f, 5.0f)); };
    for (float t : {0.25f, 0.5f, 0.75f}) {
        frame(0.25f);
        EXPECT_NEAR(v->getInnerContainerPosition().y, eased(t), 0.01f) << "at " << t << " s";
        EXPECT_TRUE(v->isAutoScrolling());
    }
    // Moves of the first three frames are dropped, so the comparison below sees the last frame
    // alone.
    events.entries.clear();
    frame(0.25f);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_FALSE(v->isAutoScrolling());
    // The same number means different things on the channels: 9 is the end for the legacy listener
    // but a move for the two callbacks.
    EXPECT_EQ(events.entries,
              (std::vector<std::string> {"legacy:9", "typed:10", "generic:10", "typed:9", "generic:9"}))
        << "the end reaches the legacy listener as 9, the callbacks as 10, before the last move";

    // Linear, and a scroll of no time ends at the first frame.
    v->scrollToPercentVertical(50, 1.0f, false);
    frame(0.25f);
    // The glide starts at 0 and half the range is -100, so a quarter of the time gives -25.
    EXPECT_NEAR(v->getInnerContainerPosition().y, -25.0f, 0.01f);
    // A new scroll replaces the one still running. With no duration it finishes at the next frame,
    // even one in which no time passes.
    v->scrollToTop(0.0f, true);
    frame(0.0f);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -200));
    EXPECT_FALSE(v->isAutoScrolling());

    // A glide past the edge with bounce off ends early at the edge.
    v->scrollToPercentVertical(100, 1.0f, false);
    // Stopped before a frame has run, the container keeps its place; a glide still running would
    // be at -100 after half a second.
    v->stopAutoScroll();
    frame(0.5f);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -200)) << "stopped: no further move";

    v->scrollToTopLeft(1.0f, true);
    EXPECT_FALSE(v->isAutoScrolling()) << "a corner needs both axes";
}

TEST_F(ScrollViewTest, ACloneCopiesTheSettingsBarsAndChildren)
{
    ScrollView* model = view(Size(100, 100), Size(300, 300), Direction::BOTH);
    model->setBounceEnabled(true);
    model->setInertiaScrollEnabled(false);
    model->setScrollBarWidth(6.0f);
    model->setScrollBarColor(Color3B::RED);
    model->setScrollBarAutoHideEnabled(false);
    model->setScrollBarPositionFromCornerForVertical(Vec2(5, 15));
    // Half of the 200 points of travel on each axis puts the container at (-100, -100), the place
    // expected of the copy.
    model->jumpToPercentBothDirection(Vec2(50, 50));
    auto* child = ui::Widget::create();
    child->setName("child");
    model->addChild(child);

    auto* copy = dynamic_cast<ScrollView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::BOTH);
    EXPECT_EQ(copy->getInnerContainerSize(), Size(300, 300));
    EXPECT_EQ(copy->getInnerContainerPosition(), Vec2(-100, -100));
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_FLOAT_EQ(copy->getScrollBarWidth(), 6.0f);
    EXPECT_EQ(copy->getVerticalScrollBar()->getColor(), Color3B::RED);
    EXPECT_FALSE(copy->getHorizontalScrollBar()->isAutoHideEnabled());
    // The offset was set for the vertical bar alone, so the vertical bar of the copy is the one to
    // ask.
    EXPECT_EQ(copy->getVerticalScrollBar()->getPositionFromCorner(), Vec2(5, 15));
    // The copy has a child of its own inside its own container, so it is looked up by name and not
    // by the model's pointer.
    EXPECT_NE(copy->getChildByName("child"), nullptr);
}

TEST_F(ScrollViewTest, TheFactoryMakesTheScrollingWidgets)
{
    struct Case
    {
        const char* name;
        // Each entry brings its own type test, because dynamic_cast needs its target type at
        // compile time.
        bool (*is)(Ref*);
    };
    const Case cases[] = {
        {"ScrollView", [](Ref* r) { return dynamic_cast<ScrollView*>(r) != nullptr; }},
        {"ListView", [](Ref* r) { return dynamic_cast<ui::ListView*>(r) != nullptr; }},
        {"PageView", [](Ref* r) { return dynamic_cast<ui::PageView*>(r) != nullptr; }},
    };
    for (const Case& c : cases) {
        Ref* made = ObjectFactory::getInstance()->createObject(c.name);
        EXPECT_TRUE(made && c.is(made)) << c.name;
        // The cast in the table also accepts derived classes; the description tells which widget
        // was really made.
        EXPECT_EQ(dynamic_cast<ui::Widget*>(made)->getDescription(), c.name);
    }
}

} // namespace
} // namespace ember

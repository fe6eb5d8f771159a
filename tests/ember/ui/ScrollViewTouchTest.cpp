// The scroll view under a finger sent through the GL view and the event
// dispatcher, on a clock the test moves: drag steps and the edges, the
// release speed and the inertia glide, the spring back with bounce on, and
// a child button that keeps or loses its touch by how far the finger went.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ember/ui/ScrollView.h"
#include "tests/ember/ui/ScrollTestSupport.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

using ui::ScrollView;
using Direction = ScrollView::Direction;

// The view covers (100, 100) to (300, 300) of the scene.
const Vec2 kCentre(200.0f, 200.0f);

class ScrollViewTouchTest : public test::ScrollSceneTest
{
protected:
    ScrollView* view(const Size& inner, Direction direction = Direction::VERTICAL)
    {
        ScrollView* v = ScrollView::create();
        v->setDirection(direction);
        v->setContentSize(Size(200, 200));
        v->setInnerContainerSize(inner);
        v->setPosition(Vec2(100, 100));
        scene->addChild(v);
        events.attach(v);
        frame();
        return v;
    }

    test::EventLog events;
};

TEST_F(ScrollViewTouchTest, AFlickGlidesOnWithAQuinticEaseOut)
{
    ScrollView* v = view(Size(400, 2000));
    // Five steps of 20 points in 20 ms: 1000 points per second upwards.
    drag(path(kCentre, kCentre + Vec2(0, 100), 5), 0.02f);
    ASSERT_TRUE(v->isAutoScrolling());
    const float start = v->getInnerContainerPosition().y;
    EXPECT_FLOAT_EQ(start, -1800.0f + 80.0f) << "four steps moved it; the lift only counts for the speed";

    // 0.7 x 1000 points over (1000 / 5)^(1/4) = 3.76 s.
    const float total = std::pow(1000.0f / 5.0f, 0.25f);
    struct Step
    {
        float at; // seconds since the release
    };
    float elapsed = 0.0f;
    for (Step s : {Step {0.5f}, Step {1.0f}, Step {2.0f}, Step {3.0f}}) {
        frame(s.at - elapsed);
        elapsed = s.at;
        const float eased = 1.0f + std::pow(s.at / total - 1.0f, 5.0f);
        EXPECT_NEAR(v->getInnerContainerPosition().y, start + 700.0f * eased, 0.05f) << "at " << s.at << " s";
    }
    run(1.0f);
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_NEAR(v->getInnerContainerPosition().y, start + 700.0f, 0.01f);
    EXPECT_TRUE(events.has("typed:10"));

    // Sideways and diagonal flicks: a vertical view never moves sideways.
    for (const Vec2& flick : {Vec2(100, 0), Vec2(-100, 100)}) {
        drag(path(kCentre, kCentre + flick, 5), 0.02f);
        frame(5.0f);
        EXPECT_EQ(v->getInnerContainerPosition().x, 0.0f);
    }
}

TEST_F(ScrollViewTouchTest, ASlowDragStopsWhereTheFingerLifts)
{
    ScrollView* v = view(Size(200, 2000));
    // Samples spanning 0.5 s or more give no speed.
    drag(path(kCentre, kCentre + Vec2(0, 50), 5), 0.125f);
    EXPECT_FALSE(v->isAutoScrolling());
    const Vec2 lifted = v->getInnerContainerPosition();
    run(1.0f);
    EXPECT_EQ(v->getInnerContainerPosition(), lifted);
    EXPECT_FLOAT_EQ(lifted.y, -1800.0f + 40.0f);
}

TEST_F(ScrollViewTouchTest, WithoutBounceADragStopsAtTheEdgeAndSaysSo)
{
    struct Case
    {
        const char* name;
        Direction direction;
        Vec2 start; // container position before the drag
        Vec2 fingerMove; // one step
        Vec2 expected; // container position after it
        std::string edge; // the edge event's code after SCROLLING
    };
    // Container 400 x 400 in the 200 x 200 view.
    const Case cases[] = {
        {"to the top", Direction::VERTICAL, {0, -190}, {0, -30}, {0, -200}, "0"},
        {"to the bottom", Direction::VERTICAL, {0, -10}, {0, 30}, {0, 0}, "1"},
        {"to the left", Direction::HORIZONTAL, {-10, -200}, {30, 0}, {0, -200}, "2"},
        {"to the right", Direction::HORIZONTAL, {-190, -200}, {-30, 0}, {-200, -200}, "3"},
    };
    for (const Case& c : cases) {
        ScrollView* v = view(Size(400, 400), c.direction);
        v->setInnerContainerPosition(c.start);
        events.entries.clear();
        test::Finger f = finger();
        f.down(kCentre);
        frame(0.2f);
        f.move(kCentre + c.fingerMove);
        EXPECT_EQ(v->getInnerContainerPosition(), c.expected) << c.name;
        EXPECT_EQ(events.typed(), (std::vector<std::string> {"9", "4", c.edge})) << c.name;
        frame(0.6f);
        f.up(kCentre + c.fingerMove);
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTouchTest, WithBouncePullingPastAnEdgeMovesHalfAsFarAndSpringsBack)
{
    ScrollView* v = view(Size(200, 1000));
    v->setBounceEnabled(true);
    test::Finger f = finger();
    f.down(kCentre);
    struct Step
    {
        float fingerY;
        float containerY;
    };
    // At the top (-800): the first 20 points go whole, then each is halved.
    const Step steps[] = {{180, -820}, {160, -830}, {140, -840}, {150, -835}};
    for (const Step& s : steps) {
        frame(0.2f);
        f.move(Vec2(200, s.fingerY));
        EXPECT_FLOAT_EQ(v->getInnerContainerPosition().y, s.containerY) << "finger at " << s.fingerY;
    }
    EXPECT_TRUE(events.has("typed:5")) << "beyond the top";
    frame(0.2f);
    f.up(Vec2(200, 150));
    ASSERT_TRUE(v->isAutoScrolling()) << "the spring back";
    events.entries.clear();
    frame(0.5f);
    const float eased = 1.0f + std::pow(0.5f - 1.0f, 5.0f);
    EXPECT_NEAR(v->getInnerContainerPosition().y, -835.0f + 35.0f * eased, 0.01f);
    frame(0.5f);
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_EQ(v->getInnerContainerPosition().y, -800.0f);
    EXPECT_TRUE(events.has("typed:10"));
}

TEST_F(ScrollViewTouchTest, AChildKeepsItsTouchUntilTheFingerTravelsSevenHundredSixtiethsOfAnInch)
{
    ScrollView* v = view(Size(200, 1000));
    test::Log log;
    test::LoggingWidget* button = test::LoggingWidget::create("button", &log, Size(100, 40));
    button->setTouchEnabled(true);
    button->setPosition(Vec2(100, 900)); // the view's centre while at the top
    v->addChild(button);
    frame();

    test::Finger f = finger();
    f.down(kCentre);
    ASSERT_TRUE(button->isHighlighted());
    frame();
    f.move(kCentre + Vec2(0, 5)); // 5/160 inch
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(v->getInnerContainerPosition().y, -800.0f) << "the child is in charge";
    frame();
    f.move(kCentre + Vec2(0, 10)); // past 7/160 inch
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(v->getInnerContainerPosition().y, -795.0f) << "the view drags by the last step";
    frame(0.6f);
    f.up(kCentre + Vec2(0, 10));
    EXPECT_EQ(log.back(), "button:cancelled") << "no click after the view took over";
}

TEST_F(ScrollViewTouchTest, ATouchOutsideTheViewOrOnAViewWithoutDirectionMovesNothing)
{
    ScrollView* v = view(Size(200, 1000));
    drag(path(Vec2(50, 50), Vec2(50, 150), 5));
    EXPECT_EQ(v->getInnerContainerPosition().y, -800.0f) << "began outside";
    v->setDirection(Direction::NONE);
    test::Log log;
    test::LoggingWidget* button = test::LoggingWidget::create("button", &log, Size(100, 40));
    button->setTouchEnabled(true);
    button->setPosition(Vec2(100, 900));
    v->addChild(button);
    frame();
    drag(path(kCentre, kCentre + Vec2(0, 100), 5));
    EXPECT_EQ(v->getInnerContainerPosition().y, -800.0f) << "a child's drag on a view that does not scroll";
}

} // namespace
} // namespace ember

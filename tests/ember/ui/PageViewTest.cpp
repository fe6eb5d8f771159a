// The page view: pages sized to the view, turning by slow drags (snap to the
// nearest page), by flicks (to the neighbour, clamped at the ends, or back
// to the current page when the flick points at it) and by call, and the
// indicator's dots in a row and in a column.
#include <gtest/gtest.h>

#include <vector>

#include "ember/2d/Sprite.h"
#include "ember/ui/PageView.h"
#include "ember/ui/PageViewIndicator.h"
#include "tests/ember/ui/ScrollTestSupport.h"

namespace ember {
namespace {

using ui::PageView;
using ui::PageViewIndicator;
using ui::Widget;

// The view covers (40, 100) to (440, 300) of the scene.
const Vec2 kCentre(240.0f, 200.0f);

class PageViewTest : public test::ScrollSceneTest
{
protected:
    PageView* pages(int count)
    {
        PageView* v = PageView::create();
        v->setContentSize(Size(400, 200));
        v->setPosition(Vec2(40, 100));
        for (int i = 0; i < count; ++i) {
            Widget* page = Widget::create();
            page->ignoreContentAdaptWithSize(false);
            v->addPage(page);
        }
        scene->addChild(v);
        frame();
        return v;
    }

    // Settles whatever glide the release started.
    void settle(PageView* v)
    {
        frame(1.0f);
        EXPECT_FALSE(v->isAutoScrolling());
    }
};

TEST_F(PageViewTest, PagesFillTheViewInARow)
{
    PageView* v = pages(3);
    EXPECT_EQ(v->getInnerContainerSize(), Size(1200, 200));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v->getItem(i)->getContentSize(), Size(400, 200));
        EXPECT_FLOAT_EQ(v->getItem(i)->getLeftBoundary(), 400.0f * i);
    }
    EXPECT_EQ(v->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(v->getHorizontalScrollBar(), nullptr);
}

TEST_F(PageViewTest, ASlowDragSnapsToTheNearestPage)
{
    struct Case
    {
        float travel; // to the left, moved before the lift
        std::ptrdiff_t page;
    };
    const Case cases[] = {{150, 0}, {250, 1}};
    for (const Case& c : cases) {
        PageView* v = pages(3);
        // Steps of 50 every 0.2 s from near the right edge; the last step
        // only lifts.
        const Vec2 from(430, 200);
        drag(path(from, from - Vec2(c.travel + 50, 0), static_cast<int>(c.travel / 50) + 1), 0.2f);
        settle(v);
        EXPECT_EQ(v->getCurrentPageIndex(), c.page) << c.travel;
        EXPECT_EQ(v->getInnerContainerPosition().x, -400.0f * c.page) << c.travel;
        v->removeFromParent();
    }
}

TEST_F(PageViewTest, AFlickTurnsToTheNeighbourUnlessItPointsBackAtTheCurrentPage)
{
    struct Case
    {
        const char* name;
        std::ptrdiff_t startPage;
        float slowTravel; // a slow drag first (points to the left)
        float flick; // then five steps of this many points in 20 ms each (600 points per second at 12)
        std::ptrdiff_t expected;
    };
    const Case cases[] = {
        {"left from the first page, still nearer it", 0, 0, -12, 1},
        {"right from the middle", 1, 0, 12, 0},
        {"left on the last page", 2, 0, -12, 2},
        {"right on the first page", 0, 0, 12, 0},
        {"back towards the current page", 1, 100, 12, 1},
        {"too slow to turn", 0, 0, -8, 0},
    };
    for (const Case& c : cases) {
        PageView* v = pages(3);
        v->setCurrentPageIndex(c.startPage);
        EXPECT_EQ(v->getCurrentPageIndex(), c.startPage) << c.name;
        test::Finger f = finger();
        Vec2 at = kCentre;
        f.down(at);
        if (c.slowTravel > 0.0f) {
            for (int i = 0; i < 2; ++i) {
                frame(0.3f);
                at -= Vec2(c.slowTravel / 2, 0);
                f.move(at);
            }
        }
        for (int i = 0; i < 5; ++i) {
            frame(0.02f);
            at += Vec2(c.flick, 0);
            if (i < 4) f.move(at);
        }
        f.up(at);
        EXPECT_EQ(v->getCurrentPageIndex(), c.expected) << c.name;
        settle(v);
        EXPECT_EQ(v->getInnerContainerPosition().x, -400.0f * c.expected) << c.name;
        v->removeFromParent();
    }
}

TEST_F(PageViewTest, AFlickAfterTheCurrentPageWentAwayTurnsFromThePageInView)
{
    PageView* v = pages(3);
    v->setCurrentPageIndex(2);
    v->removePageAtIndex(0);
    frame();
    ASSERT_EQ(v->getCurrentPageIndex(), 2) << "nothing moved the container since";
    // A flick with no move between touching and lifting: 1000 points per
    // second from the lift alone.
    test::Finger f = finger();
    f.down(kCentre);
    frame(0.02f);
    f.up(kCentre - Vec2(20, 0));
    settle(v);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    EXPECT_EQ(v->getInnerContainerPosition().x, -400.0f);
}

TEST_F(PageViewTest, PagesTurnByCall)
{
    PageView* v = pages(3);
    v->scrollToPage(2);
    EXPECT_EQ(v->getCurrentPageIndex(), 2);
    frame(0.5f);
    EXPECT_TRUE(v->isAutoScrolling());
    frame(0.5f);
    EXPECT_EQ(v->getInnerContainerPosition().x, -800.0f);
    v->scrollToPage(7);
    EXPECT_FALSE(v->isAutoScrolling()) << "no such page";
    v->setCurrentPageIndex(1);
    EXPECT_EQ(v->getInnerContainerPosition().x, -400.0f);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
}

TEST_F(PageViewTest, TheIndicatorShowsADotPerPageAndHighlightsTheCurrentOne)
{
    PageView* v = pages(3);
    v->setIndicatorEnabled(true);
    PageViewIndicator* indicator = v->getIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getPosition(), Vec2(200, 20)) << "(0.5, 0.1) of the view";

    // Dots 32 wide with 23 between them, centred on the indicator.
    const std::vector<Vec2> row = {{-55, 16}, {0, 16}, {55, 16}};
    ASSERT_EQ(indicator->getIndexNodes().size(), row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(indicator->getIndexNodes().at(i)->getPosition(), row[i]);
        EXPECT_EQ(indicator->getIndexNodes().at(i)->getOpacity(), 76);
    }
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), row[0]);
    v->setCurrentPageIndex(2);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), row[2]) << "follows the container";
    indicator->indicate(5);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), row[2]) << "out of range is ignored";

    v->setDirection(ui::ScrollView::Direction::VERTICAL);
    EXPECT_EQ(indicator->getPosition(), Vec2(40, 100)) << "(0.1, 0.5) of the view";
    const std::vector<Vec2> column = {{16, 55}, {16, 0}, {16, -55}};
    for (size_t i = 0; i < column.size(); ++i)
        EXPECT_EQ(indicator->getIndexNodes().at(i)->getPosition(), column[i]) << "a column running down";

    v->addPage(Widget::create());
    EXPECT_EQ(indicator->getIndexNodes().size(), 4u);
    // Dots from an image that is not there: none can be made, and asking
    // for them ends.
    indicator->setIndexNodesTexture("no/such/dot.png");
    EXPECT_EQ(indicator->getIndexNodes().size(), 0u);
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    v->removeAllPages();
    EXPECT_EQ(indicator->getIndexNodes().size(), 0u);
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    frame();
}

} // namespace
} // namespace ember

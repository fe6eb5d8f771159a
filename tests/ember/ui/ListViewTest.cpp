// The list view: items stacked with margins and gravity, insertion and
// removal with the selection following its item, selection events from a
// touch on an item's child, magnetic snapping after a release and at the
// list's ends, lazy layout before a jump, a long list that draws only the
// rows in view and lays nothing out again while it scrolls, and rows
// outside the view that take no tap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ember/2d/EventDispatcher.h"
#include "ember/2d/menu/Menu.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/ui/ListView.h"
#include "ember/ui/ScrollViewContainer.h"
#include "tests/ember/2d/RecordingNode.h"
#include "tests/ember/ui/ScrollTestSupport.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

using ui::ListView;
using ui::Widget;
using Direction = ui::ScrollView::Direction;

// Counts how often the list fits an item's layout parameter: once per item
// and layout pass.
class CountingListView : public ListView
{
public:
    // Built in two steps, then handed to the autorelease pool, so the caller must add the list to
    // a parent to keep it beyond the pool's next drain.
    static CountingListView* create()
    {
        auto* list = new CountingListView();
        list->init();
        list->autorelease();
        return list;
    }
    int remedies = 0;

protected:
    // Forwards to the base after counting, so the layout comes out as in a plain ListView and only
    // the tally is added.
    void remedyLayoutParameter(Widget* item) override
    {
        ++remedies;
        ListView::remedyLayoutParameter(item);
    }
};

class ListViewTest : public test::ScrollSceneTest
{
protected:
    // A list of `size` at (100, 100) in the scene.
    ListView* list(const Size& size = Size(200, 200), Direction direction = Direction::VERTICAL)
    {
        ListView* l = ListView::create();
        l->setDirection(direction);
        l->setContentSize(size);
        l->setPosition(Vec2(100, 100));
        scene->addChild(l);
        return l;
    }
    // Static, so that the captureless lambdas in the step table below can call it without a
    // fixture object.
    static Widget* item(const Size& size, const std::string& name = "")
    {
        Widget* w = Widget::create();
        // Turns off sizing by content, so the widget keeps the size given on the next line and the
        // layouts expected below can be computed from it.
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(size);
        w->setName(name);
        return w;
    }

    // Outlives the scene, whose rows write to it as they leave.
    test::CallLog log;
};

TEST_F(ListViewTest, ItemsStackWithTheMarginBetweenNeighbours)
{
    struct Case
    {
        Direction direction;
        std::vector<float> lengths;
        float margin;
        Size expectedContainer;
        std::vector<float> expectedStarts; // each item's top (vertical) or left edge
    };
    // Gaps lie between neighbours, so n items add n - 1 margins. In the second case 3 * 100 + 2 *
    // 10 = 320, with tops at 320, 320 - 110 = 210 and 100. The first case needs just 170, so the
    // container stays at the view's 200 and the items hang from its top: 200, 200 - 40 - 10 = 150,
    // then 150 - 50 - 10 = 90. An empty list keeps the view's size too.
    const Case cases[] = {
        {Direction::VERTICAL, {40, 50, 60}, 10, {200, 200}, {200, 150, 90}},
        {Direction::VERTICAL, {100, 100, 100}, 10, {200, 320}, {320, 210, 100}},
        {Direction::HORIZONTAL, {40, 50, 60}, 10, {200, 200}, {0, 50, 110}},
        {Direction::HORIZONTAL, {150, 150}, 5, {305, 200}, {0, 155}},
        {Direction::VERTICAL, {}, 25, {200, 200}, {}},
    };
    for (const Case& c : cases) {
        ListView* l = list(Size(200, 200), c.direction);
        l->setItemsMargin(c.margin);
        for (float length : c.lengths)
            l->pushBackCustomItem(
                item(c.direction == Direction::VERTICAL ? Size(80, length) : Size(length, 80)));
        // Lays the items out without running a frame; the container size and the item edges read
        // below depend on it.
        l->doLayout();
        EXPECT_EQ(l->getInnerContainerSize(), c.expectedContainer);
        for (size_t i = 0; i < c.expectedStarts.size(); ++i) {
            const Widget* w = l->getItem(static_cast<std::ptrdiff_t>(i));
            EXPECT_FLOAT_EQ(c.direction == Direction::VERTICAL ? w->getTopBoundary() : w->getLeftBoundary(),
                            c.expectedStarts[i])
                << "item " << i;
            // The gap is kept in the item's own linear layout parameter, on the side that faces
            // the previous item: top in a column, left in a row. The first item has no neighbour
            // there and must carry 0, or the whole stack would shift by one margin.
            auto* parameter = dynamic_cast<ui::LinearLayoutParameter*>(w->getLayoutParameter());
            ASSERT_NE(parameter, nullptr);
            const float margin = c.direction == Direction::VERTICAL ? parameter->getMargin().top
                                                                    : parameter->getMargin().left;
            EXPECT_EQ(margin, i == 0 ? 0.0f : c.margin) << "item " << i;
        }
        l->removeFromParent();
    }
}

TEST_F(ListViewTest, GravityPlacesItemsAcrossTheList)
{
    struct Case
    {
        Direction direction;
        ListView::Gravity gravity;
        float expected; // left (vertical list) or bottom (horizontal) edge of a 40-point item
    };
    // A 40-point item in a 200-point list leaves 160 free: none of it before the item at LEFT or
    // BOTTOM, all of it at RIGHT or TOP, half (80) when centred. TOP gives the larger number
    // because y grows upwards.
    const Case cases[] = {
        {Direction::VERTICAL, ListView::Gravity::LEFT, 0},
        {Direction::VERTICAL, ListView::Gravity::RIGHT, 160},
        {Direction::VERTICAL, ListView::Gravity::CENTER_HORIZONTAL, 80},
        {Direction::HORIZONTAL, ListView::Gravity::TOP, 160},
        {Direction::HORIZONTAL, ListView::Gravity::BOTTOM, 0},
        {Direction::HORIZONTAL, ListView::Gravity::CENTER_VERTICAL, 80},
    };
    for (const Case& c : cases) {
        ListView* l = list(Size(200, 200), c.direction);
        l->setGravity(c.gravity);
        Widget* w = item(Size(40, 40));
        l->pushBackCustomItem(w);
        l->doLayout();
        EXPECT_FLOAT_EQ(c.direction == Direction::VERTICAL ? w->getLeftBoundary() : w->getBottomBoundary(),
                        c.expected)
            << static_cast<int>(c.gravity);
        l->removeFromParent();
    }
}

TEST_F(ListViewTest, InsertionAndRemovalKeepTheItemsInOrderAndTheSelectionOnItsItem)
{
    struct Step
    {
        const char* what;
        void (*apply)(ListView*);
        std::string expectedItems;
        std::ptrdiff_t expectedSelection;
    };
    // The steps run in order on one list, so each expectation builds on the step before, and a new
    // step in the middle changes those after it. From "abcd" with "c" selected at 2, inserting at
    // 1 moves the selection to 3 and removing item 0 brings it back to 2. Index 99 appends, index
    // 7 removes nothing, and removing "c" itself leaves no selection (-1).
    const Step steps[] = {
        {"insert before the selection", [](ListView* l) { l->insertCustomItem(item(Size(50, 30), "x"), 1); },
         "axbcd", 3},
        {"remove before the selection", [](ListView* l) { l->removeItem(0); }, "xbcd", 2},
        {"remove after the selection", [](ListView* l) { l->removeLastItem(); }, "xbc", 2},
        {"insert past the end", [](ListView* l) { l->insertCustomItem(item(Size(50, 30), "y"), 99); }, "xbcy",
         2},
        {"remove the selected item", [](ListView* l) { l->removeItem(2); }, "xby", -1},
        {"out of range", [](ListView* l) { l->removeItem(7); }, "xby", -1},
        {"a default item from the model", [](ListView* l) { l->pushBackDefaultItem(); }, "xbym", -1},
        {"a node that is not a widget", [](ListView* l) { l->addChild(Node::create()); }, "xbym", -1},
        {"remove all", [](ListView* l) { l->removeAllItems(); }, "", -1},
    };
    ListView* l = list();
    // The model's name shows up in the expected "xbym", which tells the default item apart from
    // the ones pushed by hand.
    l->setItemModel(item(Size(50, 30), "m"));
    for (const char* name : {"a", "b", "c", "d"}) l->pushBackCustomItem(item(Size(50, 30), name));
    l->setCurSelectedIndex(2); // "c"
    for (const Step& s : steps) {
        s.apply(l);
        std::string names;
        for (Widget* w : l->getItems()) names += w->getName();
        EXPECT_EQ(names, s.expectedItems) << s.what;
        EXPECT_EQ(l->getCurSelectedIndex(), s.expectedSelection) << s.what;
        // Item order in the scene is checked after a layout pass, against the index each widget
        // now has in the list.
        l->doLayout();
        for (Widget* w : l->getItems())
            EXPECT_EQ(w->getLocalZOrder(), l->getIndex(w)) << s.what << ": the order follows the list";
    }
    // Lookups that find nothing answer with nullptr or -1; the last one asks about a widget that
    // was never added.
    EXPECT_EQ(l->getItem(-1), nullptr);
    EXPECT_EQ(l->getIndex(nullptr), -1);
    EXPECT_EQ(l->getIndex(item(Size(1, 1))), -1);
}

TEST_F(ListViewTest, ATouchOnAnItemsChildSelectsTheItem)
{
    ListView* l = list();
    for (int i = 0; i < 4; ++i) {
        Widget* row = item(Size(200, 50));
        // The button takes the touch, not the row, so the list has to find the item from a
        // descendant. Centred at (100, 25) in a 200 by 50 row, the button of row 2 lies around
        // (200, 175) in the scene, where the tap below lands.
        test::LoggingWidget* button
            = test::LoggingWidget::create("b" + std::to_string(i), &log, Size(40, 40));
        button->setTouchEnabled(true);
        button->setPosition(Vec2(100, 25));
        row->addChild(button);
        l->pushBackCustomItem(row);
    }
    std::vector<std::string> events;
    // Both kinds of listener are set to show that they get the same event numbers, and that the
    // typed one is called first.
    l->addEventListener(
        [&](Ref*, ListView::EventType type) { events.push_back("typed:" + std::to_string(int(type))); });
    l->addEditorEventListener([&](Ref*, int type) { events.push_back("generic:" + std::to_string(type)); });
    // Lays the rows out before the first touch, so that the tap meets them at their final places.
    frame();

    // The third row spans y 50..100 of the list, 150..200 of the scene.
    finger().tap(Vec2(200, 175));
    EXPECT_EQ(events, (std::vector<std::string> {"typed:0", "generic:0", "typed:1", "generic:1"}));
    EXPECT_EQ(l->getCurSelectedIndex(), 2);

    // A drag is no selection: the end is not reported.
    events.clear();
    // Starts on the button of row 0, which spans 250..300 of the scene, and moves 30 points down.
    // The press alone already selects the row, so the index becomes 0 although no end event
    // follows.
    drag(path(Vec2(200, 275), Vec2(200, 245), 3), 0.2f);
    EXPECT_EQ(events, (std::vector<std::string> {"typed:0", "generic:0"}));
    EXPECT_EQ(l->getCurSelectedIndex(), 0);
}

TEST_F(ListViewTest, AReleaseSnapsTheNearestItemToTheMagneticPoint)
{
    struct Case
    {
        const char* name;
        float drag; // finger travel upwards, slowly (the last quarter only lifts)
        float expected; // container y after the snap
    };
    // Items of the view's height (200): the centre snaps to an item's centre.
    const Case cases[] = {
        {"a little", 80, -600},
        {"past half an item", 160, -400},
    };
    for (const Case& c : cases) {
        ListView* l = list();
        for (int i = 0; i < 4; ++i) l->pushBackCustomItem(item(Size(200, 200)));
        l->setMagneticType(ListView::MagneticType::CENTER);
        l->jumpToTop();
        frame();
        // With 0.2 s between steps the finger is slow, so the release is settled by distance and
        // not by a flick.
        drag(path(Vec2(200, 150), Vec2(200, 150 + c.drag), 4), 0.2f);
        ASSERT_TRUE(l->isAutoScrolling()) << c.name;
        frame(0.9f);
        EXPECT_TRUE(l->isAutoScrolling()) << c.name << ": the snap takes about the list's second";
        frame(0.1f);
        EXPECT_FALSE(l->isAutoScrolling()) << c.name;
        EXPECT_EQ(l->getInnerContainerPosition().y, c.expected) << c.name;
        l->removeFromParent();
    }
}

TEST_F(ListViewTest, TheMagneticPointWidensTheEdgesForTheFirstAndLastItems)
{
    struct Case
    {
        ListView::MagneticType type;
        bool allowed;
        float bottomY; // lowest container y without being out of boundary at the top
        float topY; // highest
    };
    // Four items of 50 in a 200 list: container 200 high.
    const Case cases[] = {
        {ListView::MagneticType::NONE, true, 0, 0},
        {ListView::MagneticType::TOP, true, 0, 150}, // the last item may rise to the top
        {ListView::MagneticType::BOTTOM, true, -150, 0}, // the first may sink to the bottom
        {ListView::MagneticType::CENTER, true, -75, 75},
        {ListView::MagneticType::CENTER, false, 0, 0},
        {ListView::MagneticType::BOTH_END, true, 0, 0},
    };
    for (const Case& c : cases) {
        ListView* l = list();
        for (int i = 0; i < 4; ++i) l->pushBackCustomItem(item(Size(200, 50)));
        l->doLayout();
        l->setMagneticAllowedOutOfBoundary(c.allowed);
        l->setMagneticType(c.type);
        // Stops any scroll that is running, so the container stays where the next lines put it.
        l->stopAutoScroll();
        const int type = static_cast<int>(c.type);
        l->setInnerContainerPosition(Vec2(0, c.topY));
        EXPECT_EQ(l->getHowMuchOutOfBoundary(), Vec2::ZERO) << type;
        // The argument is a further movement to test, added to the current position. At the limit
        // the excess is zero, and one point beyond it yields the one-point correction back, which
        // pins the limit from both sides.
        EXPECT_EQ(l->getHowMuchOutOfBoundary(Vec2(0, 1)), Vec2(0, -1)) << type;
        l->setInnerContainerPosition(Vec2(0, c.bottomY));
        EXPECT_EQ(l->getHowMuchOutOfBoundary(), Vec2::ZERO) << type;
        EXPECT_EQ(l->getHowMuchOutOfBoundary(Vec2(0, -1)), Vec2(0, 1)) << type;
        l->removeFromParent();
    }
}

TEST_F(ListViewTest, AFlickEndsOnAnItemAndScrollToItemBringsOneToAPoint)
{
    ListView* l = list();
    for (int i = 0; i < 20; ++i) l->pushBackCustomItem(item(Size(200, 100)));
    l->setMagneticType(ListView::MagneticType::TOP);
    l->jumpToTop();
    frame();
    // Five steps of 20 points at 0.02 s each make 1000 points per second, so the release starts a
    // glide. The long frame after it gives the glide time to end.
    drag(path(Vec2(200, 150), Vec2(200, 250), 5), 0.02f);
    frame(10.0f);
    const float y = l->getInnerContainerPosition().y;
    // The top of item k is at 2000 - 100k in the container and meets the view's top at 200 when y
    // = 100k - 1800, a multiple of 100. The start is k = 0 at -1800, so the next check asks for
    // more than one item of travel.
    EXPECT_EQ(std::fmod(y, 100.0f), 0.0f) << "an item's top at the view's top, at " << y;
    EXPECT_GT(y, -1800.0f + 100.0f);

    // The first point is taken in the view and the second in the item, both as fractions, so here
    // centre meets centre: 100 - 1450 = -1350.
    l->scrollToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 0.5f);
    frame(0.5f);
    // Item 5 spans 1400..1500 of the 2000-point container.
    EXPECT_EQ(l->getInnerContainerPosition().y, -(1450.0f - 100.0f));
    l->scrollToItem(99, Vec2::ZERO, Vec2::ZERO);
    EXPECT_FALSE(l->isAutoScrolling()) << "no such item";
}

TEST_F(ListViewTest, AJumpLaysOutPendingItemsFirst)
{
    ListView* l = list();
    for (int i = 0; i < 6; ++i) l->pushBackCustomItem(item(Size(200, 100)));
    // No frame or doLayout() comes before the jump, so the jump itself has to lay out the six new
    // items. The bottom is y = 0 at whatever height, so the 600 and the last item's edge are what
    // prove the layout ran.
    l->jumpToBottom();
    EXPECT_EQ(l->getInnerContainerSize().height, 600.0f);
    EXPECT_EQ(l->getInnerContainerPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(l->getItem(5)->getBottomBoundary(), 0.0f);
}

TEST_F(ListViewTest, RowsOutsideTheViewTakeNoTapAndLeaveItToWhatLiesThere)
{
    // Ten rows 40 high, each a button of its whole size in a menu of its
    // own; the view (y 100..300 of the scene) shows five of them.
    std::string taken;
    Node* under = Node::create();
    // Order -1 puts the node behind the list, so its listener gets a touch after the menus have
    // had their chance at it.
    scene->addChild(under, -1);
    auto* catchAll = EventListenerTouchOneByOne::create();
    catchAll->onTouchBegan = [&](Touch*, Event*) {
        taken += "under";
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(catchAll, under);
    ListView* l = list();
    for (int i = 0; i < 10; ++i) {
        Widget* row = item(Size(200, 40));
        // The string is captured by reference and the row number by value, since the callback runs
        // long after the loop has moved on.
        MenuItem* button = MenuItem::create([&taken, i](Ref*) { taken += "r" + std::to_string(i); });
        // With the button's anchor and the menu's position at zero, the button covers its row
        // exactly from the lower left corner.
        button->setAnchorPoint(Vec2::ZERO);
        button->setContentSize(Size(200, 40));
        Menu* menu = Menu::create(button, nullptr);
        menu->setPosition(Vec2::ZERO);
        row->addChild(menu);
        l->pushBackCustomItem(row);
    }
    frame();

    // Row r spans 260 - 40r to 300 - 40r of the scene at the top, so y 110 is row 4 and y 90 would
    // be row 5 if it were not below the view. At the end the rows stand 200 higher: y 290 is row
    // 5, and y 310 falls in row 4, above the view. The scrolled cases come last because nothing
    // scrolls back.
    const struct
    {
        bool atBottom;
        float y;
        const char* taken;
    } taps[] = {
        {false, 290, "r0"}, {false, 110, "r4"}, {false, 90, "under"}, {false, 10, "under"},
        {true, 310, "under"}, {true, 290, "r5"}, {true, 110, "r9"},
    };
    for (const auto& tap : taps) {
        if (tap.atBottom) l->jumpToBottom();
        frame();
        taken.clear();
        finger().tap(Vec2(150, tap.y));
        EXPECT_EQ(taken, tap.taken) << "at y " << tap.y << (tap.atBottom ? ", scrolled to the end" : "");
    }
}

TEST_F(ListViewTest, ALongListDrawsTheRowsInViewAndLaysNothingOutWhileScrolling)
{
    // Placed by hand like list() does, since that helper makes a plain ListView, which counts
    // nothing.
    CountingListView* l = CountingListView::create();
    l->setContentSize(Size(200, 200));
    l->setPosition(Vec2(100, 100));
    scene->addChild(l);
    for (int i = 0; i < 1000; ++i) {
        auto* row = test::Recording<Widget>::create("r" + std::to_string(i), &log);
        row->setContentSize(Size(200, 40));
        l->pushBackCustomItem(row);
    }
    frame();
    // A thousand insertions share a single pass, which waits for the frame; a pass per insertion
    // would count far more.
    EXPECT_EQ(l->remedies, 1000) << "one layout pass";
    auto* container = dynamic_cast<ui::ScrollViewContainer*>(l->getInnerContainer());
    ASSERT_NE(container, nullptr);

    // From here the count must stay at zero: moving the container changes no item's place inside
    // it.
    l->remedies = 0;
    l->scrollToPercentVertical(50, 1.0f, false);
    for (int i = 0; i < 30; ++i) {
        log.clear();
        frame();
        EXPECT_LE(test::namesOf(log, "draw").size(), 6u) << "200 / 40 rows, one more when cut at both ends";
        EXPECT_LE(container->getVisitedChildrenCount(), 6u);
    }
    EXPECT_EQ(l->remedies, 0);

    // The rows that scroll into view are drawn where they now stand.
    l->jumpToPercentVertical(100);
    // Drops the earlier entries, so the names below come from this one frame.
    log.clear();
    frame();
    const std::vector<std::string> drawn = test::namesOf(log, "draw");
    ASSERT_GE(drawn.size(), 5u);
    EXPECT_LE(drawn.size(), 6u) << "a row touching the edge may be visited";
    // Compares the last five names because a row that merely touches the view's edge may be drawn
    // ahead of them. The view holds 200 / 40 = 5 rows, so at the bottom these are 995 to 999, in
    // list order.
    EXPECT_EQ(std::vector<std::string>(drawn.end() - 5, drawn.end()),
              (std::vector<std::string> {"r995", "r996", "r997", "r998", "r999"}));
    const Mat4& transform = dynamic_cast<test::Recording<Widget>*>(l->getItem(999))->lastDrawTransform;
    // Element 13 is the y translation of a column-major matrix. The last row starts at 0 in the
    // container, so it is drawn at the list's own y of 100.
    EXPECT_FLOAT_EQ(transform.m[13], 100.0f) << "the last row at the view's bottom";

    // Without clipping every row is drawn.
    l->setClippingEnabled(false);
    log.clear();
    frame();
    EXPECT_EQ(test::namesOf(log, "draw").size(), 1000u);
}

} // namespace
} // namespace ember

// A list dragged past its end and drawn for real: its rows show only inside
// the view, by the stencil or by the scissor, at one and at two pixels a
// point, and once the finger lifts the list springs back to its end on the
// frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/platform/GLView.h"
#include "ember/ui/ListView.h"
#include "ember/ui/ScrollViewContainer.h"
#include "tests/ember/ui/ScrollTestSupport.h"

namespace ember {
namespace {

using ui::Layout;
using ui::ListView;
using ui::Widget;

// The list, in points: a 200 x 200 view at (20, 20) holding ten red rows
// 30 high.
const Rect kView(20.0f, 20.0f, 200.0f, 200.0f);
constexpr int kRows = 10;
constexpr float kRowHeight = 30.0f;

// The lit part of the frame, in frame pixels; empty when nothing is lit.
struct LitBox
{
    int left = 0, bottom = 0, right = 0, top = 0; // right and top exclusive
    bool empty() const { return right <= left || top <= bottom; }
};

class ScrollViewDrawTest : public test::ScrollSceneTest
{
protected:
    ListView* redList(Layout::ClippingType clipping)
    {
        ListView* list = ListView::create();
        list->setContentSize(kView.size);
        list->setPosition(kView.origin);
        list->setClippingType(clipping);
        list->setBounceEnabled(true);
        list->setScrollBarEnabled(false);
        for (int i = 0; i < kRows; ++i) {
            Widget* row = Widget::create();
            row->ignoreContentAdaptWithSize(false);
            row->setContentSize(Size(kView.size.width, kRowHeight));
            row->addChild(LayerColor::create(Color4B(255, 0, 0, 255), kView.size.width, kRowHeight));
            list->pushBackCustomItem(row);
        }
        scene->addChild(list);
        frame();
        return list;
    }

    // Where the frame shows red, from one read of the whole frame.
    LitBox litBox() const
    {
        const Size frameSize = view->getFrameSize();
        const int width = static_cast<int>(frameSize.width), height = static_cast<int>(frameSize.height);
        const std::vector<uint8_t> rgba = view->readPixels(0, 0, width, height);
        LitBox box {width, height, 0, 0};
        if (rgba.size() != static_cast<size_t>(width) * height * 4) return {};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (rgba[(static_cast<size_t>(y) * width + x) * 4] < 128) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y + 1);
            }
        }
        return box.empty() ? LitBox {} : box;
    }

    // The box of points (left, bottom) to (right, top) in frame pixels.
    LitBox inPixels(float left, float bottom, float right, float top) const
    {
        const float scale = view->getScaleX();
        auto px = [scale](float points) { return static_cast<int>(points * scale + 0.5f); };
        return {px(left), px(bottom), px(right), px(top)};
    }
};

void expectBox(const LitBox& actual, const LitBox& expected, const std::string& what)
{
    // A pixel either way: where a row's edge falls between pixels.
    EXPECT_NEAR(actual.left, expected.left, 1) << what;
    EXPECT_NEAR(actual.right, expected.right, 1) << what;
    EXPECT_NEAR(actual.bottom, expected.bottom, 1) << what;
    EXPECT_NEAR(actual.top, expected.top, 1) << what;
}

TEST_F(ScrollViewDrawTest, ARowDraggedPastTheEndShowsOnlyInsideTheViewAndTheListSpringsBack)
{
    struct Case
    {
        const char* name;
        Layout::ClippingType clipping;
        float design; // a square design resolution in the 480-pixel frame
    };
    const Case cases[] = {
        {"stencil, a pixel a point", Layout::ClippingType::STENCIL, 480.0f},
        {"scissor, a pixel a point", Layout::ClippingType::SCISSOR, 480.0f},
        {"stencil, two pixels a point", Layout::ClippingType::STENCIL, 240.0f},
        {"scissor, two pixels a point", Layout::ClippingType::SCISSOR, 240.0f},
    };
    for (const Case& c : cases) {
        view->setDesignResolutionSize(c.design, c.design, ResolutionPolicy::SHOW_ALL);
        ListView* list = redList(c.clipping);
        const float end = 0.0f; // the container's place with its last row at the view's bottom
        // From near the view's bottom up to near its top (a finger that
        // leaves the view drags no more) in slow steps of 20: 100 points
        // bring the last row to the view's bottom, one more step goes whole,
        // then each moves half.
        const Vec2 start(kView.origin.x + kView.size.width / 2.0f, kView.getMinY() + 10.0f);
        test::Finger f = finger();
        f.down(start);
        for (int step = 1; step <= 9; ++step) {
            frame(0.1f);
            f.move(start + Vec2(0.0f, 20.0f * step));
        }
        frame(0.1f);
        const float beyond = list->getInnerContainerPosition().y;
        ASSERT_NEAR(beyond, end + 50.0f, 0.01f) << c.name;
        // The rows stand from 50 above the view's bottom to far above its
        // top: they show from there up to the view's top edge and no further.
        expectBox(litBox(), inPixels(kView.getMinX(), kView.getMinY() + beyond, kView.getMaxX(), kView.getMaxY()),
                  std::string(c.name) + ", held past the end");

        f.up(start + Vec2(0.0f, 180.0f));
        ASSERT_TRUE(list->isAutoScrolling()) << c.name << ": the spring back";
        run(0.5f);
        const float halfway = list->getInnerContainerPosition().y;
        EXPECT_GT(halfway, end) << c.name;
        EXPECT_LT(halfway, beyond) << c.name;
        expectBox(litBox(), inPixels(kView.getMinX(), kView.getMinY() + halfway, kView.getMaxX(), kView.getMaxY()),
                  std::string(c.name) + ", springing back");
        run(0.6f);
        EXPECT_FALSE(list->isAutoScrolling()) << c.name;
        EXPECT_NEAR(list->getInnerContainerPosition().y, end, 0.01f) << c.name;
        expectBox(litBox(), inPixels(kView.getMinX(), kView.getMinY(), kView.getMaxX(), kView.getMaxY()),
                  std::string(c.name) + ", back at the end");
        list->removeFromParent();
    }
}

// A row out of sight whose picture hangs into the view is drawn: a view 100
// high shows the container from 200 to 300; the row stands from 170 to 190,
// and a square of its (through a plain node without a size) from 200 to
// 220. A row all of whose pictures stay out of sight is not visited.
TEST_F(ScrollViewDrawTest, ARowOutOfSightIsDrawnWhereItsChildrenReachIntoTheView)
{
    view->setDesignResolutionSize(480.0f, 480.0f, ResolutionPolicy::SHOW_ALL);
    for (Layout::ClippingType clipping : {Layout::ClippingType::SCISSOR, Layout::ClippingType::STENCIL}) {
        const char* name = clipping == Layout::ClippingType::SCISSOR ? "scissor" : "stencil";
        ui::ScrollView* scroll = ui::ScrollView::create();
        scroll->setDirection(ui::ScrollView::Direction::VERTICAL);
        scroll->setContentSize(Size(100, 100));
        scroll->setInnerContainerSize(Size(100, 400));
        scroll->setPosition(Vec2(20, 20));
        scroll->setClippingType(clipping);
        scroll->setScrollBarEnabled(false);
        auto row = [&](float y, float squareY) {
            Widget* widget = Widget::create();
            widget->ignoreContentAdaptWithSize(false);
            widget->setAnchorPoint(Vec2::ZERO);
            widget->setContentSize(Size(100, 20));
            widget->setPosition(Vec2(0, y));
            Node* group = Node::create();
            group->setPosition(Vec2(10, 0));
            group->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 20, 20));
            group->getChildren().at(0)->setPosition(Vec2(0, squareY));
            widget->addChild(group);
            scroll->addChild(widget);
        };
        row(170, 30); // its square at 200-220: inside the view
        row(100, -40); // its square at 60-80: out of sight like the row
        scene->addChild(scroll);
        scroll->setInnerContainerPosition(Vec2(0, -200));
        frame();
        ASSERT_TRUE(scroll->isClippingEnabled());

        // The square's middle, 10 above the view's bottom edge.
        const std::vector<uint8_t> inside = view->readPixels(40, 30, 1, 1);
        ASSERT_EQ(inside.size(), 4u);
        EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2]}), (std::vector<int>{255, 0, 0})) << name;
        // Below the view nothing shows: the clip cuts the row itself.
        const std::vector<uint8_t> below = view->readPixels(40, 10, 1, 1);
        ASSERT_EQ(below.size(), 4u);
        EXPECT_EQ(below[0], 0) << name;
        auto* container = dynamic_cast<ui::ScrollViewContainer*>(scroll->getInnerContainer());
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getVisitedChildrenCount(), 1u) << name << ": the other row stays unvisited";
        scroll->removeFromParent();
    }
}

} // namespace
} // namespace ember

/*
 * Tests the parts of GLView that need no GL surface, through a subclass whose surface methods are
 * stubs. The first half sets a frame size and a design size, then checks the scale, viewport and
 * visible area that follow. The second half feeds raw platform touches to a view and looks at the
 * events that come out of the director's dispatcher, as recorded by a listener in the fixture. The
 * director, the default viewport and the context attributes are shared by the whole program, so
 * tests put back what they change.
 */
#include "ember/platform/GLView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"
#include "ember/platform/Viewport.h"

namespace ember {
namespace {

// A view without a surface: the base class's geometry and touch handling.
class BareGLView : public GLView
{
public:
    // The view is handed to the autorelease pool, so it lives until the pool is cleared in
    // teardown unless a caller retains it. The frame size set here also seeds the design size.
    static BareGLView* create(float width, float height)
    {
        auto* view = new BareGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Views notify the director of their design resolution; each test starts
// and ends without one.
void dropDirectorAndPool()
{
    // Clearing the pool after the director is gone releases the views made by BareGLView::create,
    // so the next test starts with an empty pool.
    Director::destroyInstance();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Cleanup sits in TearDown because googletest runs it even when a fatal assertion has left the
// test body early.
class GLViewTest : public testing::Test
{
protected:
    void TearDown() override { dropDirectorAndPool(); }
};

// --- design resolution ------------------------------------------------------------

struct PolicyCase
{
    // Doubles as the test's name suffix, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    // Frame pixels per design unit on each axis. They differ when a policy stretches the picture.
    float scaleX, scaleY;
    // In frame pixels. The origin is negative where the picture overflows the frame.
    Rect viewPort;
    // The fixed-width and fixed-height policies replace one side of the requested design size, so
    // this can differ from design.
    Size designAfter;
    // The part of the design that shows in the frame, in design units; visibleOrigin below is its
    // lower corner in the same units.
    Size visibleSize;
    Vec2 visibleOrigin;
};

// Cases print by name, not as bytes.
void PrintTo(const PolicyCase& c, std::ostream* out)
{
    *out << c.name;
}

class GLViewPolicyTest : public testing::TestWithParam<PolicyCase>
{
protected:
    void TearDown() override { dropDirectorAndPool(); }
};

TEST_P(GLViewPolicyTest, ScalesViewportAndVisibleArea)
{
    const PolicyCase& c = GetParam();
    BareGLView* view = BareGLView::create(c.frame.width, c.frame.height);
    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);

    constexpr float kTolerance = 0.01f;
    // Scales get a tighter tolerance than lengths, because an error in the scale is multiplied by
    // hundreds of units in the viewport.
    EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-4f);
    EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-4f);
    const Rect& viewPort = view->getViewPortRect();
    EXPECT_NEAR(viewPort.origin.x, c.viewPort.origin.x, kTolerance);
    EXPECT_NEAR(viewPort.origin.y, c.viewPort.origin.y, kTolerance);
    EXPECT_NEAR(viewPort.size.width, c.viewPort.size.width, kTolerance);
    EXPECT_NEAR(viewPort.size.height, c.viewPort.size.height, kTolerance);
    EXPECT_EQ(view->getDesignResolutionSize(), c.designAfter);
    EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, kTolerance);
    EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, kTolerance);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, kTolerance);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, kTolerance);
    EXPECT_EQ(view->getVisibleRect().size, view->getVisibleSize());
}

// The horizontal ratio, about 1.1833. NO_BORDER takes it for both axes as the larger of 1.1833 and
// 1: the height grows to 640 * 1.1833 = 757.333, the origin is (640 - 757.333) / 2 = -58.667, and
// 640 / 1.1833 = 540.845 units stay visible, starting at (640 - 540.845) / 2 = 49.577.
constexpr float kWide = 1136.0f / 960.0f;

// SHOW_ALL takes the smaller ratio, 1, so a 960-wide picture is centred with (1136 - 960) / 2 = 88
// pixels on each side. FIXED_HEIGHT keeps the height and widens the design to 1136 / 1;
// FIXED_WIDTH keeps the width and cuts the design height from 700 to 640. EXACT_FIT scales each
// axis on its own, and passing UNSET explicitly gives the same numbers.
INSTANTIATE_TEST_SUITE_P(
    Policies, GLViewPolicyTest,
    testing::Values(
        PolicyCase{"SHOW_ALL", {1136, 640}, {960, 640}, ResolutionPolicy::SHOW_ALL, 1, 1, {88, 0, 960, 640},
                   {960, 640}, {960, 640}, {0, 0}},
        PolicyCase{"NO_BORDER", {1136, 640}, {960, 640}, ResolutionPolicy::NO_BORDER, kWide, kWide,
                   {0, -58.667f, 1136, 757.333f}, {960, 640}, {960, 540.845f}, {0, 49.577f}},
        PolicyCase{"FIXED_HEIGHT", {1136, 640}, {960, 640}, ResolutionPolicy::FIXED_HEIGHT, 1, 1, {0, 0, 1136, 640},
                   {1136, 640}, {1136, 640}, {0, 0}},
        PolicyCase{"FIXED_WIDTH", {1136, 640}, {1136, 700}, ResolutionPolicy::FIXED_WIDTH, 1, 1, {0, 0, 1136, 640},
                   {1136, 640}, {1136, 640}, {0, 0}},
        PolicyCase{"EXACT_FIT", {1136, 640}, {960, 640}, ResolutionPolicy::EXACT_FIT, kWide, 1, {0, 0, 1136, 640},
                   {960, 640}, {960, 640}, {0, 0}},
        PolicyCase{"UNSET", {1136, 640}, {960, 640}, ResolutionPolicy::UNSET, kWide, 1, {0, 0, 1136, 640},
                   {960, 640}, {960, 640}, {0, 0}}),
    [](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

TEST_F(GLViewTest, FrameSizeSeedsTheDesignSizeOnly)
{
    BareGLView* view = BareGLView::create(800, 600);
    EXPECT_EQ(view->getFrameSize(), Size(800, 600));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(800, 600));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNSET);
    // Until a design resolution is set explicitly, the scale stays 1 and the viewport stays empty,
    // even though the design size is already filled in.
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
    EXPECT_EQ(view->getViewPortRect(), Rect::ZERO);

    // A later frame size leaves the design size alone.
    view->setFrameSize(1600, 1200);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(800, 600));
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);

    // A zero component is ignored, policy included.
    view->setDesignResolutionSize(0, 300, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNSET);
    view->setDesignResolutionSize(800, 600, ResolutionPolicy::SHOW_ALL);
    // 1600 / 800 and 1200 / 600 both give 2: the new frame size takes effect in the scale once the
    // design resolution is set again.
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
}

TEST_F(GLViewTest, ViewportInPointsBecomesTheDefaultViewport)
{
    BareGLView* view = BareGLView::create(1136, 640);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    // With a scale of 1 and a left border of 88 pixels, x becomes 10 * 1 + 88 = 98, while y has no
    // border to add.
    view->setViewPortInPoints(10, 20, 100, 50);
    const Viewport& viewport = Viewport::getDefault();
    EXPECT_FLOAT_EQ(viewport.x, 98.0f);
    EXPECT_FLOAT_EQ(viewport.y, 20.0f);
    EXPECT_FLOAT_EQ(viewport.width, 100.0f);
    EXPECT_FLOAT_EQ(viewport.height, 50.0f);
    // The default viewport is shared by the program, so it is reset for the tests that follow.
    Viewport::setDefault(Viewport{});
}

TEST_F(GLViewTest, ViewportCoversEveryPixelOfAWideWindow)
{
    // 21:9: the design width is the ratio times 640, and the show-all
    // scale comes out a hair under 1.6875; the viewport still reaches the
    // window's last row and column.
    BareGLView* view = BareGLView::create(2560, 1080);
    const float ratio = 2560.0f / 1080.0f;
    view->setDesignResolutionSize(ratio * 640.0f, 640, ResolutionPolicy::SHOW_ALL);
    const Size design = view->getDesignResolutionSize();
    view->setViewPortInPoints(0, 0, design.width, design.height);
    const Viewport& viewport = Viewport::getDefault();
    // Compared exactly, not within a tolerance: a result slightly under 2560 or 1080 would lose a
    // column or row once cut to whole pixels.
    EXPECT_EQ(viewport.x, 0.0f);
    EXPECT_EQ(viewport.y, 0.0f);
    EXPECT_EQ(viewport.width, 2560.0f);
    EXPECT_EQ(viewport.height, 1080.0f);
    Viewport::setDefault(Viewport{});
}

TEST_F(GLViewTest, ContextAttributesAreProgramWide)
{
    // A copy, so the later set does not alter it. The default values checked next hold as long as
    // earlier tests in this process have restored theirs, as this one does at its end.
    const GLContextAttrs before = GLView::getGLContextAttrs();
    EXPECT_EQ(before.redBits, 5);
    EXPECT_EQ(before.greenBits, 6);
    EXPECT_EQ(before.depthBits, 16);
    EXPECT_EQ(before.stencilBits, 0);
    GLContextAttrs attrs{8, 8, 8, 8, 24, 8};
    GLView::setGLContextAttrs(attrs);
    EXPECT_EQ(GLView::getGLContextAttrs().stencilBits, 8);
    GLView::setGLContextAttrs(const_cast<GLContextAttrs&>(before));
}

// --- touches ----------------------------------------------------------------------

struct Phase
{
    // One event as the listener saw it. Entry i of slots and entry i of points describe the same
    // touch.
    EventTouch::EventCode code;
    std::vector<int> slots;
    std::vector<Vec2> points;
};

// Provides a view with an 88-pixel left border at scale 1 and a log of the touch events it causes.
// Tests send touches with the helpers or directly, then compare phases by index, so every event
// counts, including those sent as cleanup in mid-test.
class GLViewTouchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Director* director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        director->getEventDispatcher()->setEnabled(true);
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase, each remembering its own code, so that all four append to
        // the same log in order of arrival.
        auto record = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, Event*) {
                // Slots and positions are copied out instead of keeping Touch pointers, so an
                // entry still shows its own moment after the touch has moved or ended.
                Phase phase{code, {}, {}};
                for (Touch* touch : touches)
                {
                    phase.slots.push_back(touch->getID());
                    phase.points.push_back(touch->getLocationInView());
                }
                phases.push_back(phase);
            };
        };
        listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(EventTouch::EventCode::CANCELLED);
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

        view = BareGLView::create(1136, 640);
        // The fixture holds its own reference alongside the pool's, so the pointer stays valid
        // until TearDown gives it up.
        view->retain();
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    }

    void TearDown() override
    {
        view->release();
        dropDirectorAndPool();
    }

    // All ids go down at the same point in one call, which the view reports as one event. The ids
    // are passed by value because the view takes a pointer to modifiable data.
    void begin(std::vector<intptr_t> ids, float x = 100, float y = 100)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view->handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    // Positions are sent as 0, so tests that use this helper check codes and slots, not points.
    // The same goes for cancel.
    void end(std::vector<intptr_t> ids)
    {
        std::vector<float> xs(ids.size(), 0), ys(ids.size(), 0);
        view->handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void cancel(std::vector<intptr_t> ids)
    {
        std::vector<float> xs(ids.size(), 0), ys(ids.size(), 0);
        view->handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    BareGLView* view = nullptr;
    std::vector<Phase> phases;
};

TEST_F(GLViewTouchTest, PositionsAreConvertedToDesignUnits)
{
    intptr_t id = 7;
    // 88 is the left edge of the picture inside the frame, so it maps to design x 0, and 188 maps
    // to 100. There is no border on top, so y stays 100.
    float x = 88, y = 100;
    view->handleTouchesBegin(1, &id, &x, &y);
    x = 188;
    float force = 0.5f, maxForce = 1.0f;
    view->handleTouchesMove(1, &id, &x, &y, &force, &maxForce);
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[0].code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(phases[0].points, std::vector<Vec2>{Vec2(0, 100)});
    EXPECT_EQ(phases[1].code, EventTouch::EventCode::MOVED);
    EXPECT_EQ(phases[1].points, std::vector<Vec2>{Vec2(100, 100)});
    end({7});
}

// At a view scale of 2 (a frame twice the design, with borders left and
// right) touches land in design units, and on the world point under them.
TEST_F(GLViewTouchTest, AtAScaleOfTwoTouchesLandInDesignUnitsAndOnTheWorld)
{
    // The ratios are 2272 / 960 = 2.37 and 1280 / 640 = 2; the smaller wins. The picture is then
    // 1920 wide, leaving (2272 - 1920) / 2 = 176 pixels on each side.
    BareGLView* scaled = BareGLView::create(2272, 1280);
    scaled->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    ASSERT_FLOAT_EQ(scaled->getScaleX(), 2.0f);
    ASSERT_FLOAT_EQ(scaled->getViewPortRect().origin.x, 176.0f);
    Director* director = Director::getInstance();
    // getLocation converts through the director, so its window size and projection must match the
    // design before any touch is sent.
    director->setWinSize(Size(960, 640));
    director->setProjection(Director::Projection::_2D);
    Vec2 world;
    auto* listener = EventListenerTouchOneByOne::create();
    // Returning false declines the touch, so this listener gets no later phases for it. The
    // fixture's listener still records the event.
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        world = touch->getLocation();
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);

    struct Case
    {
        Vec2 frame;
        Vec2 inView;
        Vec2 inWorld;
    };
    // For the first case, (376 - 176) / 2 = 100 and 100 / 2 = 50 in the view, whose y runs down;
    // the world's y runs up, so it becomes 640 - 50 = 590. The other two are opposite corners of
    // the picture.
    const Case cases[] = {
        {{376, 100}, {100, 50}, {100, 590}},
        {{176, 0}, {0, 0}, {0, 640}},
        {{2096, 1280}, {960, 640}, {960, 0}},
    };
    intptr_t id = 1;
    for (const Case& c : cases) {
        float x = c.frame.x, y = c.frame.y;
        scaled->handleTouchesBegin(1, &id, &x, &y);
        ASSERT_FALSE(phases.empty());
        EXPECT_EQ(phases.back().points, std::vector<Vec2>{c.inView});
        EXPECT_NEAR(world.x, c.inWorld.x, 1e-3f);
        EXPECT_NEAR(world.y, c.inWorld.y, 1e-3f);
        // Lifts the finger so that each case begins with a fresh touch in a free slot. The end is
        // logged too, but the next begin follows it before phases.back() is read again.
        scaled->handleTouchesEnd(1, &id, &x, &y);
        ++id;
    }
}

TEST_F(GLViewTouchTest, FifteenSlotsAndTheSixteenthTouchIsDropped)
{
    std::vector<intptr_t> ids;
    // Ids are spread out in thousands so they cannot be mistaken for slot numbers, which run from
    // 0 to 14.
    for (intptr_t id = 1; id <= 16; ++id) ids.push_back(id * 1000);
    begin(ids);
    ASSERT_EQ(phases.size(), 1u);
    std::vector<int> expectedSlots;
    for (int slot = 0; slot < 15; ++slot) expectedSlots.push_back(slot);
    EXPECT_EQ(phases[0].slots, expectedSlots);
    EXPECT_EQ(view->getLiveTouchCount(), 15);

    // The dropped touch's later phases carry an unknown id: no event.
    end({16000});
    EXPECT_EQ(phases.size(), 1u);

    // Lifting one finger frees its slot for the next begin, lowest first.
    end({1000});
    begin({17000});
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(phases[2].slots, std::vector<int>{0});

    // Makes ids match the fifteen live touches: 1000 was lifted, and the dropped 16000 at the back
    // is replaced by 17000, which took its place.
    ids.erase(ids.begin());
    ids.back() = 17000;
    cancel(ids);
    EXPECT_EQ(view->getLiveTouchCount(), 0);
}

TEST_F(GLViewTouchTest, RepeatedBeginsAndUnknownIdsAreSkipped)
{
    begin({1});
    begin({1});
    EXPECT_EQ(phases.size(), 1u) << "a second begin for a live id is dropped";

    // End for a known and an unknown id: only the known touch is carried.
    end({1, 2});
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[1].code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(phases[1].slots, std::vector<int>{0});

    // Moves and cancels of ids that are not down do nothing.
    intptr_t id = 3;
    float x = 0, y = 0;
    view->handleTouchesMove(1, &id, &x, &y);
    cancel({3});
    EXPECT_EQ(phases.size(), 2u);
}

TEST_F(GLViewTouchTest, CancelFreesTheSlotAndReusesTheLowest)
{
    // Touch 10 takes slot 0 and touch 11 takes slot 1. Cancelling 10 leaves a gap below a live
    // touch, and 12 must fill that gap instead of taking slot 2.
    begin({10, 11});
    cancel({10});
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[1].code, EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(phases[1].slots, std::vector<int>{0});
    begin({12});
    EXPECT_EQ(phases[2].slots, std::vector<int>{0});
    end({11, 12});
    EXPECT_EQ(view->getLiveTouchCount(), 0);
}

TEST_F(GLViewTouchTest, CancelAllTouchesReclaimsTouchesWhoseEndNeverCame)
{
    // Minus the 88-pixel border these are design x 100 and 200. Distinct points show that each
    // touch keeps its own last position.
    float xs[] = {188, 288}, ys[] = {10, 20};
    intptr_t ids[] = {5, 6};
    view->handleTouchesBegin(2, ids, xs, ys);
    view->cancelAllTouches();
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[1].code, EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(phases[1].slots, (std::vector<int>{0, 1}));
    // Cancelled at their last positions.
    EXPECT_EQ(phases[1].points, (std::vector<Vec2>{Vec2(100, 10), Vec2(200, 20)}));
    EXPECT_EQ(view->getLiveTouchCount(), 0);

    // All fifteen slots are free again, and nothing is left to cancel.
    std::vector<intptr_t> many;
    for (intptr_t id = 100; id < 115; ++id) many.push_back(id);
    begin(many);
    EXPECT_EQ(phases.back().slots.size(), 15u);
    view->cancelAllTouches();
    view->cancelAllTouches();
    // Begin, cancel, begin, cancel: the second cancelAllTouches in a row finds no live touch and
    // adds no event.
    EXPECT_EQ(phases.size(), 4u);
}

TEST_F(GLViewTouchTest, TouchesStillDownAreReleasedWithTheView)
{
    // Leak checking covers this: the view's destructor drops the table's
    // references of touches whose end never came.
    begin({1, 2, 3});
    EXPECT_EQ(view->getLiveTouchCount(), 3);
}

} // namespace
} // namespace ember

/*
 * Tests layers in two parts. The first checks the corner colours and positions that colour and
 * gradient layers compute, without GL, by reading them back after creation and after each change.
 * The second puts layers that log their handler calls into a scene, sends touches, keys and
 * accelerometer samples, and compares the log to see which handlers were reached. Layers take
 * their default size from the director's window size, so that has to be set before they are
 * created.
 */
#include "ember/2d/Layer.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "ember/base/EventAcceleration.h"
#include "ember/base/EventKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/platform/AccelerometerSource.h"
#include "tests/ember/base/EventTestSupport.h"

namespace ember {
namespace {

using Code = EventTouch::EventCode;
using test::CallLog;
using test::TouchSet;

// Compares with a tolerance because the expected values are rounded decimals of byte fractions,
// such as 128 / 255 written as 0.5019608.
void expectColor(const Color4F& actual, const Color4F& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

// --- colour and gradient layers (no GL) -----------------------------------------

class LayerColorTest : public ::testing::Test
{
protected:
    void SetUp() override { Director::getInstance()->setWinSize(Size(960, 640)); }
    void TearDown() override
    {
        // The pool goes first, so that autoreleased layers are let go while the director still
        // exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }
};

TEST_F(LayerColorTest, ColourBecomesFourEqualCornerColours)
{
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128));
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < 4; ++i)
        expectColor(layer->getCornerColors()[i], Color4F(1, 0, 0, 0.5019608f));
    // The corners keep red at 1 and carry the alpha apart, not multiplied in, so the source factor
    // has to be the source alpha.
    EXPECT_EQ(layer->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(layer->getContentSize(), Size(960, 640));
    EXPECT_EQ(layer->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");

    // Opacity changes reach the corners.
    layer->setOpacity(255);
    expectColor(layer->getCornerColors()[3], Color4F(1, 0, 0, 1));
}

TEST_F(LayerColorTest, DefaultIsTransparentBlackOverTheWindow)
{
    LayerColor* layer = LayerColor::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), Size(960, 640));
    for (int i = 0; i < 4; ++i)
        expectColor(layer->getCornerColors()[i], Color4F(0, 0, 0, 0));
    // With the anchor ignored, a layer's position places its lower left corner, not its anchor
    // point.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
}

TEST_F(LayerColorTest, CornersFollowTheContentSize)
{
    LayerColor* layer = LayerColor::create(Color4B(1, 2, 3, 4), 30, 20);
    ASSERT_NE(layer, nullptr);
    // Corners run (0, 0), (w, 0), (0, h), (w, h). The pointer is taken once and read again after
    // the resize, so the layer has to rewrite the same array.
    const Vec2* corners = layer->getCornerPositions();
    EXPECT_EQ(corners[3], Vec2(30, 20));

    layer->setContentSize(Size(100, 50));
    EXPECT_EQ(corners[0], Vec2(0, 0));
    EXPECT_EQ(corners[1], Vec2(100, 0));
    EXPECT_EQ(corners[2], Vec2(0, 50));
    EXPECT_EQ(corners[3], Vec2(100, 50));
}

TEST_F(LayerColorTest, DrawTransformsTheCornersIntoWorldSpace)
{
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 100, 50);
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    parent->addChild(layer);
    layer->setPosition(5, 5);
    layer->setScale(2.0f);

    // No renderer: the command is built but not queued.
    parent->visit(nullptr, Mat4::IDENTITY, FLAGS_TRANSFORM_DIRTY);
    // The layer's origin sits at (15, 25); the scale works about its centre
    // (50, 25).
    const Vec3* world = layer->getTransformedCorners();
    // Worked out for x: the centre lies at 15 + 50 = 65 and the doubled half width is 100, giving
    // -35 and 165. For y: the centre is at 25 + 25 = 50 and the doubled half height is 50, giving
    // 0 and 100.
    EXPECT_EQ(world[0], Vec3(-35, 0, 0));
    EXPECT_EQ(world[1], Vec3(165, 0, 0));
    EXPECT_EQ(world[2], Vec3(-35, 100, 0));
    EXPECT_EQ(world[3], Vec3(165, 100, 0));
}

TEST_F(LayerColorTest, GradientRunsDownByDefault)
{
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    ASSERT_NE(layer, nullptr);
    // The y axis points up, so (0, -1) runs from the upper edge to the lower one.
    EXPECT_EQ(layer->getVector(), Vec2(0, -1));
    EXPECT_TRUE(layer->isCompressedInterpolation());
    const Color4F* colors = layer->getCornerColors();
    // Upper corners (0, h) and (w, h) show the start, lower ones the end.
    expectColor(colors[2], Color4F(1, 0, 0, 1));
    expectColor(colors[3], Color4F(1, 0, 0, 1));
    expectColor(colors[0], Color4F(0, 0, 1, 1));
    expectColor(colors[1], Color4F(0, 0, 1, 1));
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | Tag = -1>");
}

TEST_F(LayerColorTest, GradientCornersFollowTheDirection)
{
    struct Case
    {
        Vec2 direction;
        float c[4]; // share of the start colour at each corner
    };
    // Only the direction counts, not its length: (-3, 0) still gives full shares of 0 and 1. On
    // the diagonal the two side corners get equal halves, as on a unit square. Measured in pixels,
    // a 960 by 640 layer would give them 0.4 and 0.6.
    const Case cases[] = {
        {Vec2(0, 0), {1, 1, 1, 1}},           // no direction: solid start colour
        {Vec2(1, 1), {1, 0.5f, 0.5f, 0}},     // (0, 0) start, (w, h) end
        {Vec2(-3, 0), {0, 1, 0, 1}},          // leftwards: right edge start
    };
    for (const Case& c : cases) {
        // Names the direction in a failure message, since the checks inside `expectColor` report
        // the same lines for each case.
        SCOPED_TRACE(testing::Message() << "direction " << c.direction.x << "," << c.direction.y);
        // Going from opaque white to transparent black makes each of the four channels equal to
        // the start colour's share, so one number per corner describes the whole colour.
        LayerGradient* layer = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 0), c.direction);
        for (int i = 0; i < 4; ++i)
            expectColor(layer->getCornerColors()[i], Color4F(c.c[i], c.c[i], c.c[i], c.c[i]));
    }
}

TEST_F(LayerColorTest, GradientOpacitiesScaleWithTheNodeOpacity)
{
    LayerGradient* layer = LayerGradient::create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 51));
    // 51 / 255 is exactly 0.2, and the end colour's own alpha is 51 too. The node opacity
    // multiplies the alpha of each end and does not replace it.
    layer->setOpacity(51);
    // Start alpha = 0.2 × 1, end alpha = 0.2 × 0.2.
    EXPECT_NEAR(layer->getCornerColors()[3].a, 0.2f, 1e-6f);
    EXPECT_NEAR(layer->getCornerColors()[0].a, 0.04f, 1e-6f);
}

TEST_F(LayerColorTest, GradientColourChangesRecomputeTheCorners)
{
    LayerGradient* layer = LayerGradient::create();
    ASSERT_NE(layer, nullptr);
    // Created without arguments, the gradient is opaque black, unlike the plain colour layer,
    // which starts out transparent.
    expectColor(layer->getCornerColors()[3], Color4F(0, 0, 0, 1));

    layer->setStartColor(Color3B(0, 255, 0));
    expectColor(layer->getCornerColors()[3], Color4F(0, 1, 0, 1));
    EXPECT_EQ(layer->getStartColor(), Color3B(0, 255, 0));

    layer->setEndColor(Color3B(255, 0, 0));
    expectColor(layer->getCornerColors()[0], Color4F(1, 0, 0, 1));

    // Turns the gradient over: corner 0, which showed the red end colour until now, has to show
    // the green start colour.
    layer->setVector(Vec2(0, 1));
    expectColor(layer->getCornerColors()[0], Color4F(0, 1, 0, 1));

    // The start colour also arrives through the parent's colour cascade.
    Node* parent = Node::create();
    // Without this the parent's colour would not be passed down. The parent's black multiplies the
    // green start colour to black, and corner 0 is the one to look at because the start now lies
    // at the bottom.
    parent->setCascadeColorEnabled(true);
    parent->addChild(layer);
    parent->setColor(Color3B(0, 0, 0));
    expectColor(layer->getCornerColors()[0], Color4F(0, 0, 0, 1));
}

// --- input routing ----------------------------------------------------------------

// Records every handler call as "<name>:<handler>:<detail>".
class RecordingLayer : public Layer
{
public:
    static RecordingLayer* create(const std::string& name, CallLog* log)
    {
        auto* layer = new (std::nothrow) RecordingLayer();
        layer->init();
        layer->_name = name;
        // The log is borrowed, not owned, so it must outlive the layer's last handler call.
        layer->_log = log;
        layer->autorelease();
        return layer;
    }

    bool onTouchBegan(Touch* touch, Event* event) override
    {
        record("began", touch->getID());
        // Passes on the base class's answer, so the tests show whether a plain layer claims a
        // touch. The other handlers return nothing and only record.
        return Layer::onTouchBegan(touch, event);
    }
    void onTouchMoved(Touch* touch, Event*) override { record("moved", touch->getID()); }
    void onTouchEnded(Touch* touch, Event*) override { record("ended", touch->getID()); }
    void onTouchCancelled(Touch* touch, Event*) override { record("cancelled", touch->getID()); }
    // The all-at-once handlers log how many touches came in, not their ids: two touches give
    // "a:touchesBegan:2".
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override { record("touchesBegan", touches.size()); }
    void onTouchesMoved(const std::vector<Touch*>& touches, Event*) override { record("touchesMoved", touches.size()); }
    void onTouchesEnded(const std::vector<Touch*>& touches, Event*) override { record("touchesEnded", touches.size()); }
    void onTouchesCancelled(const std::vector<Touch*>& touches, Event*) override
    {
        record("touchesCancelled", touches.size());
    }
    void onAcceleration(Acceleration* acceleration, Event*) override
    {
        // The cast drops the fraction, so the entry carries whole units of x.
        record("acceleration", static_cast<long>(acceleration->x));
    }
    void onKeyPressed(EventKeyboard::KeyCode key, Event*) override { record("keyPressed", static_cast<long>(key)); }
    void onKeyReleased(EventKeyboard::KeyCode key, Event*) override { record("keyReleased", static_cast<long>(key)); }

private:
    void record(const char* handler, long detail)
    {
        _log->push_back(_name + ":" + handler + ":" + std::to_string(detail));
    }

    std::string _name;
    CallLog* _log = nullptr;
};

class LayerInputTest : public test::RunningSceneTest
{
protected:
    void TearDown() override
    {
        // The source is a singleton, so its enabled state and interval would otherwise carry over
        // into the next test.
        AccelerometerSource::destroyInstance();
        RunningSceneTest::TearDown();
    }

    RecordingLayer* addLayer(const std::string& name)
    {
        RecordingLayer* layer = RecordingLayer::create(name, &calls);
        scene->addChild(layer);
        return layer;
    }

    CallLog send(Code code, const std::vector<Touch*>& touches)
    {
        calls.clear();
        test::dispatchTouches(dispatcher, code, touches);
        return calls;
    }
};

TEST_F(LayerInputTest, AllAtOnceTouchesReachTheTouchesHandlers)
{
    RecordingLayer* layer = addLayer("a");
    layer->setTouchEnabled(true);
    // If this registered a second listener, the BEGAN below would be logged twice and the
    // comparison would fail.
    layer->setTouchEnabled(true); // a second switch-on registers nothing more
    ASSERT_NE(layer->getTouchListener(), nullptr);
    EXPECT_EQ(layer->getTouchListener()->getType(), EventListener::Type::TOUCH_ALL_AT_ONCE);

    TouchSet touches(2);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), (CallLog{"a:touchesBegan:2"}));
    EXPECT_EQ(send(Code::MOVED, touches.all()), (CallLog{"a:touchesMoved:2"}));
    EXPECT_EQ(send(Code::ENDED, touches.all()), (CallLog{"a:touchesEnded:2"}));
    // Arrives even though ENDED has already gone out: all-at-once delivery does not depend on a
    // claim made earlier.
    EXPECT_EQ(send(Code::CANCELLED, touches.all()), (CallLog{"a:touchesCancelled:2"}));

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), CallLog{});

    layer->setTouchEnabled(true);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), (CallLog{"a:touchesBegan:2"}));
}

TEST_F(LayerInputTest, OneByOneModeClaimsAndSwallowsByDefault)
{
    RecordingLayer* front = addLayer("front");
    RecordingLayer* back = addLayer("back");
    // "front" was added first, so at equal z order "back" would be drawn over it and be asked
    // first.
    front->setLocalZOrder(1);
    for (RecordingLayer* layer : {front, back}) {
        layer->setTouchEnabled(true);
        // The mode changes after touch was switched on, so the layer has to swap the all-at-once
        // listener it already has for a one-by-one one.
        layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    }
    auto* listener = static_cast<EventListenerTouchOneByOne*>(front->getTouchListener());
    ASSERT_EQ(listener->getType(), EventListener::Type::TOUCH_ONE_BY_ONE);
    EXPECT_TRUE(listener->isSwallowTouches());

    // The layer drawn in front gets it first, claims it and swallows it.
    TouchSet touches(1);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), (CallLog{"front:began:0"}));
    EXPECT_EQ(send(Code::MOVED, touches.all()), (CallLog{"front:moved:0"}));
    EXPECT_EQ(send(Code::ENDED, touches.all()), (CallLog{"front:ended:0"}));

    // Without swallowing, both claim it.
    front->setSwallowsTouches(false);
    // Fetches the listener anew instead of using `listener`, which the setter may have replaced.
    EXPECT_FALSE(static_cast<EventListenerTouchOneByOne*>(front->getTouchListener())->isSwallowTouches());
    EXPECT_EQ(send(Code::BEGAN, touches.all()), (CallLog{"front:began:0", "back:began:0"}));
    EXPECT_EQ(send(Code::CANCELLED, touches.all()), (CallLog{"front:cancelled:0", "back:cancelled:0"}));
}

TEST_F(LayerInputTest, ModeAndSwallowOnlyStoreWhileTouchIsOff)
{
    RecordingLayer* layer = addLayer("a");
    // Set before there is a listener, the two values must be remembered and applied once touch is
    // switched on. Both differ from the defaults, all at once and swallowing, so a forgotten value
    // would show.
    layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    layer->setSwallowsTouches(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);

    layer->setTouchEnabled(true);
    auto* listener = static_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->getType(), EventListener::Type::TOUCH_ONE_BY_ONE);
    EXPECT_FALSE(listener->isSwallowTouches());
}

TEST_F(LayerInputTest, KeyboardEventsReachTheKeyHandlers)
{
    RecordingLayer* layer = addLayer("a");
    // The keypad switch turns on the keyboard listener; the two names share one state.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    ASSERT_NE(layer->getKeyboardListener(), nullptr);

    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
    dispatcher->dispatchEvent(&pressed);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&released);
    // Builds the key's number in the same way as the recording handlers do, so the test does not
    // depend on the enum's actual value.
    const std::string back = std::to_string(static_cast<long>(EventKeyboard::KeyCode::KEY_BACK));
    EXPECT_EQ(calls, (CallLog{"a:keyPressed:" + back, "a:keyReleased:" + back}));

    layer->setKeyboardEnabled(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
    calls.clear();
    // Sends the earlier press once more: with the listener gone it must leave the cleared log
    // empty.
    dispatcher->dispatchEvent(&pressed);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LayerInputTest, AccelerometerSwitchDrivesTheDeviceAndRoutesSamples)
{
    AccelerometerSource* source = AccelerometerSource::getInstance();
    RecordingLayer* layer = addLayer("a");
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(source->isEnabled());

    source->feedSample(3.0, 0.0, 0.0, 1.0);
    ASSERT_EQ(calls.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The recorded value is left open.
    EXPECT_EQ(calls[0].rfind("a:acceleration:", 0), 0u);

    // While the accelerometer is on, a new interval goes straight to the source. After the
    // switch-off below, 0.25 must not replace the 0.5.
    layer->setAccelerometerInterval(0.5);
    EXPECT_FLOAT_EQ(source->getInterval(), 0.5f);

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(source->isEnabled());
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
    // Off: the interval is left alone.
    layer->setAccelerometerInterval(0.25);
    EXPECT_FLOAT_EQ(source->getInterval(), 0.5f);
}

TEST_F(LayerInputTest, AccelerometerIntervalWaitsForARunningLayer)
{
    AccelerometerSource* source = AccelerometerSource::getInstance();
    // Left out of the scene on purpose, so the layer is enabled but not running.
    RecordingLayer* layer = RecordingLayer::create("loose", &calls);
    layer->setAccelerometerEnabled(true);
    // Read instead of assumed, so the test holds whatever interval the source starts with.
    const float before = source->getInterval();
    layer->setAccelerometerInterval(0.5);
    EXPECT_FLOAT_EQ(source->getInterval(), before);
    layer->setAccelerometerEnabled(false);
}

// Uses no fixture, so it sets the window size and cleans up by itself. The defaults matter
// together: a plain layer starts in all-at-once mode, so its claim and its swallowing come into
// play only after a switch to one by one.
TEST(LayerBaseTest, BaseHandlersClaimOneByOneTouchesOnly)
{
    Director::getInstance()->setWinSize(Size(320, 240));
    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), Size(320, 240));
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");
    EXPECT_EQ(layer->getTouchMode(), Layer::TouchMode::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    Touch touch;
    EXPECT_TRUE(layer->onTouchBegan(&touch, nullptr));
    PoolManager::getInstance()->getCurrentPool()->clear();
    Director::destroyInstance();
}

} // namespace
} // namespace ember

// The animate action: split times, loops, skipped frames, the frame
// notification, restoring the original frame, reversing.
#include <gtest/gtest.h>

#include <vector>

#include "SpriteTestSupport.h"

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/Animation.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"

namespace ember {
namespace {

// Gives each test a sprite showing a start frame, and four other frames to animate it with. Tests
// call update() with chosen progress values, so no real time passes, and read the result through
// shown().
class AnimateTest : public test::SpriteResourceTest
{
protected:
    void SetUp() override
    {
        SpriteResourceTest::SetUp();
        // A skip in the base class only ends the base SetUp(), so this one has to return by itself
        // before it makes a texture.
        if (IsSkipped()) return;
        page = test::makeTexture(64, 64);
        ASSERT_NE(page, nullptr);
        // The four frames lie side by side in the top row of the page. The start frame has another
        // place and size, so it can be told from all of them.
        for (int i = 0; i < 4; ++i) frames.push_back(SpriteFrame::createWithTexture(page, Rect(8.0f * i, 0, 8, 8)));
        start = SpriteFrame::createWithTexture(page, Rect(0, 32, 16, 16));
        sprite = Sprite::createWithSpriteFrame(start);
    }

    // Frames 0-3 with the given units; frames whose info flag is set carry
    // {"index": i}.
    Animation* animation(std::initializer_list<float> units, float delay = 0.1f, unsigned int loops = 1,
                         bool withInfo = false)
    {
        // Unit i belongs to frames[i], which is read without a bounds check, so at most four units
        // may be given.
        Vector<AnimationFrame*> list;
        int i = 0;
        for (float u : units) {
            ValueMap info;
            // Frame 1 is left without information even when the flag is set, which gives the
            // notification test one frame that must stay silent.
            if (withInfo && i != 1) info["index"] = i;
            list.pushBack(AnimationFrame::create(frames[static_cast<size_t>(i)], u, info));
            ++i;
        }
        return Animation::create(list, delay, loops);
    }

    // The index of the frame the sprite shows, -1 for none of them.
    int shown() const
    {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->isFrameDisplayed(frames[i])) return static_cast<int>(i);
        return -1;
    }

    // Plain pointers: the fixture neither retains nor releases these objects.
    Texture2D* page = nullptr;
    std::vector<SpriteFrame*> frames;
    SpriteFrame* start = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, FramesStartAtTheirSplitTimes)
{
    // The units add up to 5, at 0.1 seconds each. A frame starts at the units before it divided by
    // 5, so the double frame 2 runs from 2/5 to 4/5. A split time already belongs to the frame
    // that starts there: 0.2 shows frame 1.
    Animate* animate = Animate::create(animation({1, 1, 2, 1}));
    ASSERT_NE(animate, nullptr);
    EXPECT_NEAR(animate->getDuration(), 0.5f, 1e-6f);
    animate->startWithTarget(sprite);
    // Split times 0, 0.2, 0.4, 0.8.
    const struct
    {
        float t;
        int frame;
    } steps[] = {{0.0f, 0}, {0.19f, 0}, {0.2f, 1}, {0.39f, 1}, {0.4f, 2}, {0.79f, 2}, {0.8f, 3}, {1.0f, 3}};
    for (const auto& step : steps) {
        animate->update(step.t);
        EXPECT_EQ(shown(), step.frame) << "t = " << step.t;
        EXPECT_EQ(animate->getCurrentFrameIndex(), step.frame) << "t = " << step.t;
    }
}

TEST_F(AnimateTest, LoopsStartOverAndTheBlendFunctionStays)
{
    Vector<AnimationFrame*> two;
    two.pushBack(AnimationFrame::create(frames[0], 1, ValueMap()));
    two.pushBack(AnimationFrame::create(frames[1], 1, ValueMap()));
    // Two units of 0.1 seconds played twice last 0.4 seconds. Progress times the loop count gives
    // the loop and the place in it: 0.55 * 2 = 1.1 is loop 1 at 0.1, before the second frame's
    // split at 0.5.
    Animate* animate = Animate::create(Animation::create(two, 0.1f, 2));
    EXPECT_NEAR(animate->getDuration(), 0.4f, 1e-6f);
    // Set before the start, so that the last check covers every frame change in between.
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    animate->startWithTarget(sprite);
    animate->update(0.3f); // loop 0 at 0.6
    EXPECT_EQ(shown(), 1);
    animate->update(0.55f); // loop 1 at 0.1
    EXPECT_EQ(shown(), 0);
    animate->update(0.8f); // loop 1 at 0.6
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(AnimateTest, ALongFrameShowsEverySkippedFrameAndAnnouncesThoseWithInfo)
{
    std::vector<int> announced;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // A view would switch it on.
    dispatcher->setEnabled(true);
    EventListenerCustom* listener =
        dispatcher->addCustomEventListener(Animate::FRAME_DISPLAYED_NOTIFICATION, [&](EventCustom* event) {
            auto* info = static_cast<AnimationFrameDisplayedInfo*>(event->getUserData());
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->target, sprite);
            // The frame must already be on the sprite when its event arrives, even if the same
            // update goes on to later frames.
            EXPECT_EQ(shown(), info->userInfo->at("index").asInt());
            announced.push_back(info->userInfo->at("index").asInt());
        });
    ASSERT_NE(listener, nullptr);

    // Frame 1 carries no information.
    Animate* animate = Animate::create(animation({1, 1, 1, 1}, 0.1f, 1, true));
    animate->startWithTarget(sprite);
    animate->update(0.1f);
    EXPECT_EQ(announced, std::vector<int>({0}));
    // Four equal frames split at 0, 0.25, 0.5 and 0.75. Going from 0.1 to 0.9 passes the last
    // three splits in one update, and each of those frames is shown in turn instead of only the
    // last.
    animate->update(0.9f);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(announced, std::vector<int>({0, 2, 3}));
    // Nothing new: nothing announced.
    animate->update(0.95f);
    EXPECT_EQ(announced.size(), 3u);
    // The callback refers to locals of this test, so it has to be gone before they are.
    dispatcher->removeEventListener(listener);
}

TEST_F(AnimateTest, RestoringPutsBackTheFrameFromTheStart)
{
    Animation* restoring = animation({1, 1});
    restoring->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(restoring);
    animate->startWithTarget(sprite);
    // Reaching the end does not restore anything yet; the last frame stays until stop().
    animate->update(1.0f);
    EXPECT_EQ(shown(), 1);
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(start));

    // Without the flag, stop() leaves the last frame on the sprite.
    Animate* keeping = Animate::create(animation({1, 1}));
    keeping->startWithTarget(sprite);
    keeping->update(1.0f);
    keeping->stop();
    EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateTest, ReverseAndCloneKeepTimingAndFlags)
{
    Animation* original = animation({1, 2, 1}, 0.1f, 2);
    original->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(original);

    Animate* reversed = animate->reverse();
    ASSERT_NE(reversed, nullptr);
    const auto& backwards = reversed->getAnimation()->getFrames();
    ASSERT_EQ(backwards.size(), 3u);
    EXPECT_EQ(backwards.at(0)->getSpriteFrame()->getRect(), frames[2]->getRect());
    EXPECT_EQ(backwards.at(1)->getDelayUnits(), 2.0f);
    // Reversing copies the frame objects, unlike clone() below, which makes a new animation around
    // the same ones.
    EXPECT_NE(backwards.at(0), original->getFrames().at(2));
    EXPECT_EQ(reversed->getAnimation()->getLoops(), 2u);
    EXPECT_TRUE(reversed->getAnimation()->getRestoreOriginalFrame());
    // Order does not affect the length: both last 4 units * 0.1 seconds * 2 loops = 0.8 seconds.
    EXPECT_NEAR(reversed->getDuration(), animate->getDuration(), 1e-6f);

    Animate* copy = animate->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getAnimation(), original);
    EXPECT_EQ(copy->getAnimation()->getFrames().at(0), original->getFrames().at(0));
}

TEST_F(AnimateTest, NullAnimationsAndTargetsThatAreNoSpritesDoNothing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Animate::initWithAnimation: argument Animation must be non-nullptr"),
              std::string::npos);

    Node* node = Node::create();
    Animation* restoring = animation({1, 1});
    // Restoring is switched on so that stop() is also tried with it on a target that is no sprite.
    restoring->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(restoring);
    testing::internal::CaptureStdout();
    animate->startWithTarget(node);
    animate->update(0.5f);
    animate->update(1.0f);
    animate->stop();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("not a sprite"), std::string::npos);
    // The first and the last match being the same place means the message appears once, although
    // two updates and a stop followed the start.
    EXPECT_EQ(output.find("not a sprite"), output.rfind("not a sprite")) << "logged once";

    // An animation without frames or time runs without effect.
    Animate* empty = Animate::create(Animation::create());
    ASSERT_NE(empty, nullptr);
    empty->startWithTarget(sprite);
    empty->update(1.0f);
    // The sprite was not touched by the action on the plain node, so it must still show its start
    // frame after the empty animation.
    EXPECT_TRUE(sprite->isFrameDisplayed(start));
}

} // namespace
} // namespace ember

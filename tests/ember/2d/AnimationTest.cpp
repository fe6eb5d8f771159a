// Animations and their frames built in code, and the animation cache.
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"

#include "ember/2d/Animation.h"
#include "ember/2d/SpriteFrame.h"

namespace ember {
namespace {

// Makes sprite frames that differ only in their x position on one shared texture.
class AnimationTest : public test::SpriteResourceTest
{
protected:
    SpriteFrame* frame(float x)
    {
        // The texture is made by the first call and reused by later ones, so tests that need no
        // frame create none.
        if (!page) page = test::makeTexture(64, 64);
        return SpriteFrame::createWithTexture(page, Rect(x, 0, 8, 8));
    }
    Texture2D* page = nullptr;
};

TEST_F(AnimationTest, AddingFramesSumsTheirUnits)
{
    Animation* animation = Animation::create();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_EQ(animation->getDelayPerUnit(), 0.0f);
    // A sprite frame added this way counts as one unit. The delay is set only afterwards and still
    // applies, so the duration is worked out from the current values: 3 * 0.1 = 0.3.
    for (float x : {0.0f, 8.0f, 16.0f}) animation->addSpriteFrame(frame(x));
    animation->setDelayPerUnit(0.1f);
    EXPECT_EQ(animation->getTotalDelayUnits(), 3.0f);
    EXPECT_NEAR(animation->getDuration(), 0.3f, 1e-6f);
    EXPECT_EQ(animation->getFrames().at(2)->getDelayUnits(), 1.0f);
    EXPECT_TRUE(animation->getFrames().at(2)->getUserInfo().empty());

    Vector<AnimationFrame*> frames;
    const float units[] = {1.0f, 2.0f, 0.5f};
    for (float u : units) frames.pushBack(AnimationFrame::create(frame(0), u, ValueMap()));
    Animation* timed = Animation::create(frames, 0.2f, 3);
    EXPECT_EQ(timed->getTotalDelayUnits(), 3.5f);
    EXPECT_EQ(timed->getLoops(), 3u);
    // The duration covers a single loop: 3.5 units * 0.2 seconds = 0.7, not three times that.
    EXPECT_NEAR(timed->getDuration(), 0.7f, 1e-6f);
}

TEST_F(AnimationTest, ClonesShareFramesAndFrameClonesCopyTheirSpriteFrame)
{
    Animation* animation = Animation::create();
    animation->addSpriteFrame(frame(0));
    animation->setRestoreOriginalFrame(true);
    AnimationFrame* first = animation->getFrames().at(0);
    // Taken before cloning, because the copy's frame list must add exactly one reference to the
    // shared frame.
    const auto before = first->getReferenceCount();

    Animation* copy = animation->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFrames().at(0), first);
    EXPECT_EQ(first->getReferenceCount(), before + 1);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());

    ValueMap info{{"step", 3}};
    AnimationFrame* withInfo = AnimationFrame::create(frame(8), 2.0f, info);
    AnimationFrame* frameCopy = withInfo->clone();
    // Cloning a single frame goes deeper than cloning an animation: the sprite frame is a new
    // object with an equal rectangle.
    EXPECT_NE(frameCopy->getSpriteFrame(), withInfo->getSpriteFrame());
    EXPECT_EQ(frameCopy->getSpriteFrame()->getRect(), withInfo->getSpriteFrame()->getRect());
    EXPECT_EQ(frameCopy->getDelayUnits(), 2.0f);
    EXPECT_EQ(frameCopy->getUserInfo().at("step").asInt(), 3);
}

TEST_F(AnimationTest, RetainedAnimationsBelongToTheCaller)
{
    Animation* kept = Animation::createRetained();
    ASSERT_NE(kept, nullptr);
    // Clearing the pool would release an autoreleased animation. The count staying at 1 shows that
    // the only reference is the caller's, who has to release it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

TEST_F(AnimationTest, CacheHoldsOnlyWhatWasPlaced)
{
    AnimationCache* cache = AnimationCache::getInstance();
    // An unknown name gives null, both before anything is added and after removal.
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    Animation* walk = Animation::create();
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), walk);
    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
}

} // namespace
} // namespace ember

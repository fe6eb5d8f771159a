/*
 * Checks how fades and tints write a node's opacity and colour, and how a fade's reverse finds its
 * way back to the opacity it started from. Actions are driven by bare update calls with a
 * progress, by steps through the fixture's run, or by an ActionManager. An action's first step
 * counts as time zero, so the lists of deltas open with 0.0f.
 */
#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionManager.h"

namespace ember::test {
namespace {

using ActionAppearanceTest = ActionTest;

// Progress is fed straight to update, past the step timing. The value is from + (to - from) * t
// with its fraction cut: 200 + (100 - 200) * 0.25 = 175, while both half-way fades over 255 come
// to 127.5 and must give 127, whichever way they run.
TEST_F(ActionAppearanceTest, FadesTruncateTowardZero)
{
    struct Case { std::uint8_t from; std::uint8_t to; float t; std::uint8_t expected; };
    const Case cases[] = {
        {255, 0, 0.5f, 127},   // 127.5
        {0, 255, 0.5f, 127},
        {100, 255, 1.0f, 255},
        {200, 100, 0.25f, 175},
        {10, 10, 0.7f, 10},
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setOpacity(c.from);
        auto* fade = FadeTo::create(1.0f, c.to);
        fade->startWithTarget(node);
        fade->update(c.t);
        EXPECT_EQ(node->getOpacity(), c.expected) << int(c.from) << " -> " << int(c.to) << " at " << c.t;
    }
}

TEST_F(ActionAppearanceTest, FadeInAndItsReverseReturnToTheStart)
{
    Node* node = Node::create();
    node->setOpacity(100);
    auto* fadeIn = FadeIn::create(1.0f);
    // The reverse is made before fadeIn has started, so it can't yet know the opacity 100. It has
    // to take that from fadeIn when its own half of the sequence begins.
    auto* sequence = Sequence::create(fadeIn, fadeIn->reverse(), nullptr);
    ActionManager manager;
    manager.addAction(sequence, node, false);
    manager.update(0.0f);
    EXPECT_EQ(node->getOpacity(), 100);
    manager.update(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    manager.update(0.5f);
    EXPECT_EQ(node->getOpacity(), 177); // 255 + (100 - 255) * 0.5, truncated
    manager.update(0.5f);
    EXPECT_EQ(node->getOpacity(), 100);
}

// The way back ends at 180, the opacity found when the fade out started, not at full opacity.
TEST_F(ActionAppearanceTest, FadeOutReverseFadesBackIn)
{
    Node* node = Node::create();
    node->setOpacity(180);
    auto* fadeOut = FadeOut::create(1.0f);
    run(fadeOut, node, {0.0f, 1.0f});
    EXPECT_EQ(node->getOpacity(), 0);
    run(fadeOut->reverse(), node, {0.0f, 1.0f});
    EXPECT_EQ(node->getOpacity(), 180);
}

TEST_F(ActionAppearanceTest, LinkedReverseOutlivesItsOriginal)
{
    Node* node = Node::create();
    // Node and both fades need references of their own here, as the pool's clear below drops the
    // ones that create left to it.
    node->retain();
    node->setOpacity(40);
    auto* fadeIn = FadeIn::create(1.0f);
    fadeIn->retain();
    FadeTo* back = fadeIn->reverse();
    back->retain();
    run(fadeIn, node, {0.0f, 1.0f});
    fadeIn->release();
    PoolManager::getInstance()->getCurrentPool()->clear(); // the original's last outside reference is gone

    run(back, node, {0.0f, 1.0f});
    EXPECT_EQ(node->getOpacity(), 40);
    back->release();
    node->release();
}

// A clone of a reverse loses the tie to the original fade. It fades to the plain 0, where the
// linked reverse would have gone back to 100.
TEST_F(ActionAppearanceTest, ClonesHaveNoLink)
{
    Node* node = Node::create();
    node->setOpacity(100);
    auto* fadeIn = FadeIn::create(1.0f);
    run(fadeIn, node, {0.0f});
    auto* copy = fadeIn->reverse()->clone();
    ASSERT_NE(copy, nullptr);
    run(copy, node, {0.0f, 1.0f});
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(FadeTo::create(1.0f, 9)->reverse(), nullptr);
}

// Half of the 2 s gives 127.5, 127.5 and 100.5, each cut to a whole number; the last step must
// land on the exact target colour.
TEST_F(ActionAppearanceTest, TintToBlendsEachChannel)
{
    Node* node = Node::create();
    node->setColor(Color3B(255, 0, 100));
    auto* tint = TintTo::create(2.0f, 0, 255, 101);
    run(tint, node, {0.0f, 1.0f});
    EXPECT_EQ(node->getColor(), Color3B(127, 127, 100));
    tint->step(1.0f);
    EXPECT_EQ(node->getColor(), Color3B(0, 255, 101));
    EXPECT_EQ(tint->reverse(), nullptr);
    auto* copy = tint->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
}

// Neither action was started, so update meets a null target and has to return; the test passes by
// getting to its end.
TEST_F(ActionAppearanceTest, FadesWithoutATargetDoNothing)
{
    auto* fade = FadeTo::create(1.0f, 0);
    fade->update(0.5f);
    auto* tint = TintTo::create(1.0f, 1, 2, 3);
    tint->update(0.5f);
    SUCCEED();
}

} // namespace
} // namespace ember::test

/*
 * Follows opacity, colour and camera mask from a node down to its descendants. The fixture builds
 * a fresh chain for a test, parent over child over grandchild; the test switches cascading on,
 * sets real values and reads back the displayed ones, which are a node's own value scaled by what
 * its parent displays. Real values must survive the scaling, because switching the cascade off has
 * to bring them back.
 */
#include <gtest/gtest.h>

#include "RecordingNode.h"

namespace ember::test {
namespace {

class NodeColorTest : public NodeTestBase
{
protected:
    void SetUp() override
    {
        parent = Node::create();
        child = Node::create();
        grandchild = Node::create();
        parent->addChild(child);
        child->addChild(grandchild);
    }

    Node* parent = nullptr;
    Node* child = nullptr;
    Node* grandchild = nullptr;
};

TEST_F(NodeColorTest, OpacityCascadeTruncatesEachStep)
{
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    grandchild->setOpacity(128);
    // The child's own opacity is still 255, so it shows 255 × 128 / 255 = 128, and that displayed
    // value is what scales the grandchild.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64); // 128 × 128 / 255 = 64.25
    EXPECT_EQ(grandchild->getOpacity(), 128);

    struct Case
    {
        uint8_t real;
        uint8_t parentOpacity;
        uint8_t displayed;
    };
    // Fractions are dropped: 200 × 100 / 255 = 78.43 gives 78, and 1 × 254 / 255 = 0.996 gives 0
    // where rounding would give 1.
    const Case cases[] = {{200, 100, 78}, {255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {1, 254, 0}};
    Node* n = Node::create();
    for (const Case& c : cases) {
        n->setOpacity(c.real);
        n->updateDisplayedOpacity(c.parentOpacity);
        EXPECT_EQ(n->getDisplayedOpacity(), c.displayed) << int(c.real) << " under " << int(c.parentOpacity);
    }
}

TEST_F(NodeColorTest, DisablingOpacityCascadeRestoresRealValues)
{
    parent->setCascadeOpacityEnabled(true);
    child->setOpacity(200);
    parent->setOpacity(100);
    EXPECT_EQ(child->getDisplayedOpacity(), 78);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
}

TEST_F(NodeColorTest, ColourCascadeAndItsDisabling)
{
    parent->setCascadeColorEnabled(true);
    child->setColor(Color3B(200, 255, 10));
    parent->setColor(Color3B(100, 128, 255));
    // Channel by channel: 200 × 100 / 255 = 78, 255 × 128 / 255 = 128, 10 × 255 / 255 = 10.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(78, 128, 10));
    EXPECT_EQ(child->getColor(), Color3B(200, 255, 10));
    // The child does not cascade: the grandchild stays white.
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);

    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 255, 10));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(100, 128, 255));
}

TEST_F(NodeColorTest, AddingToACascadingParentReachesTheNewChild)
{
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(51);
    parent->setColor(Color3B(0, 51, 255));
    Node* late = Node::create();
    late->setColor(Color3B(255, 255, 255));
    // No setter runs after this call, so adding the child must itself hand down the parent's
    // values.
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 51);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(0, 51, 255));
}

TEST_F(NodeColorTest, CameraMaskReachesTheSubtreeOnlyWhenAsked)
{
    parent->setCameraMask(4, false);
    EXPECT_EQ(parent->getCameraMask(), 4);
    EXPECT_EQ(child->getCameraMask(), 1);
    EXPECT_EQ(grandchild->getCameraMask(), 1);

    parent->setCameraMask(8);
    EXPECT_EQ(child->getCameraMask(), 8);
    EXPECT_EQ(grandchild->getCameraMask(), 8);
}

} // namespace
} // namespace ember::test

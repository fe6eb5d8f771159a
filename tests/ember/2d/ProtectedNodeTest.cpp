/*
 * Checks how a node keeps protected children apart from ordinary ones, and which operations reach
 * both lists. A fixture builds a recording owner for each test, and the recording nodes write
 * their calls to the log they share with it. Tests then compare that log, or the part of it for
 * one call, with the expected order. Where only state matters, plain nodes stand in for the
 * recording ones. The pool holds the nodes, so they stay valid until it is cleared.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingNode.h"

namespace ember::test {
namespace {

using Names = std::vector<std::string>;

class ProtectedNodeTest : public NodeTestBase
{
protected:
    // The owner is not retained: it lives until the pool is cleared, in TearDown at the latest.
    void SetUp() override { owner = RecordingProtectedNode::create("owner", &log); }

    // Visits the tree once and returns the names in draw order. The log is emptied first, so
    // earlier entries are lost.
    Names drawOrder()
    {
        log.clear();
        owner->visit(nullptr, Mat4::IDENTITY, 0);
        return namesOf(log, "draw");
    }

    RecordingProtectedNode* owner = nullptr;
};

TEST_F(ProtectedNodeTest, OrdinaryOperationsLeaveProtectedChildrenAlone)
{
    RecordingNode* part = node("part");
    owner->addProtectedChild(part, 0, 5);
    owner->addChild(node("child"), 0, 6);
    EXPECT_EQ(owner->getChildByTag(5), nullptr);
    EXPECT_EQ(owner->getProtectedChildByTag(5), part);
    EXPECT_EQ(owner->getProtectedChildByTag(6), nullptr);
    EXPECT_EQ(part->getParent(), owner);

    owner->removeAllChildren();
    EXPECT_EQ(owner->getChildrenCount(), 0u);
    EXPECT_EQ(owner->getProtectedChildren().size(), 1u);
    owner->removeChild(part); // not an ordinary child: nothing happens
    EXPECT_EQ(part->getParent(), owner);

    owner->removeProtectedChildByTag(5);
    EXPECT_TRUE(owner->getProtectedChildren().empty());
    EXPECT_EQ(part->getParent(), nullptr);
    // Removing a part that is already gone must do no harm. The pointer is still valid because the
    // pool holds a reference.
    owner->removeProtectedChild(part);
}

TEST_F(ProtectedNodeTest, DrawOrderInterleavesBothLists)
{
    owner->addChild(node("child-5"), -5);
    owner->addChild(node("child0"), 0);
    owner->addProtectedChild(node("part-1"), -1);
    owner->addProtectedChild(node("part0"), 0);
    // The owner draws after the negative orders. At order 0 the protected child comes before the
    // ordinary one.
    EXPECT_EQ(drawOrder(), (Names{"child-5", "part-1", "owner", "part0", "child0"}));

    // Index 1 is part0, as part-1 was added first and also has the lower order.
    RecordingNode* moved = static_cast<RecordingNode*>(owner->getProtectedChildren().at(1));
    owner->reorderProtectedChild(moved, -10);
    // The lists are not merged by order: part0 at -10 still draws after child-5 at -5, because
    // negative ordinary children go before negative protected ones.
    EXPECT_EQ(drawOrder(), (Names{"child-5", "part0", "part-1", "owner", "child0"}));
}

TEST_F(ProtectedNodeTest, LifeCycleReachesProtectedChildrenAfterOrdinaryOnes)
{
    owner->addChild(node("child"));
    owner->addProtectedChild(node("part"));
    owner->onEnter();
    EXPECT_EQ(namesOf(log, "onEnter"), (Names{"owner", "child", "part"}));
    EXPECT_TRUE(owner->getProtectedChildren().at(0)->isRunning());

    log.clear();
    RecordingNode* late = node("late");
    owner->addProtectedChild(late);
    // Compares the whole log, so a part added to a running owner must get onEnter at once and
    // nothing else.
    EXPECT_EQ(log, (CallLog{"late:onEnter"}));

    log.clear();
    owner->removeProtectedChild(late);
    EXPECT_EQ(log, (CallLog{"late:onExitTransitionDidStart", "late:onExit", "late:cleanup"}));

    log.clear();
    owner->onExit();
    owner->cleanup();
    EXPECT_EQ(namesOf(log, "onExit"), (Names{"owner", "child", "part"}));
    EXPECT_EQ(namesOf(log, "cleanup"), (Names{"owner", "child", "part"}));
}

TEST_F(ProtectedNodeTest, ProtectedChildrenFollowOpacityAndColourAlways)
{
    Node* child = Node::create();
    Node* part = Node::create();
    owner->addChild(child);
    owner->addProtectedChild(part);
    owner->setOpacity(128);
    owner->setColor(Color3B(0, 128, 255));
    // Cascading has not been turned on, yet the part follows; the ordinary child keeps its own
    // values.
    EXPECT_EQ(part->getDisplayedOpacity(), 128);
    EXPECT_EQ(part->getDisplayedColor(), Color3B(0, 128, 255));
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);

    owner->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    owner->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    // Turning the cascade off resets the part too, although it had followed the owner before the
    // cascade was on.
    EXPECT_EQ(part->getDisplayedOpacity(), 255);
    owner->setCascadeColorEnabled(true);
    owner->setCascadeColorEnabled(false);
    EXPECT_EQ(part->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(ProtectedNodeTest, CameraMaskReachesBothLists)
{
    Node* child = Node::create();
    Node* part = Node::create();
    owner->addChild(child);
    owner->addProtectedChild(part);
    owner->setCameraMask(2, false);
    // The second argument decides whether children are changed; with false the part keeps its mask
    // of 1.
    EXPECT_EQ(part->getCameraMask(), 1);
    owner->setCameraMask(4, true);
    EXPECT_EQ(child->getCameraMask(), 4);
    EXPECT_EQ(part->getCameraMask(), 4);
}

TEST_F(ProtectedNodeTest, DestructionCleansUpProtectedChildren)
{
    RecordingNode* part = node("part");
    // This extra reference keeps the part alive to be examined after the owner is destroyed.
    part->retain();
    owner->addProtectedChild(part);
    // Drops the only reference to the owner, so its destructor runs here. The owner pointer must
    // not be used afterwards.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(part->getParent(), nullptr);
    EXPECT_EQ(namesOf(log, "cleanup"), (Names{"part"}));
    part->release();
}

} // namespace
} // namespace ember::test

/*
 * Checks the order in which listeners tied to scene nodes hear a custom event, and how the node's
 * own state pauses, resumes or removes them. listenOn() ties a listener to a node, and the
 * listener writes its name into the shared log when called. dispatch() empties that log, sends the
 * event and returns the names in the order they answered. The expected order is the reverse of
 * drawing: what lies on top is asked first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"
#include "tests/ember/base/EventTestSupport.h"

namespace ember {
namespace {

using test::CallLog;

// The scene, the dispatcher and the call log come from RunningSceneTest. The listeners write to
// the fixture's log through this.
class EventSceneGraphTest : public test::RunningSceneTest
{
protected:
    EventListenerCustom* listenOn(Node* node, const std::string& name)
    {
        // The name is captured by value because the callback runs long after this call has
        // returned.
        auto* listener = EventListenerCustom::create("e", [this, name](EventCustom*) { calls.push_back(name); });
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    CallLog dispatch()
    {
        // Cleared before each dispatch, so a result holds the calls of that dispatch alone.
        calls.clear();
        dispatcher->dispatchCustomEvent("e");
        return calls;
    }
};

TEST_F(EventSceneGraphTest, SceneGraphSitsBetweenNegativeAndPositiveFixed)
{
    auto fixed = [this](int priority) {
        auto* listener = EventListenerCustom::create("e", [this, priority](EventCustom*) {
            calls.push_back(std::to_string(priority));
        });
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
    };
    // Registered out of order on purpose, so the result can only come from sorting: -5, -1, the
    // node's listener, then 3.
    fixed(3);
    listenOn(addNode(scene), "graph");
    fixed(-1);
    fixed(-5);
    EXPECT_EQ(dispatch(), (CallLog{"-5", "-1", "graph", "3"}));
}

TEST_F(EventSceneGraphTest, NodeDrawnOnTopIsAskedFirst)
{
    struct Case
    {
        int childZ;
        CallLog expected;
    };
    const Case cases[] = {
        {0, {"child", "parent"}},  // drawn after its parent: on top
        {3, {"child", "parent"}},
        {-1, {"parent", "child"}}, // drawn behind its parent
    };
    for (const Case& c : cases) {
        Node* parent = addNode(scene);
        Node* child = addNode(parent, c.childZ);
        listenOn(parent, "parent");
        listenOn(child, "child");
        EXPECT_EQ(dispatch(), c.expected) << "child z " << c.childZ;
        // The flag takes in the child's listener too, so neither it nor the parent's is left to
        // answer in the next case.
        dispatcher->removeEventListenersForTarget(parent, true);
        parent->removeFromParent();
    }
}

TEST_F(EventSceneGraphTest, SiblingsFollowDrawingOrder)
{
    // Drawing goes back (-2), middle (0), middleChild, front (5), and the expected log is that
    // list reversed. The listeners are added in yet another order, which must not matter.
    Node* back = addNode(scene, -2);
    Node* middle = addNode(scene, 0);
    Node* front = addNode(scene, 5);
    Node* middleChild = addNode(middle, 0);
    listenOn(middle, "middle");
    listenOn(front, "front");
    listenOn(back, "back");
    listenOn(middleChild, "middleChild");
    EXPECT_EQ(dispatch(), (CallLog{"front", "middleChild", "middle", "back"}));
}

TEST_F(EventSceneGraphTest, HigherGlobalZIsAskedFirstWherever)
{
    // Two levels at -5 put this node far behind the other, until a global z of 1 beats the default
    // 0 whatever the tree says.
    Node* deep = addNode(addNode(scene, -5), -5);
    Node* top = addNode(scene, 10);
    listenOn(deep, "deep");
    listenOn(top, "top");
    EXPECT_EQ(dispatch(), (CallLog{"top", "deep"}));
    deep->setGlobalZOrder(1.0f);
    EXPECT_EQ(dispatch(), (CallLog{"deep", "top"}));
}

TEST_F(EventSceneGraphTest, ZOrderChangesResort)
{
    Node* a = addNode(scene, 1);
    Node* b = addNode(scene, 2);
    listenOn(a, "a");
    listenOn(b, "b");
    EXPECT_EQ(dispatch(), (CallLog{"b", "a"}));
    // The order was already sorted for the dispatch above, so this change has to make the
    // dispatcher sort again: 3 now lies over 2.
    a->setLocalZOrder(3);
    EXPECT_EQ(dispatch(), (CallLog{"a", "b"}));
}

TEST_F(EventSceneGraphTest, NodeOutsideTheSceneStaysPausedUntilItEnters)
{
    // Not yet in a running scene, so its listener is registered but starts out paused.
    Node* loose = Node::create();
    auto* listener = listenOn(loose, "loose");
    EXPECT_TRUE(listener->isRegistered());
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(dispatch().empty());
    scene->addChild(loose);
    EXPECT_FALSE(listener->isPaused());
    EXPECT_EQ(dispatch(), CallLog{"loose"});
    // The autorelease pool still holds the node, so it outlives its removal and its listener can
    // be checked for being paused.
    loose->removeFromParent();
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(dispatch().empty());
}

TEST_F(EventSceneGraphTest, PauseAndResumeFollowTheNode)
{
    Node* node = addNode(scene);
    Node* child = addNode(node);
    listenOn(node, "node");
    listenOn(child, "child");
    // Pausing a node does not reach its children; their listeners go on answering.
    node->pause();
    EXPECT_EQ(dispatch(), CallLog{"child"});
    node->resume();
    EXPECT_EQ(dispatch(), (CallLog{"child", "node"}));

    // With the flag set the call covers the whole subtree, unlike node->pause() above.
    dispatcher->pauseEventListenersForTarget(node, true);
    EXPECT_TRUE(dispatch().empty());
    dispatcher->resumeEventListenersForTarget(node, true);
    EXPECT_EQ(dispatch(), (CallLog{"child", "node"}));
}

// Filing a listener on a running node resumes every listener of that node,
// even when its owner paused it; the game's screens count on that.
TEST_F(EventSceneGraphTest, AddingToAPausedRunningNodeResumesItsListeners)
{
    Node* node = addNode(scene);
    auto* first = listenOn(node, "first");
    node->pause();
    EXPECT_TRUE(dispatch().empty());
    auto* second = listenOn(node, "second");
    EXPECT_FALSE(first->isPaused());
    EXPECT_FALSE(second->isPaused());
    // Listeners on one node answer in the order they were added.
    EXPECT_EQ(dispatch(), (CallLog{"first", "second"}));
}

TEST_F(EventSceneGraphTest, ListenerAddedToAPausedNodeDuringDispatchResumesItWhenFiled)
{
    Node* node = addNode(scene);
    auto* first = listenOn(node, "first");
    node->pause();
    EventListenerCustom* late = nullptr;
    // Listens at a fixed priority, so the node's pause does not silence it. The check on late
    // keeps the second dispatch from adding another listener.
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        if (!late) late = listenOn(node, "late");
    });
    // The new listener is only queued while this runs. It is filed when the dispatch ends, and
    // that is when the node's listeners resume.
    dispatch();
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->isPaused());
    EXPECT_FALSE(first->isPaused());
    EXPECT_EQ(dispatch(), (CallLog{"first", "late"}));
}

TEST_F(EventSceneGraphTest, RemovingListenersForATarget)
{
    Node* parent = addNode(scene);
    Node* child = addNode(parent);
    listenOn(parent, "parent");
    listenOn(child, "child");
    // Without the flag only the parent's own listeners go. The second removal, with the flag,
    // takes the child's as well.
    dispatcher->removeEventListenersForTarget(parent);
    EXPECT_EQ(dispatch(), CallLog{"child"});
    listenOn(parent, "parent");
    dispatcher->removeEventListenersForTarget(parent, true);
    EXPECT_TRUE(dispatch().empty());
}

TEST_F(EventSceneGraphTest, DestroyedNodeTakesItsListenersAlong)
{
    Node* node = Node::create();
    // Keeps the node alive through its removal from the scene; this reference, the scene's and the
    // pool's must all go before it is destroyed.
    node->retain();
    scene->addChild(node);
    auto* listener = listenOn(node, "gone");
    // Held by the test so the listener can still be asked about its state once the dispatcher and
    // the pool have let go of it.
    listener->retain();
    node->removeFromParent();
    node->release();
    PoolManager::getInstance()->getCurrentPool()->clear(); // destroyed: removes its listeners
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_TRUE(dispatch().empty());
    listener->release();
}

TEST_F(EventSceneGraphTest, CurrentTargetIsTheListenersNode)
{
    Node* node = addNode(scene);
    Node* seen = nullptr;
    // The target is read inside the callback, while the event is on its way to this listener.
    auto* listener = EventListenerCustom::create("e", [&](EventCustom* e) { seen = e->getCurrentTarget(); });
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    dispatch();
    EXPECT_EQ(seen, node);
}

} // namespace
} // namespace ember

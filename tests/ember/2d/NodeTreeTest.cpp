/*
 * Checks the node tree of the scene graph: draw order, lookups, refused children, enter and exit
 * propagation, timers, pattern search and camera masks. Nodes made by node() write "name:event"
 * entries into a shared log, which the tests compare whole or filter by event with namesOf. Draw
 * order is read from that log after a visit, while the stored order is read from the child list
 * after a sort. Since the log keeps growing, a test that checks one step has to clear it first. A
 * derived fixture adds one fixed tree for the enumerateChildren patterns.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingNode.h"
#include "ember/2d/Camera.h"
#include "ember/2d/Scene.h"

namespace ember::test {
namespace {

using Names = std::vector<std::string>;

// Reads the children as they are stored, which matches the z order only once the parent has been
// sorted, so call sortAllChildren() or visit the parent first.
Names childNames(const Node* parent)
{
    Names names;
    for (const Node* child : parent->getChildren())
        names.push_back(child->getName());
    return names;
}

class NodeTreeTest : public NodeTestBase
{
protected:
    // Visits the tree once from the identity and answers the draw order.
    Names drawOrder(Node* root)
    {
        // Entries from earlier calls, such as an onEnter or a previous visit, would otherwise mix
        // with this visit's draws.
        log.clear();
        // Parent flags of 0 say that nothing above root changed, so only the nodes' own dirty
        // state counts.
        root->visit(nullptr, Mat4::IDENTITY, 0);
        return namesOf(log, "draw");
    }
};

TEST_F(NodeTreeTest, VisitDrawsByZOrderThenArrivalWithTheParentBetween)
{
    RecordingNode* parent = node("parent");
    parent->addChild(node("z1"), 1);
    parent->addChild(node("m1a"), -1);
    parent->addChild(node("z0"), 0);
    parent->addChild(node("m1b"), -1);

    // Both -1 children draw before the parent and keep their arrival order, although z0 arrived
    // between them. A z of 0 already belongs after the parent.
    EXPECT_EQ(drawOrder(parent), (Names{"m1a", "m1b", "parent", "z0", "z1"}));
    // The visit itself sorted the child list, so no sortAllChildren() is needed here.
    EXPECT_EQ(childNames(parent), (Names{"m1a", "m1b", "z0", "z1"}));
}

TEST_F(NodeTreeTest, ReorderWithTheSameZMovesBehindEqualSiblings)
{
    RecordingNode* parent = node("parent");
    RecordingNode* a = node("a");
    parent->addChild(a);
    parent->addChild(node("b"));
    parent->addChild(node("c"));
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"a", "b", "c"}));

    // The z order stays 0, but the call still hands out a new arrival number. That puts a behind b
    // and c, which have the same z.
    parent->reorderChild(a, 0);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"b", "c", "a"}));
}

TEST_F(NodeTreeTest, SetLocalZOrderReordersButAnUnchangedValueKeepsTheArrivalNumber)
{
    RecordingNode* parent = node("parent");
    RecordingNode* a = node("a");
    RecordingNode* b = node("b");
    parent->addChild(a);
    parent->addChild(b);
    parent->sortAllChildren();

    const int64_t keyBefore = a->getSortKey();
    // The node is already at 0. A new arrival number here would silently move it behind b.
    a->setLocalZOrder(0);
    EXPECT_EQ(a->getSortKey(), keyBefore);

    a->setLocalZOrder(2);
    EXPECT_EQ(a->getLocalZOrder(), 2);
    // The z order fills the upper 32 bits of the key and the arrival number the lower ones, so
    // comparing two keys compares z first and arrival second.
    EXPECT_EQ(a->getSortKey() >> 32, 2);
    b->setLocalZOrder(-3);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"b", "a"}));
}

TEST_F(NodeTreeTest, SortKeyKeepsNegativeZOrdersBelowPositiveOnes)
{
    RecordingNode* n = node("n");
    n->setLocalZOrderSilently(-1);
    n->updateArrivalOrder();
    // The key is signed, and the arrival number in the lower half must not disturb the sign.
    // Shifting right by 32 therefore gives back -1 exactly.
    EXPECT_LT(n->getSortKey(), 0);
    EXPECT_EQ(n->getSortKey() >> 32, -1);
    // The lowest int is the tightest case: -2^31 times 2^32 is -2^63, the lowest value an int64_t
    // holds.
    n->setLocalZOrderSilently(std::numeric_limits<int>::min());
    EXPECT_EQ(n->getSortKey() >> 32, std::numeric_limits<int>::min());
}

TEST_F(NodeTreeTest, InvisibleNodeSkipsItsSubtreeButKeepsTicking)
{
    RecordingNode* parent = node("parent");
    RecordingNode* hidden = node("hidden");
    parent->addChild(hidden);
    hidden->addChild(node("below"));
    hidden->setVisible(false);
    // The node "below" is visible itself, yet it is not drawn, because the visit stops at its
    // hidden parent.
    EXPECT_EQ(drawOrder(parent), (Names{"parent"}));

    // The tree must be running before the scheduler is updated, since timers of a node that is not
    // running are paused.
    parent->onEnter();
    hidden->schedule(schedule_selector(&RecordingNode::tick));
    Director::getInstance()->getScheduler()->update(0.1f);
    Director::getInstance()->getScheduler()->update(0.1f);
    // Two updates leave one recorded delta, not two, so one of them passes without reaching
    // tick(). Being hidden does not stop the timer.
    EXPECT_EQ(hidden->tickDeltas.size(), 1u);
    parent->onExit();
}

TEST_F(NodeTreeTest, LookupsByTagAndName)
{
    RecordingNode* parent = node("parent");
    Node* tagged = Node::create();
    parent->addChild(tagged, 0, 7);
    // The name given to addChild replaces the one from creation, so "renamed" is found below and
    // "named" is not. This form sets no tag either.
    parent->addChild(node("named"), 0, std::string("renamed"));
    EXPECT_EQ(parent->getChildByTag(7), tagged);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    ASSERT_NE(parent->getChildByName("renamed"), nullptr);
    EXPECT_EQ(parent->getChildByName("renamed")->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(parent->getChildByName("named"), nullptr);

    parent->removeChildByTag(7);
    parent->removeChildByName("renamed");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The parent is empty by now. Removing an unknown name only has to return without harm.
    parent->removeChildByName("missing");
}

TEST_F(NodeTreeTest, RefusesNullOwnedAndCyclicChildren)
{
    RecordingNode* root = node("root");
    RecordingNode* child = node("child");
    root->addChild(child);
    root->addChild(nullptr);
    // The child already belongs to root. It has to be removed there before another parent may take
    // it, so this call changes nothing.
    node("other")->addChild(child);
    // The root has no parent, so the check for an owned child cannot stop this call. Only a look
    // at the ancestors of child finds the cycle.
    child->addChild(root);
    child->addChild(child);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(child->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, EnterAndExitOrder)
{
    RecordingNode* root = node("root");
    RecordingNode* a = node("a");
    root->addChild(a);
    a->addChild(node("a1"));
    root->addChild(node("b"));

    root->onEnter();
    // Parents enter before their children and each subtree is finished before the next sibling, so
    // a1 comes before b.
    EXPECT_EQ(log, (CallLog{"root:onEnter", "a:onEnter", "a1:onEnter", "b:onEnter"}));
    EXPECT_TRUE(root->isRunning());
    EXPECT_TRUE(a->getChildByName("a1")->isRunning());

    log.clear();
    root->onEnterTransitionDidFinish();
    root->onExitTransitionDidStart();
    root->onExit();
    root->cleanup();
    // One log covers all four calls, so it also shows that each sends only its own event. Exit
    // runs parent first too, not in reverse.
    EXPECT_EQ(log, (CallLog{"root:onEnterTransitionDidFinish", "a:onEnterTransitionDidFinish",
                            "a1:onEnterTransitionDidFinish", "b:onEnterTransitionDidFinish",
                            "root:onExitTransitionDidStart", "a:onExitTransitionDidStart",
                            "a1:onExitTransitionDidStart", "b:onExitTransitionDidStart", "root:onExit", "a:onExit",
                            "a1:onExit", "b:onExit", "root:cleanup", "a:cleanup", "a1:cleanup", "b:cleanup"}));
    EXPECT_FALSE(root->isRunning());
}

TEST_F(NodeTreeTest, AddingToARunningParentEntersAtOnce)
{
    RecordingNode* root = node("root");
    root->onEnter();
    root->addChild(node("early"));
    // The root has entered but its transition has not finished, so the new child gets onEnter
    // alone.
    EXPECT_EQ(namesOf(log, "onEnterTransitionDidFinish"), Names{});
    EXPECT_EQ(namesOf(log, "onEnter"), (Names{"root", "early"}));

    root->onEnterTransitionDidFinish();
    log.clear();
    root->addChild(node("late"));
    // With the root's transition finished, a newcomer has to catch up on both calls, in this
    // order.
    EXPECT_EQ(log, (CallLog{"late:onEnter", "late:onEnterTransitionDidFinish"}));
    root->onExit();
}

TEST_F(NodeTreeTest, RemovingExitsAndCleansUpOnlyWhenAsked)
{
    RecordingNode* root = node("root");
    RecordingNode* kept = node("kept");
    // The test's own reference keeps the node alive after root lets go of it. The release() at the
    // end balances it.
    kept->retain();
    root->addChild(kept);
    root->addChild(node("gone"));
    root->onEnter();
    log.clear();

    // Passing false skips only the cleanup. The exit calls still come, because root is running.
    root->removeChild(kept, false);
    EXPECT_EQ(log, (CallLog{"kept:onExitTransitionDidStart", "kept:onExit"}));
    EXPECT_EQ(kept->getParent(), nullptr);

    log.clear();
    // Without an argument the removal includes cleanup, which comes after the exit calls.
    root->removeAllChildren();
    EXPECT_EQ(log, (CallLog{"gone:onExitTransitionDidStart", "gone:onExit", "gone:cleanup"}));
    EXPECT_EQ(root->getChildrenCount(), 0u);

    log.clear();
    root->removeChild(kept);  // not a child any more
    kept->removeFromParent(); // has no parent
    EXPECT_TRUE(log.empty());
    root->onExit();
    kept->release();
}

TEST_F(NodeTreeTest, DetachedNodeKeepsItsTimersPausedUnlessCleanedUp)
{
    RecordingNode* root = node("root");
    RecordingNode* child = node("child");
    child->retain();
    root->addChild(child);
    root->onEnter();
    child->schedule(schedule_selector(&RecordingNode::tick));
    Scheduler* scheduler = Director::getInstance()->getScheduler();

    // Without cleanup the timer stays registered and is merely paused, so adding the node to a
    // running parent again resumes it. Removal with cleanup drops the timer entry altogether.
    root->removeChild(child, false);
    EXPECT_TRUE(scheduler->isScheduled(schedule_selector(&RecordingNode::tick), child));
    EXPECT_TRUE(scheduler->isTargetPaused(child));

    root->addChild(child);
    EXPECT_FALSE(scheduler->isTargetPaused(child));
    root->removeChild(child, true);
    EXPECT_FALSE(scheduler->hasTimerEntry(child));
    root->onExit();
    child->release();
}

TEST_F(NodeTreeTest, GetSceneFindsTheRootScene)
{
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    RecordingNode* layer = node("layer");
    RecordingNode* leaf = node("leaf");
    scene->addChild(layer);
    layer->addChild(leaf);
    // A scene does not count as its own scene. The answer is also null when the topmost node is no
    // Scene, as with "plain" below.
    EXPECT_EQ(scene->getScene(), nullptr);
    EXPECT_EQ(leaf->getScene(), scene);
    EXPECT_EQ(node("orphan")->getScene(), nullptr);
    RecordingNode* plainRoot = node("plain");
    plainRoot->addChild(node("x"));
    EXPECT_EQ(plainRoot->getChildByName("x")->getScene(), nullptr);
}

TEST_F(NodeTreeTest, UserObjectIsRetainedAndReleased)
{
    RecordingNode* n = node("n");
    Node* object = Node::create();
    const uint32_t before = object->getReferenceCount();
    n->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    // Setting the same object again must leave the count unchanged: neither a second retain nor a
    // lost one.
    n->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    n->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);
    EXPECT_EQ(n->getDescription(), "<Node | Tag = -1");
}

// --- enumerateChildren --------------------------------------------------------

class EnumerateChildrenTest : public NodeTreeTest
{
protected:
    // All children have z 0, so matches come in the order of these addChild calls. The name x
    // appears on both levels on purpose, which is why find() puts the parent's name in front.
    void SetUp() override
    {
        // root ─ a ─ x, y1
        //      ├ b ─ x
        //      ├ c-d ─ x
        //      └ x ─ x
        root = node("root");
        Node* a = node("a");
        Node* b = node("b");
        Node* cd = node("c-d");
        Node* x = node("x");
        root->addChild(a);
        root->addChild(b);
        root->addChild(cd);
        root->addChild(x);
        a->addChild(node("x"));
        a->addChild(node("y1"));
        b->addChild(node("x"));
        cd->addChild(node("x"));
        x->addChild(node("x"));
    }

    // Names of the nodes found, each with its parent's name.
    Names find(const std::string& pattern, int stopAfter = 0)
    {
        Names found;
        root->enumerateChildren(pattern, [&](Node* n) {
            found.push_back(n->getParent()->getName() + "/" + n->getName());
            // Returning true asks the search to stop. With stopAfter 0 it never does; with 2 the
            // second match returns true.
            return stopAfter > 0 && static_cast<int>(found.size()) >= stopAfter;
        });
        return found;
    }

    Node* root = nullptr;
};

TEST_F(EnumerateChildrenTest, Patterns)
{
    struct Case
    {
        const char* pattern;
        Names expected;
    };
    // Segments are regular expressions separated by slashes. A plain pattern starts at root's
    // children, while a leading "//" searches all levels and reports the direct children first.
    const Case cases[] = {
        {"x", {"root/x"}},
        {"[ab]", {"root/a", "root/b"}},
        {"a/y[0-9]", {"a/y1"}},
        {"a/.*", {"a/x", "a/y1"}},
        {"//x", {"root/x", "a/x", "b/x", "c-d/x", "x/x"}},
        {"//a/x", {"a/x"}},
        // Children of alphanumerically named children: "c-d" is not one.
        {"x/..", {"a/x", "b/x", "x/x"}},
        // At most two characters: one level, no rewriting.
        {"//", {}},
        {"a", {"root/a"}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.pattern), c.expected) << c.pattern;
}

TEST_F(EnumerateChildrenTest, CallbackReturningTrueStopsTheWholeSearch)
{
    // The pattern has five matches. If true ended only the current level, b/x and others would
    // follow the first two.
    EXPECT_EQ(find("//x", 2), (Names{"root/x", "a/x"}));
}

TEST_F(EnumerateChildrenTest, MalformedPatternCallsBackNothing)
{
    // These hold an unclosed group, an unclosed bracket or a repeat with nothing to repeat, also
    // in later segments. The search has to return normally without a single callback.
    for (const char* pattern : {"(", "a/[", "//x/(", "a/x/**"})
        EXPECT_EQ(find(pattern), Names{}) << pattern;
    // This pattern is valid and would match root/x, so the empty callback itself must be
    // tolerated.
    root->enumerateChildren("x", nullptr);
}

// --- cameras ------------------------------------------------------------------

class VisitingCamera : public Camera
{
public:
    // Deriving from Camera gives access to its setter, so a test can install a visiting camera
    // without rendering a scene.
    static void set(Camera* camera) { setVisitingCamera(camera); }
    VisitingCamera() = default;
};

TEST_F(NodeTreeTest, NodeOutsideTheVisitingCamerasMaskDrawsNothingButVisitsChildren)
{
    RecordingNode* parent = node("parent");
    parent->addChild(node("child"));
    // Mask 2 shares no bit with the new camera's mask. Passing false leaves the child's mask as it
    // was, so the child still draws.
    parent->setCameraMask(2, false);
    parent->setPosition(5.0f, 0.0f);

    VisitingCamera* camera = new VisitingCamera();
    VisitingCamera::set(camera);
    const Names drawn = drawOrder(parent);
    // Reset before the release, or later visits would consult a camera that is gone. It also lets
    // the second drawOrder draw the parent.
    VisitingCamera::set(nullptr);
    camera->release();

    EXPECT_EQ(drawn, (Names{"child"}));
    // The skipped node kept its dirty state: a later visit still moves it.
    drawOrder(parent);
    // Element 12 is the x translation, here the position 5 set before the skipped draw.
    EXPECT_FLOAT_EQ(parent->lastDrawTransform.m[12], 5.0f);
}

TEST_F(NodeTreeTest, VisitLeavesTheMatrixStackBalancedAndPassesModelViews)
{
    Director* director = Director::getInstance();
    const Mat4 top = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    RecordingNode* parent = node("parent");
    RecordingNode* child = node("child");
    parent->addChild(child);
    parent->setPosition(10.0f, 0.0f);
    child->setPosition(0.0f, 20.0f);

    parent->visit();
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), top);
    // The child sums its parent's x of 10 and its own y of 20 on top of the starting matrix. Plain
    // addition works as long as that matrix neither scales nor rotates.
    EXPECT_FLOAT_EQ(child->lastDrawTransform.m[12], top.m[12] + 10.0f);
    EXPECT_FLOAT_EQ(child->lastDrawTransform.m[13], top.m[13] + 20.0f);
    EXPECT_EQ(child->lastDrawFlags & FLAGS_TRANSFORM_DIRTY, FLAGS_TRANSFORM_DIRTY);

    // Nothing changed: the next frame passes no dirty flags.
    parent->visit(nullptr, top, 0);
    EXPECT_EQ(child->lastDrawFlags, 0u);
    child->setContentSize(Size(1.0f, 1.0f));
    parent->visit(nullptr, top, 0);
    // A new content size marks the transform dirty as well, so both flags arrive together and no
    // others.
    EXPECT_EQ(child->lastDrawFlags, FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY);
}

TEST_F(NodeTreeTest, ChildrenAreSortedOnlyWhenDirty)
{
    RecordingNode* parent = node("parent");
    RecordingNode* a = node("a");
    parent->addChild(a);
    parent->addChild(node("b"));
    parent->sortAllChildren();
    // A silent z change alone does not reorder.
    a->setLocalZOrderSilently(5);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"a", "b"}));
    // Unlike the silent setter, reorderChild marks the parent's order as dirty, so the next sort
    // really runs and a with z 5 goes behind b.
    parent->reorderChild(a, 5);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"b", "a"}));
}

} // namespace
} // namespace ember::test

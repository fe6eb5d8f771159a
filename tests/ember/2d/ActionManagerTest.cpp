/*
 * Checks how ActionManager steps actions per target and survives changes made to its lists during
 * that pass. It keeps an entry per node, holding references to the node and its actions, and drops
 * the entry once its last action goes or nobody else holds the node. Callbacks and a node's
 * destructor call back into the manager mid-pass, so the tests watch which actions still step, how
 * often they are stopped and when nodes die. Clearing the autorelease pool is what leaves the
 * manager as a node's sole holder.
 */
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionManager.h"
#include "ember/base/Scheduler.h"

namespace ember::test {
namespace {

// A node that reports its destruction.
class DestructionNode : public Node
{
public:
    // The flag is written by the destructor, so it must outlive the node, and so must whatever the
    // callback captures.
    static DestructionNode* create(bool* destroyed, std::function<void()> onDestroy = nullptr)
    {
        auto* node = new DestructionNode();
        node->_destroyed = destroyed;
        node->_onDestroy = std::move(onDestroy);
        node->autorelease();
        return node;
    }
    // The body runs before Node's own destructor, so the callback may enter the manager while the
    // node's base is still whole.
    ~DestructionNode() override
    {
        *_destroyed = true;
        if (_onDestroy) _onDestroy();
    }

private:
    bool* _destroyed = nullptr;
    std::function<void()> _onDestroy;
};

// Each test gets a manager of its own, apart from the director's, so counts of targets start at
// zero.
class ActionManagerTest : public ActionTest
{
protected:
    void TearDown() override
    {
        // Letting go of the entries may destroy nodes whose callbacks use the manager, so it
        // happens here, while the member still exists.
        manager.removeAllActions();
        ActionTest::TearDown();
    }

    ActionManager manager;
};

// An instant action is finished by its first step. Taking it out empties the node's entry, and the
// entry goes too, which brings the count of targets back to zero.
TEST_F(ActionManagerTest, CallFuncRunsOnceAndIsDropped)
{
    Node* node = Node::create();
    int calls = 0;
    manager.addAction(CallFunc::create([&] { ++calls; }), node, false);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 1);
    manager.update(0.016f);
    manager.update(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(manager.getNumberOfTargets(), 0u);
}

// The reverse carries the same callback and passes it the node it was added to.
TEST_F(ActionManagerTest, CallFuncNGetsItsNodeAndReversesToItself)
{
    Node* node = Node::create();
    Node* seen = nullptr;
    auto* call = CallFuncN::create([&](Node* n) { seen = n; });
    manager.addAction(call->reverse(), node, false);
    manager.update(0.0f);
    EXPECT_EQ(seen, node);
}

// Four frames of 0.25 s give progress 0, 0.5 and 1, and then nothing, as the action has left the
// list. The extra reference keeps it readable after the manager lets go. Its target is cleared by
// the stop, but the original target stays known.
TEST_F(ActionManagerTest, StopsEachFinishedActionOnce)
{
    Node* node = Node::create();
    auto* action = RecordingAction::create(0.5f);
    manager.addAction(action, node, false);
    action->retain();
    for (int frame = 0; frame < 4; ++frame) manager.update(0.25f);
    expectUpdates(action->updates(), {0.0f, 0.5f, 1.0f});
    EXPECT_EQ(action->stops, 1);
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
    action->release();
}

// The callback empties the very list being stepped, its own action included. The pass must notice
// that and not go on to the second action.
TEST_F(ActionManagerTest, StoppingAllActionsFromInsideAStep)
{
    Node* node = Node::create();
    auto* later = RecordingAction::create(1.0f);
    later->retain();
    manager.addAction(CallFunc::create([&] { manager.removeAllActionsFromTarget(node); }), node, false);
    manager.addAction(later, node, false);
    manager.update(0.016f);
    EXPECT_TRUE(later->updates().empty());
    EXPECT_EQ(later->stops, 0); // removed from outside: released, not stopped
    EXPECT_EQ(manager.getNumberOfTargets(), 0u);
    later->release();
}

TEST_F(ActionManagerTest, ActionRemovingItselfKeepsTheOthers)
{
    Node* node = Node::create();
    Action* self = nullptr;
    auto* after = RecordingAction::create(1.0f);
    manager.addAction(RecordingAction::create(1.0f), node, false);
    // Captured by reference, because self gets its value only after the lambda is made.
    self = CallFunc::create([&] { manager.removeAction(self); });
    manager.addAction(self, node, false);
    manager.addAction(after, node, false);
    manager.update(0.016f);
    expectUpdates(after->updates(), {0.0f});
    // Three were added and the call is gone: removing itself and then finishing must not take a
    // neighbour along.
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 2);
}

// The callback lengthens the list while it is being walked, so the pass has to look at its current
// length. The new action takes its first step, at progress 0, straight away.
TEST_F(ActionManagerTest, ActionAddedDuringThePassStepsInTheSameFrame)
{
    Node* node = Node::create();
    std::vector<float> log;
    manager.addAction(CallFunc::create([&] { manager.addAction(RecordingAction::create(1.0f, &log), node, false); }),
                      node, false);
    manager.update(0.016f);
    expectUpdates(log, {0.0f});
}

// A target that gets its first action during the pass joins the pass, also
// when the target whose action added it is the last one.
TEST_F(ActionManagerTest, TargetAddedDuringThePassStepsInTheSameFrame)
{
    for (const bool addingTargetIsLast : {true, false}) {
        Node* adding = Node::create();
        Node* added = Node::create();
        std::vector<float> log;
        manager.addAction(
            CallFunc::create([&] { manager.addAction(RecordingAction::create(1.0f, &log), added, false); }), adding,
            false);
        // Here a further target follows, so the new entry isn't next in line after the one that
        // added it.
        if (!addingTargetIsLast) manager.addAction(RecordingAction::create(1.0f), Node::create(), false);
        manager.update(0.016f);
        SCOPED_TRACE(addingTargetIsLast ? "adding target last" : "another target after it");
        expectUpdates(log, {0.0f});
        // The recording action points at this round's log, so it must be gone before the log is.
        manager.removeAllActions();
    }
}

// Taking out an earlier action moves the later ones down a place. The pass has to move its
// position with them, or the last action would miss this frame.
TEST_F(ActionManagerTest, RemovingAnEarlierActionDoesNotSkipTheNext)
{
    Node* node = Node::create();
    auto* first = RecordingAction::create(1.0f);
    auto* last = RecordingAction::create(1.0f);
    manager.addAction(first, node, false);
    manager.addAction(CallFunc::create([&] { manager.removeAction(first); }), node, false);
    manager.addAction(last, node, false);
    manager.update(0.016f);
    expectUpdates(first->updates(), {0.0f});
    expectUpdates(last->updates(), {0.0f});
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 1);
}

TEST_F(ActionManagerTest, DropsTargetsOnlyTheManagerHolds)
{
    bool destroyed = false;
    Node* node = DestructionNode::create(&destroyed);
    node->retain();
    auto* action = RecordingAction::create(5.0f);
    action->retain();
    manager.addAction(action, node, false);
    manager.pauseTarget(node);
    // Drops the reference that create left to the pool. The test's own keeps the node alive until
    // the release below.
    PoolManager::getInstance()->getCurrentPool()->clear();
    node->release(); // now only the manager holds it
    EXPECT_FALSE(destroyed);

    manager.update(0.016f); // paused entries are checked too
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.getNumberOfTargets(), 0u);
    // What remains is the test's own reference, so dropping the entry released its actions as
    // well.
    EXPECT_EQ(action->getReferenceCount(), 1u);
    action->release();
}

// The manager is the sole holder from the start, yet a running action gets its step before the
// check drops the node, both within one update.
TEST_F(ActionManagerTest, DetachedNodeStepsOnceMoreBeforeItGoes)
{
    bool destroyed = false;
    Node* node = DestructionNode::create(&destroyed);
    std::vector<float> log;
    manager.addAction(RecordingAction::create(5.0f, &log), node, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    manager.update(0.016f);
    expectUpdates(log, {0.0f});
    EXPECT_TRUE(destroyed);
}

// The first target's callback destroys the node the pass would visit next. The walk must not keep
// a pointer to that entry across the step, and still has to reach the third target.
TEST_F(ActionManagerTest, RemovingTheNextTargetDuringThePass)
{
    bool destroyed = false;
    Node* first = Node::create();
    Node* doomed = DestructionNode::create(&destroyed);
    Node* third = Node::create();
    std::vector<float> log;
    manager.addAction(CallFunc::create([&] { manager.removeAllActionsFromTarget(doomed); }), first, false);
    manager.addAction(RecordingAction::create(1.0f), doomed, false);
    manager.addAction(RecordingAction::create(1.0f, &log), third, false);
    doomed->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // With references of their own these two are not dropped as nodes that the manager alone
    // holds.
    first->retain();
    third->retain();
    doomed->release(); // the manager alone holds it

    manager.update(0.016f);
    EXPECT_TRUE(destroyed);
    expectUpdates(log, {0.0f});
    manager.removeAllActions();
    first->release();
    third->release();
}

TEST_F(ActionManagerTest, TargetWhoseDestructionClearsTheNextTarget)
{
    // A dropped node's destructor empties the entry the pass (or the full
    // removal) would visit next.
    for (bool throughUpdate : {true, false}) {
        SCOPED_TRACE(throughUpdate);
        bool destroyedFirst = false, destroyedSecond = false;
        Node* second = DestructionNode::create(&destroyedSecond);
        // Made after the other node, so that its callback can name it, but added first, so that it
        // is the first to be dropped. The second node then dies inside the first one's destructor.
        Node* first = DestructionNode::create(&destroyedFirst, [&] { manager.removeAllActionsFromTarget(second); });
        manager.addAction(RecordingAction::create(1.0f), first, false);
        manager.addAction(RecordingAction::create(1.0f), second, false);
        PoolManager::getInstance()->getCurrentPool()->clear(); // the manager alone holds both

        if (throughUpdate) manager.update(0.016f);
        else manager.removeAllActions();
        EXPECT_TRUE(destroyedFirst);
        EXPECT_TRUE(destroyedSecond);
        EXPECT_EQ(manager.getNumberOfTargets(), 0u);
    }
}

// Paused time isn't counted: the half second before the resume leaves no trace, and the first step
// after it is still progress 0. Pausing again leaves the log at two entries.
TEST_F(ActionManagerTest, PausedTargetsKeepTheirActions)
{
    Node* node = Node::create();
    auto* action = RecordingAction::create(1.0f);
    manager.addAction(action, node, true);
    manager.update(0.5f);
    EXPECT_TRUE(action->updates().empty());
    EXPECT_TRUE(manager.isTargetPaused(node));
    manager.resumeTarget(node);
    manager.update(0.5f);
    manager.update(0.5f);
    expectUpdates(action->updates(), {0.0f, 0.5f});
    manager.pauseTarget(node);
    manager.update(0.5f);
    EXPECT_EQ(action->updates().size(), 2u);
}

// Pausing belongs to the node's entry, not to an action. An existing entry keeps its state when an
// action is added with the flag set, and pausing a node without one leaves no mark, so its later
// action runs.
TEST_F(ActionManagerTest, PausedFlagOnlyAppliesToANewEntry)
{
    Node* running = Node::create();
    auto* first = RecordingAction::create(1.0f);
    manager.addAction(first, running, false);
    manager.addAction(RecordingAction::create(1.0f), running, true); // ignored: entry exists
    manager.update(0.1f);
    EXPECT_EQ(first->updates().size(), 1u);

    Node* quiet = Node::create();
    manager.pauseTarget(quiet); // no entry: nothing to pause
    auto* later = RecordingAction::create(1.0f);
    manager.addAction(later, quiet, false);
    manager.update(0.1f);
    EXPECT_EQ(later->updates().size(), 1u);
}

// One action sits in two entries but remembers a single original target. Looking it up by that
// target would leave it behind in the first entry, and it would be called again in the next
// frames; it has to leave the entry that is being stepped.
TEST_F(ActionManagerTest, ActionRunOnTwoTargetsLeavesEachOnce)
{
    Node* a = Node::create();
    Node* b = Node::create();
    int calls = 0;
    auto* call = CallFunc::create([&] { ++calls; });
    manager.addAction(call, a, false);
    manager.addAction(call, b, false); // original target is now b
    for (int frame = 0; frame < 3; ++frame) manager.update(0.016f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(a), 0);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(b), 0);
}

TEST_F(ActionManagerTest, TagsAndFlags)
{
    Node* node = Node::create();
    auto make = [](int tag, unsigned flags) {
        auto* action = RecordingAction::create(1.0f);
        action->setTag(tag);
        action->setFlags(flags);
        return action;
    };
    auto* seven = make(7, 0x1);
    manager.addAction(seven, node, false);
    manager.addAction(make(7, 0x2), node, false);
    manager.addAction(make(8, 0x2), node, false);
    manager.addAction(make(9, 0x4), node, false);
    EXPECT_EQ(manager.getActionByTag(7, node), seven);
    EXPECT_EQ(manager.getActionByTag(5, node), nullptr);

    // Takes out the first match alone. The other action tagged 7 stays until the flag 0x2 removes
    // it together with the 8, which leaves the 9.
    manager.removeActionByTag(7, node);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 3);
    EXPECT_NE(manager.getActionByTag(7, node), seven);
    manager.removeActionsByFlags(0x2, node);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 1);
    manager.removeAllActionsByTag(9, node);
    EXPECT_EQ(manager.getNumberOfTargets(), 0u);

    // Null targets and null actions are ignored, and none of these calls may create an entry.
    manager.removeActionByTag(1, nullptr);
    manager.removeAction(nullptr);
    manager.addAction(nullptr, node, false);
    manager.addAction(seven, nullptr, false);
    EXPECT_EQ(manager.getNumberOfTargets(), 0u);
}

// The text is compared whole and ends right after the number; an action that was given no tag
// shows -1. A CallFunc without a callback is still a real action that can carry one.
TEST_F(ActionManagerTest, DescriptionShowsTheTag)
{
    EXPECT_EQ(DelayTime::create(1.0f)->getDescription(), "<Action | Tag = -1");
    auto* call = CallFunc::create(nullptr);
    call->setTag(42);
    EXPECT_EQ(call->getDescription(), "<Action | Tag = 42");
}

// Records the order of per-frame updates.
class OrderProbe : public Ref
{
public:
    explicit OrderProbe(std::string* order) : _order(order) {}
    // The scheduler calls this once per frame; the letter shows its place among the other updates.
    void update(float) { *_order += 'u'; }

private:
    std::string* _order;
};

TEST_F(ActionManagerTest, DirectorStepsActionsBeforeOtherUpdates)
{
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    ActionManager* actions = director->getActionManager();
    ASSERT_NE(scheduler, nullptr);
    ASSERT_NE(actions, nullptr);

    std::string order;
    OrderProbe probe(&order);
    // Lower priorities run first, so the probe has the earliest place after INT_MIN itself. If the
    // director's manager weren't scheduled ahead of that, the order would read "ua".
    scheduler->scheduleUpdate(&probe, INT_MIN + 1, false);
    Node* node = Node::create();
    actions->addAction(CallFunc::create([&] { order += 'a'; }), node, false);
    scheduler->update(0.016f);
    // The probe lives on the stack and the scheduler is shared, so it must be taken out before the
    // test returns.
    scheduler->unscheduleTarget(&probe);
    EXPECT_EQ(order, "au");
}

} // namespace
} // namespace ember::test

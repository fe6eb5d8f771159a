/*
 * Drives the director's scheduler by hand and checks that a node's timers, per-frame updates and
 * actions follow its life. Registrations made before onEnter wait paused, onEnter lets them run,
 * onExit pauses them again, and cleanup or destruction removes them. The tests call onEnter and
 * onExit directly, so no scene has to run.
 */
#include <gtest/gtest.h>

#include "RecordingNode.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionManager.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/Scheduler.h"

namespace ember::test {
namespace {

class NodeScheduleTest : public NodeTestBase
{
protected:
    void SetUp() override { scheduler = Director::getInstance()->getScheduler(); }

    // Advances the scheduler alone. The default step of 0.25 is exact in binary, so sums of steps
    // can be compared with == in the tests.
    void frames(int count, float dt = 0.25f)
    {
        for (int i = 0; i < count; ++i) scheduler->update(dt);
    }

    Scheduler* scheduler = nullptr;
};

const SEL_SCHEDULE kTick = schedule_selector(&RecordingNode::tick);

TEST_F(NodeScheduleTest, NodeTakesTheDirectorsServices)
{
    Director* director = Director::getInstance();
    RecordingNode* n = node("n");
    EXPECT_EQ(n->getScheduler(), director->getScheduler());
    EXPECT_EQ(n->getActionManager(), director->getActionManager());
    EXPECT_EQ(n->getEventDispatcher(), director->getEventDispatcher());
}

TEST_F(NodeScheduleTest, UpdateRegisteredPausedUntilTheNodeEnters)
{
    RecordingNode* n = node("n");
    n->scheduleUpdate();
    frames(2);
    EXPECT_TRUE(n->updateDeltas.empty());

    n->onEnter();
    frames(2);
    EXPECT_EQ(n->updateDeltas, (std::vector<float>{0.25f, 0.25f}));

    n->onExit();
    frames(1);
    EXPECT_EQ(n->updateDeltas.size(), 2u);
    // Entering again would resume the update, so the unchanged count below is due to unscheduling
    // and not to the pause.
    n->onEnter();
    n->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(n->updateDeltas.size(), 2u);
    n->onExit();
}

TEST_F(NodeScheduleTest, ScheduleOnceFiresOnceAfterTheDelay)
{
    RecordingNode* n = node("n");
    n->onEnter();
    n->scheduleOnce(kTick, 0.5f);
    // Two steps of 0.25 reach the delay of 0.5; the four further frames would reveal a second
    // firing.
    frames(6);
    EXPECT_EQ(n->tickDeltas, (std::vector<float>{0.5f}));
    EXPECT_FALSE(n->isScheduled(kTick));

    n->unschedule(nullptr);
    n->schedule(kTick, 0.5f);
    EXPECT_TRUE(n->isScheduled(kTick));
    n->unschedule(kTick);
    EXPECT_FALSE(n->isScheduled(kTick));
    n->onExit();
}

TEST_F(NodeScheduleTest, CleanupRemovesTimersUpdateAndActions)
{
    RecordingNode* n = node("n");
    n->onEnter();
    n->scheduleUpdate();
    n->schedule(kTick);
    n->runAction(DelayTime::create(10.0f));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);

    n->cleanup();
    EXPECT_FALSE(scheduler->hasTimerEntry(n));
    EXPECT_FALSE(scheduler->hasPerFrameEntry(n));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    n->onExit();
}

TEST_F(NodeScheduleTest, RunActionOnANodeNotRunningStartsPaused)
{
    RecordingNode* n = node("n");
    ActionManager* actions = Director::getInstance()->getActionManager();
    Action* move = n->runAction(DelayTime::create(1.0f));
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(actions->isTargetPaused(n));
    n->onEnter();
    EXPECT_FALSE(actions->isTargetPaused(n));
    n->onExit();
    EXPECT_TRUE(actions->isTargetPaused(n));

    move->setTag(3);
    EXPECT_EQ(n->getActionByTag(3), move);
    n->stopActionByTag(3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    EXPECT_EQ(n->runAction(nullptr), nullptr);
}

TEST_F(NodeScheduleTest, ReplacingTheSchedulerDropsTheOldRegistrations)
{
    RecordingNode* n = node("n");
    n->schedule(kTick);
    n->scheduleUpdate();
    // The test owns this reference until the release at the end, so the scheduler outlives the
    // node's switch to null.
    auto* other = new Scheduler();
    n->setScheduler(other);
    EXPECT_FALSE(scheduler->hasTimerEntry(n));
    EXPECT_FALSE(scheduler->hasPerFrameEntry(n));
    EXPECT_EQ(n->getScheduler(), other);
    n->setScheduler(nullptr);
    // Without a scheduler the node schedules nothing and does not crash.
    n->scheduleUpdate();
    n->schedule(kTick);
    n->onEnter();
    n->onExit();
    other->release();
}

TEST_F(NodeScheduleTest, DestructionUnregistersEverything)
{
    RecordingNode* n = node("n");
    // Holds the node through the clearing of the pool, so that the release below is the one that
    // destroys it.
    n->retain();
    n->onEnter();
    n->schedule(kTick);
    n->scheduleUpdate();
    n->onExit();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // From here on the address serves only as a lookup key; the object behind it is gone after the
    // release.
    const Ref* address = n;
    n->release();
    EXPECT_FALSE(scheduler->hasTimerEntry(address));
    EXPECT_FALSE(scheduler->hasPerFrameEntry(address));
    // An entry left behind would now call into the destroyed node.
    frames(2);
}

} // namespace
} // namespace ember::test

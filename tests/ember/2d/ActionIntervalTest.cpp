/*
 * Checks the timing of interval actions and of the ones built from others: sequence, spawn, repeat
 * and endless repeat. An action turns elapsed time into a progress from 0 to 1, and a composite
 * translates its own progress into that of its children, starting and stopping them as their share
 * begins and ends. RecordingAction logs each progress it is given and counts its stops, so the
 * tests can compare the exact calls. Most of them go through run, which starts the action on a
 * node and steps it by each listed delta.
 */
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"

namespace ember::test {
namespace {

using ActionIntervalTest = ActionTest;

// The 0.7 is dropped, so the later steps give 0.25 and 0.25 + 0.5 = 0.75. The last one reaches
// 1.25 s and is held at 1.
TEST_F(ActionIntervalTest, FirstStepRunsAtZeroWithoutCountingItsDelta)
{
    Node* node = Node::create();
    auto* action = RecordingAction::create(1.0f);
    run(action, node, {0.7f, 0.25f, 0.5f});
    expectUpdates(action->updates(), {0.0f, 0.25f, 0.75f});
    EXPECT_FALSE(action->isDone());
    action->step(0.5f);
    EXPECT_FLOAT_EQ(action->updates().back(), 1.0f); // clamped
    EXPECT_TRUE(action->isDone());
}

// The smallest duration is a tiny positive one, so that elapsed time over duration has a divisor
// other than zero. A NaN duration is not raised to it.
TEST_F(ActionIntervalTest, DurationIsFlooredAtEpsilonAndNanStays)
{
    EXPECT_EQ(RecordingAction::create(0.0f)->getDuration(), FLT_EPSILON);
    EXPECT_EQ(RecordingAction::create(-3.0f)->getDuration(), FLT_EPSILON);
    EXPECT_TRUE(std::isnan(RecordingAction::create(NAN)->getDuration()));
}

// A NaN delta spoils the elapsed time. The action then jumps to its end instead of handing NaN on
// to update.
TEST_F(ActionIntervalTest, NanProgressCountsAsTheEnd)
{
    Node* node = Node::create();
    auto* action = RecordingAction::create(1.0f);
    run(action, node, {0.0f, NAN});
    expectUpdates(action->updates(), {0.0f, 1.0f});
}

// After the first step the elapsed time is 0, still below the FLT_EPSILON duration, even though
// the delta was a whole second. The second step needs no more than FLT_EPSILON to finish. The
// delay shows this through isDone, the recording action through its log.
TEST_F(ActionIntervalTest, ZeroDelaySpansTwoSteps)
{
    Node* node = Node::create();
    std::vector<float> log;
    auto* delay = RecordingAction::create(0.0f, &log);
    delay->startWithTarget(node);
    auto* plain = DelayTime::create(0.0f);
    plain->startWithTarget(node);

    plain->step(1.0f);
    EXPECT_FALSE(plain->isDone());
    plain->step(FLT_EPSILON);
    EXPECT_TRUE(plain->isDone());

    delay->step(1.0f);
    expectUpdates(log, {0.0f});
    delay->step(FLT_EPSILON);
    expectUpdates(log, {0.0f, 1.0f});
    EXPECT_TRUE(delay->isDone());
}

TEST_F(ActionIntervalTest, SequenceOfCallsRunsAllInItsFirstStep)
{
    Node* node = Node::create();
    std::string calls;
    auto* sequence = Sequence::create(CallFunc::create([&] { calls += 'a'; }),
                                      CallFunc::create([&] { calls += 'b'; }),
                                      CallFunc::create([&] { calls += 'c'; }), nullptr);
    run(sequence, node, {0.016f});
    EXPECT_EQ(calls, "abc");
    // Its duration is the FLT_EPSILON floor: done on the second step, which
    // runs nothing again.
    EXPECT_FALSE(sequence->isDone());
    sequence->step(0.016f);
    EXPECT_EQ(calls, "abc");
    EXPECT_TRUE(sequence->isDone());
}

// The deltas add up to 0.5, the delay's length, but the first 0.1 is not counted. The clock stands
// at 0.4 until the last step brings it to 0.5, and that same step runs the call.
TEST_F(ActionIntervalTest, CallAfterDelayRunsWhenTheDelayEnds)
{
    Node* node = Node::create();
    int calls = 0;
    auto* sequence = Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }), nullptr);
    run(sequence, node, {0.1f, 0.2f, 0.2f});
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(sequence->isDone());
    sequence->step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sequence->isDone());
}

// Two children of 1 s put the split at 0.5. Progress 0.75 is then (0.75 - 0.5) / 0.5 = 0.5 of the
// second child, and the first, not yet updated, must still get its final 1 and a stop, or its
// effect would be lost.
TEST_F(ActionIntervalTest, SequenceFinishesTheFirstChildBeforeTheSecond)
{
    Node* node = Node::create();
    std::vector<float> first, second;
    auto* a = RecordingAction::create(1.0f, &first);
    auto* b = RecordingAction::create(1.0f, &second);
    auto* sequence = Sequence::createWithTwoActions(a, b);
    sequence->startWithTarget(node);
    sequence->update(0.75f); // past the split on its first update
    expectUpdates(first, {1.0f});
    EXPECT_EQ(a->stops, 1);
    expectUpdates(second, {0.5f});

    // Going back to 0.25, the second child is set to 0 and stopped before the first gets 0.25 /
    // 0.5 = 0.5, so it leaves no trace of its later state.
    sequence->update(0.25f); // backwards: the second child is rewound
    expectUpdates(second, {0.5f, 0.0f});
    EXPECT_EQ(b->stops, 1);
    EXPECT_FLOAT_EQ(first.back(), 0.5f);
}

// Counted time runs 0, 0.5, 2 and 3.5 s. At 2 s the first child is closed with 1 and the second is
// (2 - 1) / 2 = 0.5 in; at 3.5 s the second is closed and the third is half way. A closed child
// gets no further updates.
TEST_F(ActionIntervalTest, SequenceTimingFollowsNestedSplits)
{
    Node* node = Node::create();
    std::vector<float> a, b, c;
    auto* sequence = Sequence::create(RecordingAction::create(1.0f, &a), RecordingAction::create(2.0f, &b),
                                      RecordingAction::create(1.0f, &c), nullptr);
    ASSERT_FLOAT_EQ(sequence->getDuration(), 4.0f);
    run(sequence, node, {0.0f, 0.5f, 1.5f, 1.5f});
    expectUpdates(a, {0.0f, 0.5f, 1.0f});
    expectUpdates(b, {0.5f, 1.0f});
    expectUpdates(c, {0.5f});
}

// The comparison allows a few float steps, so anything added to fill the place of a second child
// must be negligibly short. An empty list has nothing to build from and gives null.
TEST_F(ActionIntervalTest, SingleActionSequenceAndSpawnKeepItsDuration)
{
    EXPECT_FLOAT_EQ(Sequence::create(DelayTime::create(0.7f), nullptr)->getDuration(), 0.7f);
    EXPECT_FLOAT_EQ(Spawn::create(DelayTime::create(0.7f))->getDuration(), 0.7f);
    EXPECT_EQ(Sequence::create(nullptr), nullptr);
}

// A missing child fails the whole composite, in either position, so a failed create inside nested
// ones comes out as null at the outermost call.
TEST_F(ActionIntervalTest, NullChildrenGiveNullNotACrash)
{
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1.0f), nullptr), nullptr);
    EXPECT_EQ(Spawn::createWithTwoActions(nullptr, DelayTime::create(1.0f)), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    // A child without a reverse makes the reverse null.
    EXPECT_EQ(Sequence::create(DelayTime::create(1.0f), MoveTo::create(1.0f, Vec2(1, 1)), nullptr)->reverse(),
              nullptr);
}

// The 0.4 s child is followed by 0.6 s of waiting. At 0.2 s it is half done and at 0.7 s it gets
// its final 1; the step to 1 s falls in the wait and adds no entry, hence three entries against
// four.
TEST_F(ActionIntervalTest, SpawnPadsTheShorterChild)
{
    Node* node = Node::create();
    std::vector<float> longLog, shortLog;
    auto* spawn = Spawn::create(RecordingAction::create(1.0f, &longLog), RecordingAction::create(0.4f, &shortLog),
                                nullptr);
    ASSERT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    run(spawn, node, {0.0f, 0.2f, 0.5f, 0.3f});
    expectUpdates(longLog, {0.0f, 0.2f, 0.7f, 1.0f});
    ASSERT_EQ(shortLog.size(), 3u);
    EXPECT_FLOAT_EQ(shortLog[0], 0.0f);
    EXPECT_FLOAT_EQ(shortLog[1], 0.5f);
    EXPECT_FLOAT_EQ(shortLog[2], 1.0f);
    EXPECT_TRUE(spawn->isDone());

    // Reversed, the short part runs during the last 0.4 s.
    std::vector<float> reversedShort;
    auto* reversed = Spawn::create(RecordingAction::create(1.0f), RecordingAction::create(0.4f, &reversedShort),
                                   nullptr)->reverse();
    ASSERT_NE(reversed, nullptr);
    run(reversed, node, {0.0f, 0.5f});
    EXPECT_TRUE(reversedShort.empty());
    // Now at 0.8 s: the wait comes first in the reverse and took 0.6 s, so the short part is 0.2 /
    // 0.4 = 0.5 in.
    reversed->step(0.3f);
    ASSERT_EQ(reversedShort.size(), 1u);
    EXPECT_NEAR(reversedShort[0], 0.5f, 1e-5f);
}

// One round is half of the repeat, so 0.25 of the whole is 0.5 of the inner action.
TEST_F(ActionIntervalTest, RepeatCrossesBoundaries)
{
    Node* node = Node::create();
    std::vector<float> log;
    auto* inner = RecordingAction::create(0.5f, &log);
    auto* repeat = Repeat::create(inner, 2);
    ASSERT_FLOAT_EQ(repeat->getDuration(), 1.0f);
    run(repeat, node, {0.0f, 0.25f});
    expectUpdates(log, {0.0f, 0.5f});

    // Elapsed time goes to 0.6. The restarted round gets 0.6 - 0.5 = 0.1 in this one step, where
    // its own share would be 0.2.
    log.clear();
    repeat->step(0.35f); // crosses 0.5: finish round one, restart, continue
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FLOAT_EQ(log[0], 1.0f);
    EXPECT_NEAR(log[1], 0.1f, 1e-6f); // share of the whole repeat, not rescaled
    EXPECT_EQ(inner->stops, 1);

    // Away from a boundary the progress is scaled to the round again: 0.75 * 2 = 1.5, of which the
    // fraction 0.5 is passed on.
    log.clear();
    repeat->step(0.15f); // t = 0.75, no boundary
    expectUpdates(log, {0.5f});
    log.clear();
    repeat->step(0.25f); // t = 1
    expectUpdates(log, {1.0f});
    EXPECT_TRUE(repeat->isDone());
    // The count rises by two after the first boundary, so an inner action's stop must bear being
    // called again.
    EXPECT_EQ(inner->stops, 3); // stopped at the boundary and after the last round
}

// An instant inner action takes no time, so the rounds needn't wait for boundaries: three calls
// run at once and the repeat is done after a single step. With zero rounds it is done before it
// starts, and running it anyway calls nothing.
TEST_F(ActionIntervalTest, RepeatOfACallRunsEveryRepetitionInTheFirstStep)
{
    Node* node = Node::create();
    int calls = 0;
    auto* repeat = Repeat::create(CallFunc::create([&] { ++calls; }), 3);
    run(repeat, node, {0.016f});
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(repeat->isDone());

    auto* never = Repeat::create(CallFunc::create([&] { ++calls; }), 0);
    EXPECT_TRUE(never->isDone());
    run(never, node, {0.016f});
    EXPECT_EQ(calls, 3);
}

// The 2.5 s step overshoots the 1 s round by 1.5 s, which wraps to 0.5. The full round in between
// gets no updates of its own; the inner action sees one end, one restart and the rest.
TEST_F(ActionIntervalTest, RepeatForeverCarriesTheOvershoot)
{
    Node* node = Node::create();
    std::vector<float> log;
    auto* forever = RepeatForever::create(RecordingAction::create(1.0f, &log));
    run(forever, node, {0.0f});
    log.clear();
    forever->step(2.5f);
    // Ends the round, restarts at 0 and continues 0.5 s in.
    expectUpdates(log, {1.0f, 0.0f, 0.5f});
    EXPECT_FALSE(forever->isDone());
    EXPECT_FLOAT_EQ(forever->getInnerAction()->getElapsed(), 0.5f);
}

// The copy is run without its original ever starting. At 1.2 of 1.5 s its move is complete and its
// delay under way, so x is already 10. A repeat's copy keeps its count: 4 * 0.5 = 2 s.
TEST_F(ActionIntervalTest, ClonesAreIndependentCopies)
{
    Node* node = Node::create();
    auto* sequence = Sequence::create(MoveBy::create(1.0f, Vec2(10, 0)), DelayTime::create(0.5f), nullptr);
    auto* copy = sequence->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sequence);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.5f);
    run(copy, node, {0.0f, 1.2f});
    EXPECT_FLOAT_EQ(node->getPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(Repeat::create(DelayTime::create(0.5f), 4)->clone()->getDuration(), 2.0f);
    EXPECT_FLOAT_EQ(DelayTime::create(0.3f)->reverse()->getDuration(), 0.3f);
}

// An action that cannot be copied (a clone that fails).
class UncopiableAction : public ActionInterval
{
public:
    // Returns an autoreleased action, so the caller owes no release and a sequence built on it
    // keeps it alive by its own reference.
    static UncopiableAction* create(float duration)
    {
        auto* action = new (std::nothrow) UncopiableAction();
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    // Null is how a clone reports failure; a composite has to check for it while copying its
    // children.
    UncopiableAction* clone() const override { return nullptr; }
    UncopiableAction* reverse() const override { return nullptr; }
    void update(float) override {}
};

TEST_F(ActionIntervalTest, ASequenceWhoseActionCannotBeCopiedGivesNoCopy)
{
    // Either action failing to copy fails the copy: never a shorter sequence
    // nor one holding a null action.
    for (bool secondFails : {true, false}) {
        FiniteTimeAction* copiable = MoveBy::create(1.0f, Vec2(10, 0));
        FiniteTimeAction* uncopiable = UncopiableAction::create(0.5f);
        // Sequence::create reads its arguments up to the first null. A copy that passed a failed
        // second clone to it would come back as a valid sequence of one action, so both orders are
        // tried.
        auto* sequence = secondFails ? Sequence::create(copiable, uncopiable, nullptr)
                                     : Sequence::create(uncopiable, copiable, nullptr);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->clone(), nullptr) << (secondFails ? "second" : "first");
    }
}

} // namespace
} // namespace ember::test

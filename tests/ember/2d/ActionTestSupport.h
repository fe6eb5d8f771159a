#pragma once

#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/base/AutoreleasePool.h"

namespace ember::test {

// An interval action that records every progress it is given.
class RecordingAction : public ActionInterval
{
public:
    static RecordingAction* create(float duration, std::vector<float>* log = nullptr)
    {
        auto* action = new (std::nothrow) RecordingAction();
        action->initWithDuration(duration);
        action->_log = log ? log : &action->_ownLog;
        action->autorelease();
        return action;
    }

    RecordingAction* clone() const override { return create(_duration, _log); }
    RecordingAction* reverse() const override { return create(_duration, _log); }
    void update(float t) override { _log->push_back(t); }
    void stop() override
    {
        ++stops;
        ActionInterval::stop();
    }

    const std::vector<float>& updates() const { return *_log; }
    int stops = 0;

private:
    RecordingAction() = default;
    std::vector<float> _ownLog;
    std::vector<float>* _log = nullptr;
};

// Progress values compared with a float tolerance.
inline void expectUpdates(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "update " << i;
}

// Nodes need the director; each test leaves neither objects in the pool nor
// a director behind.
class ActionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Starts the action on the node and steps it with the given deltas.
    static void run(Action* action, Node* node, std::initializer_list<float> deltas)
    {
        action->startWithTarget(node);
        for (float dt : deltas) action->step(dt);
    }
};

} // namespace ember::test

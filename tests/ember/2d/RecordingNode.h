/*
 * Provides nodes that log their calls, and the fixture that node tests build on. Each overridden
 * call goes into the log by name before the base class runs, so a parent appears ahead of the
 * children it passes the call to. Tests read the log whole, or reduce it to the names for one
 * call. The log belongs to the fixture and nodes only point to it, so it must outlive them.
 */
#pragma once

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/2d/ProtectedNode.h"
#include "ember/base/AutoreleasePool.h"

namespace ember::test {

using CallLog = std::vector<std::string>;

// Appends "<name>:<call>" to a shared log for every life-cycle, draw and
// update call, so tests can check the order across a tree.
template <class Base>
class Recording : public Base
{
public:
    static Recording* create(const std::string& name, CallLog* log)
    {
        auto* node = new (std::nothrow) Recording();
        node->init();
        node->setName(name);
        // Set after init() and setName(), so nothing they trigger is logged.
        node->_log = log;
        node->autorelease();
        return node;
    }

    void onEnter() override
    {
        record("onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("onExit");
        Base::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Base::cleanup();
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        record("draw");
        lastDrawTransform = transform;
        lastDrawFlags = flags;
        Base::draw(renderer, transform, flags);
    }
    void update(float delta) override
    {
        record("update");
        updateDeltas.push_back(delta);
        Base::update(delta);
    }
    // Overrides nothing and calls no base method; it only records.
    void tick(float delta)
    {
        record("tick");
        tickDeltas.push_back(delta);
    }

    Mat4 lastDrawTransform;
    uint32_t lastDrawFlags = 0;
    std::vector<float> updateDeltas;
    std::vector<float> tickDeltas;

private:
    Recording() = default;
    void record(const char* call)
    {
        // The name is read at the time of the call, so a later rename shows. Without a log nothing
        // is recorded.
        if (_log) _log->push_back(this->getName() + ":" + call);
    }
    CallLog* _log = nullptr;
};

using RecordingNode = Recording<Node>;
using RecordingProtectedNode = Recording<ProtectedNode>;

// Keeps only the entries of `log` that end in ":<call>", without the suffix.
inline std::vector<std::string> namesOf(const CallLog& log, const std::string& call)
{
    std::vector<std::string> names;
    // The colon is part of the match, so "onExit" does not pick up
    // "late:onExitTransitionDidStart". Entries with an empty name are dropped by the size check.
    const std::string suffix = ":" + call;
    for (const std::string& entry : log)
        if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(entry.substr(0, entry.size() - suffix.size()));
    return names;
}

// Every node test leaves neither pooled objects nor a director behind.
class NodeTestBase : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Pooled nodes go while the director still exists. The second clear takes whatever was
        // pooled while the director was being destroyed.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    RecordingNode* node(const std::string& name) { return RecordingNode::create(name, &log); }

    CallLog log;
};

} // namespace ember::test

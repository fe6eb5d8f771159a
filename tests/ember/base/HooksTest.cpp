/*
 * Tests two singletons that other engine code calls into: the script engine manager and the
 * background task pool. A recording engine stands in for a real script binding, so the tests can
 * see which calls reach it and steer its called-from-script flag. Each test destroys its singleton
 * at the end, so the next one starts without an engine or a pool.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ember/base/AsyncTaskPool.h"
#include "ember/base/ScriptHooks.h"
#include "TrackedRef.h"

namespace ember {
namespace {

class RecordingScriptEngine : public ScriptEngineInterface
{
public:
    // The vector is borrowed, so it must outlive the engine.
    explicit RecordingScriptEngine(std::vector<Ref*>* removed) : _removed(removed) {}
    ScriptType getScriptType() const override { return ScriptType::Lua; }
    void removeScriptObjectByObject(Ref* object) override { _removed->push_back(object); }
    void removeScriptHandler(int) override {}
    // Answers 1 for node events and 0 for other kinds, so a true result from the manager shows
    // that a node event really arrived here.
    int sendEvent(const Event& event) override { return event.kind == Event::Kind::Node ? 1 : 0; }
    void setCalledFromScript(bool called) override { _fromScript = called; }
    bool isCalledFromScript() const override { return _fromScript; }
    void onTransitionExited() override {}

private:
    std::vector<Ref*>* _removed;
    bool _fromScript = false;
};

TEST(ScriptHooks, WithoutAnEngineNothingIsSent)
{
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    EXPECT_FALSE(manager->sendNodeEventUnlessFromScript(nullptr, 0));
    EXPECT_FALSE(manager->sendActionEvent(nullptr, 0, nullptr));
    (new test::TrackedRef())->release();
    ScriptEngineManager::destroyInstance();
}

TEST(ScriptHooks, InstalledEngineHearsOfDestroyedScriptObjects)
{
    std::vector<Ref*> removed;
    auto* engine = new RecordingScriptEngine(&removed);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);

    auto* plain = new test::TrackedRef();
    // The engine reports itself as Lua, and the object was never given a script id, so its
    // destruction must not reach removeScriptObjectByObject.
    plain->release(); // no script id: a non-JavaScript engine is not asked
    EXPECT_TRUE(removed.empty());

    EXPECT_TRUE(ScriptEngineManager::getInstance()->sendNodeEventUnlessFromScript(nullptr, 1));
    // With the flag set, the event is held back and the result is false, although the engine would
    // answer 1. The call also clears the flag, as the next check shows.
    engine->setCalledFromScript(true);
    EXPECT_FALSE(ScriptEngineManager::getInstance()->sendNodeEventResettingFlag(nullptr, 1));
    EXPECT_FALSE(engine->isCalledFromScript());
    ScriptEngineManager::destroyInstance();
}

TEST(AsyncTaskPool, RunsTasksAndStopsCleanly)
{
    AsyncTaskPool::destroyInstance(); // no pool: nothing to do
    std::atomic<int> ran{0};
    std::mutex mutex;
    std::condition_variable done;
    for (int i = 0; i < 3; ++i) {
        AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::Io, [&] {
            std::lock_guard<std::mutex> lock(mutex);
            // Counted under the mutex, so a task cannot finish between the waiter's check of ran
            // and its going to sleep, which would lose the wake-up.
            ++ran;
            done.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers tasks that finished before the wait began, and wake-ups after only
        // one or two of them.
        done.wait(lock, [&] { return ran == 3; });
    }
    // The tasks captured ran, mutex and done by reference, so the pool is taken down while these
    // locals still exist.
    AsyncTaskPool::destroyInstance();
    EXPECT_EQ(ran, 3);
}

} // namespace
} // namespace ember

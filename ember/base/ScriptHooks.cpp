/*
 * Forwards node, action and destruction events to an optional script engine, which a lazily
 * created manager owns and deletes. Without an engine every send reports 0 or false.
 */
#include "ember/base/ScriptHooks.h"

#include <new>

namespace ember {

namespace {
ScriptEngineManager* g_scriptEngineManager = nullptr;
} // namespace

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    if (!g_scriptEngineManager) g_scriptEngineManager = new (std::nothrow) ScriptEngineManager();
    return g_scriptEngineManager;
}

void ScriptEngineManager::destroyInstance()
{
    delete g_scriptEngineManager;
    g_scriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    delete _engine;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineInterface* engine)
{
    // Setting the same engine again must not delete the object about to be stored.
    if (engine == _engine) return;
    delete _engine;
    _engine = engine;
}

int ScriptEngineManager::sendNodeEvent(Ref* node, int action)
{
    if (!_engine) return 0;
    // The data lives on this stack frame, so the engine may use the pointer only during sendEvent.
    NodeEventData data{node, action};
    return _engine->sendEvent({ScriptEngineInterface::Event::Kind::Node, &data});
}

bool ScriptEngineManager::sendNodeEventUnlessFromScript(Ref* node, int action)
{
    if (!_engine || _engine->isCalledFromScript()) return false;
    return sendNodeEvent(node, action) != 0;
}

// The flag works once: an event raised from script clears it and is not sent, so the next one goes
// through.
bool ScriptEngineManager::sendNodeEventResettingFlag(Ref* node, int action)
{
    if (!_engine) return false;
    if (_engine->isCalledFromScript()) {
        _engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

bool ScriptEngineManager::sendActionEvent(Ref* action, int event, void* param)
{
    if (!_engine) return false;
    ActionEventData data{action, event, param};
    return _engine->sendEvent({ScriptEngineInterface::Event::Kind::Action, &data}) != 0;
}

void ScriptEngineManager::onRefDestroyed(Ref* object, int scriptId)
{
    // The manager is only looked up when it already exists: destroying an
    // object must not create singletons behind the application's back.
    ScriptEngineInterface* engine = g_scriptEngineManager ? g_scriptEngineManager->_engine : nullptr;
    if (!engine) return;
    // A JavaScript engine hears of every destroyed object, even with id 0; other engines only of
    // those with a nonzero id.
    if (scriptId != 0 || engine->getScriptType() == ScriptEngineInterface::ScriptType::JavaScript)
        engine->removeScriptObjectByObject(object);
}

} // namespace ember

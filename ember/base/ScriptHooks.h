#pragma once

namespace ember {

class Ref;

// What a scripting layer would implement to follow engine objects. The engine
// installs none; the hooks below find nothing to call and cost a null check.
class ScriptEngineInterface
{
public:
    enum class ScriptType { None = 0, Lua = 1, JavaScript = 2 };

    struct Event
    {
        enum class Kind { Node = 0, Action = 12 };
        Kind kind;
        void* data;
    };

    virtual ~ScriptEngineInterface() = default;
    virtual ScriptType getScriptType() const = 0;
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    virtual int sendEvent(const Event& event) = 0;
    virtual void setCalledFromScript(bool called) = 0;
    virtual bool isCalledFromScript() const = 0;
    virtual void onTransitionExited() = 0;
};

// Holds the optional script engine. Callers only reach the send operations for
// objects whose script-type marker is set, which nothing in the engine does.
class ScriptEngineManager
{
public:
    struct NodeEventData { Ref* node; int action; };
    struct ActionEventData { Ref* action; int event; void* param; };

    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    // Takes ownership of the engine; null removes (and deletes) the current one.
    void setScriptEngine(ScriptEngineInterface* engine);
    ScriptEngineInterface* getScriptEngine() const { return _engine; }

    bool sendNodeEventUnlessFromScript(Ref* node, int action);
    bool sendNodeEventResettingFlag(Ref* node, int action);
    int sendNodeEvent(Ref* node, int action);
    bool sendActionEvent(Ref* action, int event, void* param);

    // Called by every Ref's destructor; does nothing unless an engine is set.
    static void onRefDestroyed(Ref* object, int scriptId);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineInterface* _engine = nullptr;
};

} // namespace ember

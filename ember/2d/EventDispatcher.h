#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ember/base/Ref.h"

namespace ember {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers events to registered listeners in priority order: negative fixed
// priorities from the lowest, then scene-graph listeners from the node drawn
// on top, then positive fixed priorities from the lowest. Touches go first to
// one-by-one listeners (which may claim and swallow them), then what is left
// to all-at-once listeners. Changes made from inside a callback are applied
// when the outermost dispatch ends. Main thread only.
class EventDispatcher : public Ref
{
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Registration. A listener whose checkAvailable() is false is ignored.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `fixedPriority` must not be 0 (that marks scene-graph listeners); a 0 is
    // refused with a log message.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers a custom listener at fixed priority 1 and returns it
    // (autoreleased; null only when it could not be created).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    // Removal.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Removes every listener except those of the engine's own custom events
    // and of the custom events kept below.
    void removeAllEventListeners();
    // The listeners of this custom event stay through removeAllEventListeners
    // from now on: what watches every frame for the whole run (the listing
    // file of the screen inspector, a run's frame count), which the screens'
    // clearing of their listeners must not end.
    void keepThroughRemoveAll(const std::string& eventName);
    // The listeners removeAllEventListeners would remove now: the live ones
    // in the order each list holds them, then those waiting to be filed.
    std::vector<EventListener*> getRemovableEventListeners() const;

    // Node state: Node::pause/resume and z-order changes call these.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setDirtyForNode(Node* node);

    // Dispatch.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // True while a callback of this dispatcher is running.
    bool isInDispatch() const { return _inDispatch > 0; }

private:
    using ListenerID = std::string;
    using ListenerList = std::vector<EventListener*>;

    enum class DirtyFlag : uint32_t
    {
        NONE = 0,
        FIXED_PRIORITY = 1,
        SCENE_GRAPH_PRIORITY = 2,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // The listeners filed under one listener ID.
    struct EventListenerVector
    {
        std::unique_ptr<ListenerList> fixedListeners;
        std::unique_ptr<ListenerList> sceneGraphListeners;
        std::ptrdiff_t gt0Index = 0;

        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { sceneGraphListeners.reset(); }
        void clearFixedListeners() { fixedListeners.reset(); }
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const ListenerID& id, DirtyFlag flag);
    EventListenerVector* getListeners(const ListenerID& id);
    static ListenerID listenerIDForEvent(Event* event);

    void removeEventListenersForListenerID(const ListenerID& id);
    void markUnregistered(EventListener* listener);

    void sortEventListeners(const ListenerID& id);
    void sortEventListenersOfFixedPriority(const ListenerID& id);
    void sortEventListenersOfSceneGraphPriority(const ListenerID& id, Node* root);
    void visitTarget(Node* node, bool isRootNode);
    void updateDirtyFlagForSceneGraph();

    void dispatchEventToListeners(EventListenerVector* listeners,
                                  const std::function<bool(EventListener*)>& onEvent);
    // Like dispatchEventToListeners, with scene-graph listeners asked through
    // the running scene's cameras, each at most once unless `askAgain` says.
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const std::function<bool(EventListener*)>& onEvent,
                                       const std::function<bool(EventListener*)>& askAgain = {});
    void dispatchTouchEvent(EventTouch* event);
    void forgetEndedTouches(EventTouch* event);

    void updateListeners();
    void cleanToRemovedListeners();

    // Registered, and not an entry removed during this dispatch.
    bool isLive(const EventListener* listener) const;
    // Live, enabled and not paused.
    bool isCallable(const EventListener* listener) const;

    std::unordered_map<ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<ListenerID, uint32_t> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<ListenerList>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    ListenerList _toAddedListeners;
    ListenerList _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace ember

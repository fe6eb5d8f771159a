/*
 * Delivers events to registered listeners in priority order and keeps the listener lists
 * consistent while callbacks add or remove listeners. Listeners are filed by listener ID in a
 * record with two lists, one ordered by where their nodes are drawn, the other by a fixed number.
 * Changes set dirty flags, and a list is sorted when an event for its ID is dispatched.
 * _inDispatch counts nested dispatches: while it is above 0, new listeners wait in a queue and
 * removed ones stay filed but are skipped, until updateListeners applies both at the outermost
 * level. Each list or queue entry owns one reference to its listener.
 */
#include "ember/2d/EventDispatcher.h"

#include <algorithm>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/2d/Scene.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/EventTouch.h"
#include "ember/base/Log.h"
#include "ember/base/Touch.h"

namespace ember {

namespace {

// Initial reservations, not limits: the vectors grow past them when needed.
constexpr size_t kQueueCapacity = 50;
constexpr size_t kListCapacity = 100;

// Counts one level of dispatch nesting for as long as it lives, so that every
// way out of a dispatch undoes its increment.
class DispatchGuard
{
public:
    // Holds a reference to the counter, so the counter must outlive the guard. Copying is ruled
    // out because a copy would decrement once more than was incremented.
    explicit DispatchGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DispatchGuard() { --_depth; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _depth;
};

// Two type parameters let a const pointer be looked up in a list of non-const ones, as isLive
// does. The search is linear.
template <class T, class U>
bool contains(const std::vector<T>& list, const U& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Walks the scene's visible cameras from the last drawn to the first, each
// made the visiting camera while `visit` runs with its flag; `visit` answers
// false to stop. A copy of the list: listeners may add or remove cameras.
template <class Visit>
void forEachCameraTopFirst(Scene* scene, Visit visit)
{
    const std::vector<Camera*> cameras = scene->getCameras();
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        Camera* camera = *it;
        if (!camera || !camera->isVisible()) continue;
        Camera::setVisitingCamera(camera);
        const bool goOn = visit(camera->getCameraFlag());
        if (!goOn) break;
    }
    // Reached after an early stop as well, so the fixed listeners called after the walk run with
    // no visiting camera set.
    Camera::setVisitingCamera(nullptr);
}

} // namespace

// --- listener record ----------------------------------------------------------

bool EventDispatcher::EventListenerVector::empty() const
{
    // A list that was never made counts as empty. Callers erase the whole record from the map when
    // this is true.
    return (!sceneGraphListeners || sceneGraphListeners->empty()) && (!fixedListeners || fixedListeners->empty());
}

// Priority 0 selects the scene-graph list, so the priority has to be set before the listener is
// filed. The new entry goes to the end, out of order until the next sort, and the caller has to
// set the matching dirty flag.
void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    auto& list = listener->getFixedPriority() == 0 ? sceneGraphListeners : fixedListeners;
    if (!list) {
        list = std::make_unique<ListenerList>();
        list->reserve(kListCapacity);
    }
    list->push_back(listener);
}

// --- construction -------------------------------------------------------------

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(kQueueCapacity);
    _toRemovedListeners.reserve(kQueueCapacity);
    // Listeners under these IDs survive removeAllEventListeners.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Clearing the protected IDs first makes removeAllEventListeners take the listeners under them
    // too, instead of leaving their references held.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    // Anything still queued (destroyed from inside a callback) is dropped too.
    for (EventListener* listener : _toAddedListeners) {
        markUnregistered(listener);
        listener->release();
    }
    _toAddedListeners.clear();
}

bool EventDispatcher::isLive(const EventListener* listener) const
{
    // An entry removed in this dispatch stays in its list until the dispatch
    // ends; the listener may be registered again meanwhile, but that entry
    // is gone for good.
    return listener->isRegistered() && (_toRemovedListeners.empty() || !contains(_toRemovedListeners, listener));
}

// The cheap flags are tested first, since isLive may search the removal queue. The dispatch loops
// ask this just before each call, so a listener paused or removed by an earlier callback of the
// same event is passed over.
bool EventDispatcher::isCallable(const EventListener* listener) const
{
    return listener->isEnabled() && !listener->isPaused() && isLive(listener);
}

// Changes the listener's own state and no list: callers still have to take out the entry and
// release its reference.
void EventDispatcher::markUnregistered(EventListener* listener)
{
    listener->setRegistered(false);
    // A listener that will not see its touches end must not keep them.
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->clearClaimedTouches();
}

// --- registration -------------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !node) {
        log("EventDispatcher: a scene-graph listener needs a listener and a node");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) return;

    // These fields are set before addEventListener because filing reads them: priority 0 picks the
    // list and the node is the key for sorting. The paused flag is left alone here; filing clears
    // it if the node is running.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

// Negative priorities are called before the scene-graph listeners and positive ones after them,
// lower numbers first. With no node to pause or resume it, such a listener starts unpaused.
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!listener) return;
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) return;

    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

// Priority 1 puts the callback after the scene-graph listeners for the same event name. The result
// is null when the listener could not be created; otherwise it is the handle for a later
// removeEventListener.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener) addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // Inside a dispatch the lists are being walked by index, and an insertion could move their
    // storage. A listener added by a callback therefore waits, and does not receive the event
    // being dispatched.
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    // One reference for the entry just made, in the list or in the queue. When a queued listener
    // is filed later the same reference moves with it, so forceAddEventListener takes none of its
    // own.
    listener->retain();
}

// Expects the priority and, for priority 0, a non-null node to be set already. It changes the
// lists directly, so it runs outside a dispatch or from updateListeners at the outermost level.
void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const ListenerID& id = listener->getListenerID();
    auto& record = _listenerMap[id];
    if (!record) record = std::make_unique<EventListenerVector>();
    record->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(id, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // A running node gets its listeners unpaused at once. The call also puts the node and its
        // descendants that have listeners among the dirty nodes.
        if (node->isRunning()) resumeEventListenersForTarget(node);
    } else {
        setDirty(id, DirtyFlag::FIXED_PRIORITY);
    }
}

// Second index, from node to listeners, so that pausing, resuming or removing by node need not
// search every record. It holds plain pointers and takes no reference; the entry in the record
// keeps the listener alive.
void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto& list = _nodeListenersMap[node];
    if (!list) list = std::make_unique<ListenerList>();
    list->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end()) return;
    ListenerList& list = *found->second;
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end()) list.erase(it);
    // The key goes with the last listener, because visitTarget and setDirtyForNode take the mere
    // presence of a key to mean that the node has listeners.
    if (list.empty()) _nodeListenersMap.erase(found);
}

void EventDispatcher::setDirty(const ListenerID& id, DirtyFlag flag)
{
    // Or-ing keeps a pending flag of the other kind, so one record can wait for both sorts.
    _priorityDirtyFlagMap[id] |= static_cast<uint32_t>(flag);
}

// Looks up without creating a record, so null means that nothing is filed under the ID. The record
// is held by its own pointer and stays put when the map grows, but not past the erasure of its
// entry.
EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const ListenerID& id)
{
    auto found = _listenerMap.find(id);
    return found == _listenerMap.end() ? nullptr : found->second.get();
}

EventDispatcher::ListenerID EventDispatcher::listenerIDForEvent(Event* event)
{
    switch (event->getType()) {
    case Event::Type::KEYBOARD: return listener_id::KEYBOARD;
    case Event::Type::ACCELERATION: return listener_id::ACCELERATION;
    case Event::Type::MOUSE: return listener_id::MOUSE;
    case Event::Type::FOCUS: return listener_id::FOCUS;
    case Event::Type::GAME_CONTROLLER: return listener_id::CONTROLLER;
    case Event::Type::CUSTOM: return static_cast<EventCustom*>(event)->getEventName();
    // dispatchEvent sends touch events down their own path before asking for an ID, since they
    // serve two listener IDs at once.
    case Event::Type::TOUCH: break;
    }
    return {};
}

// --- removal ------------------------------------------------------------------

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener) return;
    // Registered during this dispatch: it only waits in the queue (an entry
    // it had before is already going).
    auto queued = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (queued != _toAddedListeners.end()) {
        _toAddedListeners.erase(queued);
        markUnregistered(listener);
        listener->release();
        return;
    }
    // The entry is already waiting to be taken out. Queuing it twice would have the cleanup look
    // for an entry that is gone, or take one that was filed since.
    if (contains(_toRemovedListeners, listener)) return;

    bool isFound = false;
    auto removeFromList = [&](ListenerList* list) {
        if (!list) return;
        auto it = std::find(list->begin(), list->end(), listener);
        if (it == list->end()) return;
        isFound = true;
        // Keeps the listener alive to the end of the function: the release below may drop the
        // list's reference, yet its ID is still read for setDirty. The last line gives this
        // reference back.
        listener->retain();
        markUnregistered(listener);
        if (Node* node = listener->getAssociatedNode()) {
            // Both node links go at once, even inside a dispatch, so the node may be destroyed
            // while the entry still waits in its list.
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            list->erase(it);
            listener->release();
        } else {
            _toRemovedListeners.push_back(listener);
        }
    };

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* record = it->second.get();
        removeFromList(record->sceneGraphListeners.get());
        if (isFound) {
            // Uses the listener's ID to flag the list whose contents changed. For fixed listeners
            // this makes the next sort recount gt0Index, which would otherwise include the erased
            // entry.
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFromList(record->fixedListeners.get());
            if (isFound) setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
        // During a dispatch the entry is still in its list, so the record counts as filled and
        // survives for the loops that are walking it.
        if (record->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (isFound) break;
    }

    if (isFound) listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (!target) return;
    // Both containers are keyed by the bare node pointer, so a node about to be destroyed must not
    // stay in them.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // Works on a copy, because each removeEventListener call erases from the node's list and
        // the last one deletes the list itself.
        const ListenerList listeners = *found->second;
        for (EventListener* listener : listeners) removeEventListener(listener);
    }

    // Queued listeners are not in the node index until they are filed, so they have to be found by
    // their associated node.
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            markUnregistered(listener);
            it = _toAddedListeners.erase(it);
            listener->release();
        } else {
            ++it;
        }
    }

    if (recursive) {
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

// Removes every listener under one ID, filed or queued. Outside a dispatch the entries and the
// record are erased here; inside one the entries are only marked and queued, and updateListeners
// drops the record once it is empty.
void EventDispatcher::removeEventListenersForListenerID(const ListenerID& id)
{
    auto found = _listenerMap.find(id);
    if (found != _listenerMap.end()) {
        EventListenerVector* record = found->second.get();
        auto removeAll = [this](ListenerList* list) {
            if (!list) return;
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                markUnregistered(listener);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch == 0) {
                    it = list->erase(it);
                    listener->release();
                } else {
                    // Taken out when the outermost dispatch ends, whatever it
                    // dispatched, so it can never be filed twice.
                    if (!contains(_toRemovedListeners, listener)) _toRemovedListeners.push_back(listener);
                    ++it;
                }
            }
        };
        removeAll(record->sceneGraphListeners.get());
        removeAll(record->fixedListeners.get());
        _priorityDirtyFlagMap.erase(id);
        // A dispatch in progress may hold a pointer to this record, so it is kept until the
        // outermost level.
        if (_inDispatch == 0) _listenerMap.erase(found);
    }

    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getListenerID() == id) {
            markUnregistered(listener);
            it = _toAddedListeners.erase(it);
            listener->release();
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllEventListeners()
{
    bool metInternalID = false;
    // The IDs are copied first because removing by ID erases entries from the map, which would
    // invalidate the iteration.
    std::vector<ListenerID> ids;
    ids.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first))
            metInternalID = true;
        else
            ids.push_back(entry.first);
    }
    for (const ListenerID& id : ids) removeEventListenersForListenerID(id);
    // With a protected ID present, clearing the map would throw its record away without releasing
    // the listeners in it.
    if (_inDispatch == 0 && !metInternalID) _listenerMap.clear();
}

// Leaves out the protected IDs and entries already on their way out, and adds listeners still
// waiting in the queue. The pointers carry no extra reference, so a caller that keeps them across
// a removal must retain them.
std::vector<EventListener*> EventDispatcher::getRemovableEventListeners() const
{
    std::vector<EventListener*> removable;
    auto collect = [&](const ListenerList* list) {
        if (!list) return;
        for (EventListener* listener : *list) {
            if (isLive(listener)) removable.push_back(listener);
        }
    };
    for (const auto& [id, record] : _listenerMap) {
        if (_internalCustomListenerIDs.count(id)) continue;
        collect(record->fixedListeners.get());
        collect(record->sceneGraphListeners.get());
    }
    for (EventListener* listener : _toAddedListeners) {
        if (!_internalCustomListenerIDs.count(listener->getListenerID())) removable.push_back(listener);
    }
    return removable;
}

void EventDispatcher::keepThroughRemoveAll(const std::string& eventName)
{
    _internalCustomListenerIDs.insert(eventName);
}

// --- node state ---------------------------------------------------------------

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    if (!target) return;
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) listener->setPaused(true);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(true);
    }
    if (recursive) {
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    if (!target) return;
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) listener->setPaused(false);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(false);
    }
    // The place of the node in the scene may have changed since the last sort, so its listeners
    // need a new order.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

// Descends through the whole subtree, since moving a node moves its descendants in the drawing
// order too. Only nodes with listeners are noted. Nothing is sorted here, so many changes between
// two events cost one sort per affected ID.
void EventDispatcher::setDirtyForNode(Node* node)
{
    if (!node) return;
    if (_nodeListenersMap.count(node)) _dirtyNodes.insert(node);
    for (Node* child : node->getChildren()) setDirtyForNode(child);
}

// --- sorting ------------------------------------------------------------------

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    if (_dirtyNodes.empty()) return;
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        if (found == _nodeListenersMap.end()) continue;
        for (EventListener* listener : *found->second)
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const ListenerID& id)
{
    auto found = _priorityDirtyFlagMap.find(id);
    if (found == _priorityDirtyFlagMap.end()) return;
    const uint32_t flags = found->second;
    // Cleared before sorting, not after, because the branch without a running scene sets the flag
    // again and that must last.
    found->second = static_cast<uint32_t>(DirtyFlag::NONE);

    if (flags & static_cast<uint32_t>(DirtyFlag::FIXED_PRIORITY)) sortEventListenersOfFixedPriority(id);

    if (flags & static_cast<uint32_t>(DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (scene)
            sortEventListenersOfSceneGraphPriority(id, scene);
        else
            setDirty(id, DirtyFlag::SCENE_GRAPH_PRIORITY); // retried at a later dispatch
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const ListenerID& id)
{
    EventListenerVector* record = getListeners(id);
    if (!record || !record->fixedListeners) return;
    ListenerList& list = *record->fixedListeners;
    // Stable, so that equal priorities keep their order of registration.
    std::stable_sort(list.begin(), list.end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the leading negative priorities. For priorities -2, -1, 1, 3 gt0Index becomes 2:
    // entries 0 and 1 are called before the scene-graph listeners, entries 2 and 3 after them.
    std::ptrdiff_t negatives = 0;
    while (negatives < static_cast<std::ptrdiff_t>(list.size()) && list[negatives]->getFixedPriority() < 0)
        ++negatives;
    record->gt0Index = negatives;
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const ListenerID& id, Node* root)
{
    EventListenerVector* record = getListeners(id);
    if (!record || !record->sceneGraphListeners) return;
    // The priorities are numbered afresh from the whole tree on each sort, so numbers of nodes
    // that have left the scene do not linger.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(root, true);
    ListenerList& list = *record->sceneGraphListeners;
    // Nodes the visit did not reach get 0 and so come after every reached one.
    std::stable_sort(list.begin(), list.end(), [this](EventListener* a, EventListener* b) {
        // Higher numbers were drawn later and so lie on top; descending order offers them the
        // event first.
        return _nodePriorityMap[a->getAssociatedNode()] > _nodePriorityMap[b->getAssociatedNode()];
    });
}

// Records the nodes that have listeners in drawing order, grouped by global z. The root call,
// after the whole tree is walked, joins the groups in ascending global z and numbers the nodes. If
// A and B have global z 0, in that order, and C has 1, they get 1, 2 and 3, and C's listeners are
// asked first.
void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // The split below relies on children in ascending local z: the first loop stops at the first
    // one that is not negative.
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    const size_t count = children.size();
    const bool hasListeners = _nodeListenersMap.count(node) != 0;

    size_t i = 0;
    // Children behind the node (negative local z) first, then the node, then the rest.
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        visitTarget(child, false);
    }
    if (hasListeners) _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    for (; i < count; ++i) {
        if (Node* child = children.at(i)) visitTarget(child, false);
    }

    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) globalZOrders.push_back(entry.first);
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZ : globalZOrders) {
            for (Node* ordered : _globalZOrderNodeMap[globalZ]) _nodePriorityMap[ordered] = ++_nodePriorityIndex;
        }
        // Empties the scratch map so that the next sort does not find these nodes again.
        _globalZOrderNodeMap.clear();
    }
}

// --- dispatch -----------------------------------------------------------------

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData)
{
    // The event lives on the stack for this one dispatch, so callbacks must not keep a pointer to
    // it. userData is passed on as it is and stays the caller's.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (!_isEnabled || !event) return;

    updateDirtyFlagForSceneGraph();
    // Raised before any callback can run, and still counted when updateListeners is called below;
    // that is why the outermost level is 1 there.
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const ListenerID id = listenerIDForEvent(event);
    sortEventListeners(id);
    if (EventListenerVector* listeners = getListeners(id)) {
        auto onEvent = [event](EventListener* listener) {
            event->setCurrentTarget(listener->getAssociatedNode());
            if (const auto& callback = listener->getOnEvent()) callback(event);
            return event->isStopped();
        };
        // Mouse events go by camera as touches do, so that a listener hears of them while a camera
        // showing its node is the visiting one. Other events ignore cameras.
        if (event->getType() == Event::Type::MOUSE)
            dispatchTouchEventToListeners(listeners, onEvent);
        else
            dispatchEventToListeners(listeners, onEvent);
    }
    updateListeners();
}

// Calls negative priorities, then scene-graph listeners, then positive priorities, until onEvent
// answers true. Entries are neither inserted nor erased during the walk, so the indices stay
// within the lists.
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent)
{
    ListenerList* fixed = listeners->fixedListeners.get();
    ListenerList* sceneGraph = listeners->sceneGraphListeners.get();

    // Shared by both fixed loops: the second goes on where the first stopped, or starts at 0 when
    // there are no negative priorities.
    size_t i = 0;
    if (fixed && !fixed->empty() && listeners->gt0Index >= 1) {
        for (; i < static_cast<size_t>(listeners->gt0Index) && i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isCallable(listener) && onEvent(listener)) return;
        }
    }
    if (sceneGraph) {
        for (size_t k = 0; k < sceneGraph->size(); ++k) {
            EventListener* listener = (*sceneGraph)[k];
            if (isCallable(listener) && onEvent(listener)) return;
        }
    }
    if (fixed) {
        for (; i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isCallable(listener) && onEvent(listener)) return;
        }
    }
}

// Same order as dispatchEventToListeners, but the scene-graph part is run once per visible camera
// and is left out when no scene is running. A true answer from onEvent ends the whole walk, the
// remaining cameras and positive priorities included.
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const std::function<bool(EventListener*)>& onEvent,
                                                    const std::function<bool(EventListener*)>& askAgain)
{
    ListenerList* fixed = listeners->fixedListeners.get();
    ListenerList* sceneGraph = listeners->sceneGraphListeners.get();

    size_t i = 0;
    if (fixed && !fixed->empty() && listeners->gt0Index >= 1) {
        for (; i < static_cast<size_t>(listeners->gt0Index) && i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isCallable(listener) && onEvent(listener)) return;
        }
    }

    Scene* scene = Director::getInstance()->getRunningScene();
    if (sceneGraph && scene) {
        // The walk needs its own list because it crosses off listeners that have had the event. It
        // takes no references: a listener removed meanwhile is kept alive by its list entry until
        // the dispatch ends.
        ListenerList snapshot;
        snapshot.reserve(sceneGraph->size());
        for (EventListener* listener : *sceneGraph) {
            if (isCallable(listener)) snapshot.push_back(listener);
        }

        // The camera drawn last is asked first; each visible camera offers the
        // event to the listeners whose node it shows. A listener gets the
        // event from one camera only, so that what begins and what ends
        // balance; only `askAgain` (a touch not claimed yet) lets the next
        // camera offer it again.
        bool stopped = false;
        forEachCameraTopFirst(scene, [&](unsigned short cameraFlag) {
            for (EventListener*& listener : snapshot) {
                if (!listener) continue;
                Node* node = listener->getAssociatedNode();
                // Removing a listener clears its node, so the null test also skips those removed
                // by an earlier callback.
                if (!node || (node->getCameraMask() & cameraFlag) == 0) continue;
                if (onEvent(listener)) {
                    stopped = true;
                    return false;
                }
                if (!askAgain || !askAgain(listener)) listener = nullptr;
            }
            return true;
        });
        if (stopped) return;
    }

    if (fixed) {
        for (; i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isCallable(listener) && onEvent(listener)) return;
        }
    }
}

// Offers each touch singly to the one-by-one listeners, then passes the touches that were not
// swallowed, as one batch, to the all-at-once listeners.
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    sortEventListeners(listener_id::TOUCH_ONE_BY_ONE);
    sortEventListeners(listener_id::TOUCH_ALL_AT_ONCE);

    EventListenerVector* oneByOne = getListeners(listener_id::TOUCH_ONE_BY_ONE);
    EventListenerVector* allAtOnce = getListeners(listener_id::TOUCH_ALL_AT_ONCE);
    if (!oneByOne && !allAtOnce) return;

    // The batch has to be edited only when both kinds of listener exist; otherwise nobody would
    // read the edited copy.
    const bool needsMutableSet = oneByOne && allAtOnce;
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    // Index in mutableTouches of the touch being handled. With touches A, B, C and only B
    // swallowed: A moves it to 1, B is erased at 1 and it stays, so C is then found at 1.
    size_t cursor = 0;
    const EventTouch::EventCode code = event->getEventCode();

    if (oneByOne) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;

            auto onTouchEvent = [&](EventListener* base) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
                if (!isLive(listener)) return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool claimed = false;
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        claimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed its own listener, which cleared its
                        // claims; adding one now would bring a claim back. The second test avoids
                        // a duplicate.
                        if (claimed && listener->isRegistered() && !listener->hasClaimedTouch(touch))
                            listener->addClaimedTouch(touch);
                    }
                } else if (listener->hasClaimedTouch(touch)) {
                    // Only the listener that claimed the touch at its beginning hears how it goes
                    // on, and counts as claiming it again, so swallowing holds for the later
                    // phases too.
                    claimed = true;
                    switch (code) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                        if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                        // The claim is dropped after the callback, so the callback can still find
                        // it.
                        if (listener->isRegistered()) listener->removeClaimedTouch(touch);
                        break;
                    case EventTouch::EventCode::CANCELLED:
                        if (listener->onTouchCancelled) listener->onTouchCancelled(touch, event);
                        if (listener->isRegistered()) listener->removeClaimedTouch(touch);
                        break;
                    case EventTouch::EventCode::BEGAN:
                        break;
                    }
                }

                if (event->isStopped()) {
                    // This may erase entries or whole lists the caller is walking. Answering true
                    // straight after makes the caller return without looking at them again.
                    updateListeners();
                    return true;
                }
                if (claimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (needsMutableSet && cursor < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    // Ends the walk for this touch even when there is no batch to erase it from,
                    // so listeners further down do not see it.
                    return true;
                }
                return false;
            };

            // A camera whose view missed the node may leave the touch to the
            // next camera.
            auto notClaimedYet = [&](EventListener* base) {
                return code == EventTouch::EventCode::BEGAN &&
                       !static_cast<EventListenerTouchOneByOne*>(base)->hasClaimedTouch(touch);
            };
            dispatchTouchEventToListeners(oneByOne, onTouchEvent, notClaimedYet);
            if (event->isStopped()) {
                forgetEndedTouches(event);
                return;
            }
            if (!isSwallowed) ++cursor;
        }
    }

    // When every touch was swallowed, the all-at-once listeners are not called at all.
    if (allAtOnce && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* base) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!isLive(listener)) return false;
            event->setCurrentTarget(listener->getAssociatedNode());

            const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
            switch (code) {
            case EventTouch::EventCode::BEGAN: callback = &listener->onTouchesBegan; break;
            case EventTouch::EventCode::MOVED: callback = &listener->onTouchesMoved; break;
            case EventTouch::EventCode::ENDED: callback = &listener->onTouchesEnded; break;
            case EventTouch::EventCode::CANCELLED: callback = &listener->onTouchesCancelled; break;
            }
            if (callback && *callback) (*callback)(mutableTouches, event);

            if (event->isStopped()) {
                updateListeners();
                return true;
            }
            return false;
        };

        // Without askAgain each scene-graph listener gets the batch through one camera at most,
        // even if several show its node.
        dispatchTouchEventToListeners(allAtOnce, onTouchesEvent);
        if (event->isStopped()) {
            forgetEndedTouches(event);
            return;
        }
    }

    forgetEndedTouches(event);
    updateListeners();
}

// Does nothing for touches that begin or move. The record is looked up afresh because the path for
// a stopped event has already run updateListeners, which may have deleted it.
void EventDispatcher::forgetEndedTouches(EventTouch* event)
{
    const EventTouch::EventCode code = event->getEventCode();
    if (code != EventTouch::EventCode::ENDED && code != EventTouch::EventCode::CANCELLED) return;
    EventListenerVector* record = getListeners(listener_id::TOUCH_ONE_BY_ONE);
    if (!record) return;
    // Listeners that were skipped (paused, disabled, or hidden by a swallower)
    // never saw these touches end; drop them so no claim outlives its touch.
    auto forget = [event](ListenerList* list) {
        if (!list) return;
        for (EventListener* listener : *list) {
            auto* oneByOne = static_cast<EventListenerTouchOneByOne*>(listener);
            for (Touch* touch : event->getTouches()) oneByOne->removeClaimedTouch(touch);
        }
    };
    forget(record->sceneGraphListeners.get());
    forget(record->fixedListeners.get());
}

// --- applying queued changes --------------------------------------------------

void EventDispatcher::updateListeners()
{
    // Inner dispatches leave the work to the outermost one, whose loops are the last to use the
    // lists. Its own guard still counts, hence the comparison with 1.
    if (_inDispatch > 1) return;

    // Entries removed in this dispatch go before anything is filed, so that a
    // listener removed and registered again ends up filed exactly once.
    if (!_toRemovedListeners.empty()) cleanToRemovedListeners();

    // Runs before the filing below: a record left empty by the removals goes here, and filing
    // makes a new one if it is needed.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        // Filing may not queue again (we are at the outermost level), but
        // swap first so the queue is consistent whatever happens.
        ListenerList toAdd;
        toAdd.reserve(kQueueCapacity);
        toAdd.swap(_toAddedListeners);
        for (EventListener* listener : toAdd) forceAddEventListener(listener);
    }
}

void EventDispatcher::cleanToRemovedListeners()
{
    // A vector that was moved from has no guaranteed contents, so the clear makes sure that the
    // queue is empty.
    const ListenerList toRemove = std::move(_toRemovedListeners);
    _toRemovedListeners.clear();
    // Each holds the reference of its list entry until here.
    for (EventListener* listener : toRemove) {
        EventListenerVector* record = getListeners(listener->getListenerID());
        if (!record) continue;
        auto removeFrom = [listener](std::unique_ptr<ListenerList>& list) {
            if (!list) return false;
            auto it = std::find(list->begin(), list->end(), listener);
            if (it == list->end()) return false;
            list->erase(it);
            if (list->empty()) list.reset();
            return true;
        };
        // Takes out one entry, from whichever list has it, and drops that entry's reference. Both
        // lists are tried because a listener registered again during the dispatch may have changed
        // its kind of priority.
        if (removeFrom(record->sceneGraphListeners) || removeFrom(record->fixedListeners)) listener->release();
    }
}

} // namespace ember

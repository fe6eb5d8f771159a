// Node: the tree (children, names, ordering), the life cycle and the visit.
// The transforms are in NodeTransform.cpp, the node's services (scheduler,
// actions, listeners, components, colour, program) in NodeState.cpp.
#include "ember/2d/Node.h"

#include <algorithm>
#include <functional>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "ember/2d/ActionManager.h"
#include "ember/2d/Camera.h"
#include "ember/2d/Component.h"
#include "ember/2d/ComponentContainer.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/base/Log.h"
#include "ember/base/ScriptHooks.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/RenderCommand.h"

namespace ember {

// Keeps a tree of nodes whose parents retain their children and whose children point back without
// owning. Adding or removing a child changes the list and, when the parent is running, also sends
// the child its enter or exit calls, which pass down through its subtree. A 64-bit sort key per
// node holds the sibling order; changes only mark the list dirty, and the next visit sorts it. The
// visit hands each parent's model-view and dirty flags down, so matrices are recomposed only where
// something changed. Tree and life-cycle calls share the running flag, which decides whether a new
// or departing child is notified.
static_assert(RenderCommand::kRenderAs3DFlag == FLAGS_RENDER_AS_3D, "the render-as-3D flag moved");

namespace {

constexpr auto kModelView = Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

// Script event codes of the life-cycle calls.
enum NodeScriptEvent { kScriptEnter = 0, kScriptExit = 1, kScriptEnterTransitionDidFinish = 2,
                       kScriptExitTransitionDidStart = 3, kScriptCleanup = 4 };

// Plain counter: nodes belong to the main thread.
uint32_t g_orderOfArrival = 0;

size_t hashName(const std::string& name)
{
    return std::hash<std::string>{}(name);
}

using Segments = std::vector<std::regex>;

// Segment `index` and below must match successive levels under `node`.
bool enumerateOneLevel(const Node* node, const Segments& segments, size_t index,
                       const std::function<bool(Node*)>& callback)
{
    const bool deeper = index + 1 < segments.size();
    for (Node* child : node->getChildren()) {
        if (!std::regex_match(child->getName(), segments[index]))
            continue;
        if (deeper) {
            if (enumerateOneLevel(child, segments, index + 1, callback))
                return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

// Tries the whole segment list under this node, then restarts it from segment 0 under each child.
// With segments a and b, a node b is reported wherever its parent is named a, at any depth below
// the starting node.
bool enumerateRecursively(const Node* node, const Segments& segments, const std::function<bool(Node*)>& callback)
{
    if (enumerateOneLevel(node, segments, 0, callback))
        return true;
    for (Node* child : node->getChildren())
        if (enumerateRecursively(child, segments, callback))
            return true;
    return false;
}

} // namespace

Node* Node::create()
{
    Node* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // Reached when allocation failed or init answered false; deleting null does nothing, so both
    // cases share this line.
    delete node;
    return nullptr;
}

Node::Node()
    : _director(Director::getInstance())
{
    if (_director) {
        _scheduler = _director->getScheduler();
        _actionManager = _director->getActionManager();
        _eventDispatcher = _director->getEventDispatcher();
    }
    // These references are given back in the destructor, so a service outlives every node that
    // still has to unregister from it.
    if (_scheduler)
        _scheduler->retain();
    if (_actionManager)
        _actionManager->retain();
    if (_eventDispatcher)
        _eventDispatcher->retain();

    ScriptEngineManager* scripts = ScriptEngineManager::getInstance();
    if (scripts && scripts->getScriptEngine())
        _scriptType = static_cast<int>(scripts->getScriptEngine()->getScriptType());
}

Node::~Node()
{
    safeRelease(_userObject);
    safeRelease(_glProgramState);

    // A child retained elsewhere outlives this node, so its back pointer is cleared before the
    // list lets go of it.
    for (Node* child : _children)
        child->_parent = nullptr;

    // Comes before the scheduler is released, because dropping the components may have to stop the
    // per-frame update.
    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    if (_actionManager) {
        // Each service forgets this node before its reference is dropped; otherwise it could keep
        // a pointer to a destroyed target.
        _actionManager->removeAllActionsFromTarget(this);
        safeRelease(_actionManager);
    }
    if (_scheduler) {
        _scheduler->forgetTarget(this);
        safeRelease(_scheduler);
    }
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        safeRelease(_eventDispatcher);
    }

    delete[] _additionalTransform;
    // The children vector releases every child as it is destroyed.
}

std::string Node::getDescription() const
{
    return "<Node | Tag = " + std::to_string(_tag);
}

// --- script hooks (dormant unless a script engine is installed) ------------

void Node::sendScriptNodeEvent(int action)
{
    if (_scriptType == static_cast<int>(ScriptEngineInterface::ScriptType::Lua))
        ScriptEngineManager::getInstance()->sendNodeEvent(this, action);
}

// True tells the calling life-cycle method to return at once, skipping its callback, its
// components and the walk over the children. Only JavaScript gets this choice; Lua is merely
// notified through sendScriptNodeEvent.
bool Node::offerScriptNodeEvent(int action)
{
    if (_scriptType != static_cast<int>(ScriptEngineInterface::ScriptType::JavaScript))
        return false;
    return ScriptEngineManager::getInstance()->sendNodeEventUnlessFromScript(this, action);
}

// --- ordering ---------------------------------------------------------------

void Node::setLocalZOrder(int localZOrder)
{
    // An unchanged value also keeps the arrival number, so the node doesn't jump in front of
    // siblings with the same z-order.
    if (getLocalZOrder() == localZOrder)
        return;
    setLocalZOrderSilently(localZOrder);
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

// Replaces the upper half of the key and keeps the arrival number. The z-order is widened with its
// sign, so negative values give negative keys: z -1 with arrival 5 becomes 0xFFFFFFFF00000005,
// which sorts before z 0 with any arrival number.
void Node::setLocalZOrderSilently(int localZOrder)
{
    const uint64_t upper = static_cast<uint64_t>(static_cast<int64_t>(localZOrder)) << 32;
    const uint64_t lower = static_cast<uint64_t>(_sortKey) & 0xFFFFFFFFull;
    _sortKey = static_cast<int64_t>(upper | lower);
    _localZOrder = localZOrder;
}

void Node::updateArrivalOrder()
{
    ++g_orderOfArrival;
    // Only the lower half changes: z 2 with arrival 7 gives 0x0000000200000007. Among equal
    // z-orders the node with the latest number sorts last and is drawn on top.
    const uint64_t upper = static_cast<uint64_t>(_sortKey) & 0xFFFFFFFF00000000ull;
    _sortKey = static_cast<int64_t>(upper | g_orderOfArrival);
}

// Leaves the sort key alone, so the order among siblings in the visit doesn't change.
void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

// --- children ---------------------------------------------------------------

void Node::addChild(Node* child)
{
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    // The empty name is a placeholder: with the last argument true only the tag is written and the
    // child keeps its name. The overload taking a name does the reverse and leaves the tag alone.
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

bool Node::canAddChild(const Node* child) const
{
    // Refused rather than corrupting the tree (a second parent, or a cycle).
    if (!child) {
        log("Node::addChild: the child is null");
        return false;
    }
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    // The walk starts at this node, so adding a node to itself is refused as well.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == child) {
            log("Node::addChild: a node cannot be added below itself");
            return false;
        }
    }
    return true;
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (!canAddChild(child)) return;

    if (_children.empty())
        _children.reserve(4);
    // Makes the next visit pass the transform-dirty flag down, so the new child composes its
    // model-view under this parent.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    // The silent setter is enough here, since the list is already marked for sorting and the child
    // has no parent to notify yet.
    child->setLocalZOrderSilently(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->updateArrivalOrder();

    // The child enters only once it is in the list with its parent set, so its handlers can reach
    // the tree. During a transition it gets just onEnter; the parent's own
    // onEnterTransitionDidFinish reaches it later.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }

    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : _children)
        if (child->_tag == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const size_t hash = hashName(name);
    // The hash rules out most names cheaply, and the full comparison settles collisions. Only
    // direct children are searched, and the first match in list order wins.
    for (Node* child : _children)
        if (child->_hashOfName == hash && child->_name == name)
            return child;
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    if (!callback) {
        log("Node::enumerateChildren: no callback given");
        return;
    }

    std::string pattern = name;
    bool recursive = false;
    const size_t length = name.size();
    if (length > 2) {
        if (pattern.compare(0, 2, "//") == 0) {
            recursive = true;
            pattern.erase(0, 2);
        }
        // Turns a trailing parent step into a leading level: "foo/.." becomes "[[:alnum:]]+/foo",
        // which finds grandchildren named foo. It runs after the "//" prefix is removed, so the
        // two forms can be combined.
        if (length >= 4 && pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, "/..") == 0) {
            pattern.erase(pattern.size() - 3);
            pattern.insert(0, "[[:alnum:]]+/");
        }
    }

    // Every segment is compiled before anything is searched, so a malformed
    // pattern fails as a whole instead of part way through the callbacks.
    Segments segments;
    try {
        size_t start = 0;
        while (true) {
            const size_t slash = pattern.find('/', start);
            // With no further slash the count is npos, which takes the rest of the pattern. A
            // trailing slash therefore adds an empty last segment that matches only unnamed
            // children.
            const std::string segment = pattern.substr(start, slash == std::string::npos ? slash : slash - start);
            segments.emplace_back(segment, std::regex::ECMAScript);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    } catch (const std::regex_error& error) {
        log("Node::enumerateChildren: invalid pattern \"%s\": %s", name.c_str(), error.what());
        return;
    }

    try {
        if (recursive)
            enumerateRecursively(this, segments, callback);
        else
            enumerateOneLevel(this, segments, 0, callback);
    } catch (const std::regex_error& error) {
        // Matching itself can give up on pathological expressions.
        log("Node::enumerateChildren: pattern \"%s\" failed: %s", name.c_str(), error.what());
    }
}

void Node::setParent(Node* parent)
{
    // Stored without retaining, since parents own children and a reference back would keep both
    // alive.
    _parent = parent;
    setDirtyTransforms();
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty() || !child)
        return;
    const ptrdiff_t index = _children.getIndex(child);
    if (index >= 0)
        detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

// The exit calls and cleanup run while the parent is still set and the list still holds its
// reference.
void Node::releaseFromTree(Node* child, bool doCleanup)
{
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions and timers stay registered but paused by onExit, so adding the node
    // to a running parent again resumes them.
    if (doCleanup)
        child->cleanup();
    child->setParent(nullptr);
}

void Node::detachChild(Node* child, ptrdiff_t index, bool doCleanup)
{
    releaseFromTree(child, doCleanup);

    // The exit calls may have changed the list; find the child again then.
    if (index >= static_cast<ptrdiff_t>(_children.size()) || _children.at(static_cast<size_t>(index)) != child)
        index = _children.getIndex(child);
    // Drops the list's reference, which may destroy the child; it must not be used afterwards.
    if (index >= 0)
        _children.erase(static_cast<size_t>(index));
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Children stay in the list until all have been released, and are then dropped in one step.
    for (size_t i = 0; i < _children.size(); ++i)
        releaseFromTree(_children.at(i), cleanup);
    _children.clear();
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child)
        return;
    _reorderChildDirty = true;
    // A new arrival number puts the child last among siblings of its z-order, even if the z-order
    // is the same as before.
    child->updateArrivalOrder();
    child->setLocalZOrderSilently(localZOrder);
}

void Node::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    sortBySortKey(_children);
    _reorderChildDirty = false;
}

void Node::sortBySortKey(Vector<Node*>& nodes)
{
    // std::sort is not stable, but the arrival numbers given on adding keep keys distinct until
    // the 32-bit counter wraps, so equal z-orders still sort predictably.
    std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) { return a->_sortKey < b->_sortKey; });
}

void Node::setName(const std::string& name)
{
    _name = name;
    _hashOfName = hashName(_name);
}

void Node::setUserObject(Ref* userObject)
{
    safeAssign(_userObject, userObject);
}

Scene* Node::getScene() const
{
    // The search begins at the parent, so a scene that is itself the root answers null.
    if (!_parent)
        return nullptr;
    Node* root = _parent;
    while (root->_parent)
        root = root->_parent;
    return dynamic_cast<Scene*>(root);
}

// --- life cycle -------------------------------------------------------------

void Node::onEnter()
{
    if (offerScriptNodeEvent(kScriptEnter))
        return;
    if (_onEnterCallback)
        _onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onEnter();
    _isTransitionFinished = false;
    // The running flag is still false here, so a child added by the callback above isn't entered
    // by addChild; this loop enters it once. Indexing with a fresh size keeps no iterator across
    // the children's handlers.
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnter();
    resume();
    _running = true;
    sendScriptNodeEvent(kScriptEnter);
}

void Node::onEnterTransitionDidFinish()
{
    if (offerScriptNodeEvent(kScriptEnterTransitionDidFinish))
        return;
    if (_onEnterTransitionDidFinishCallback)
        _onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnterTransitionDidFinish();
    sendScriptNodeEvent(kScriptEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart()
{
    if (offerScriptNodeEvent(kScriptExitTransitionDidStart))
        return;
    if (_onExitTransitionDidStartCallback)
        _onExitTransitionDidStartCallback();
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExitTransitionDidStart();
    sendScriptNodeEvent(kScriptExitTransitionDidStart);
}

void Node::onExit()
{
    if (offerScriptNodeEvent(kScriptExit))
        return;
    if (_onExitCallback)
        _onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onExit();
    pause();
    // Cleared before the children exit, so a child removed from this node by an exit handler below
    // doesn't get its exit calls again through releaseFromTree.
    _running = false;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExit();
    sendScriptNodeEvent(kScriptExit);
}

void Node::cleanup()
{
    if (offerScriptNodeEvent(kScriptCleanup))
        return;
    // Sent first, unlike in the enter and exit calls, so the script hears of it while actions and
    // timers still exist.
    sendScriptNodeEvent(kScriptCleanup);
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
    if (_scheduler)
        _scheduler->unscheduleTarget(this);
    // Kept in step with the scheduler, which has just dropped the node's update.
    _ownUpdateScheduled = false;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->cleanup();
}

// --- drawing ----------------------------------------------------------------

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::draw()
{
    draw(_director ? _director->getRenderer() : nullptr, _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit()
{
    if (!_director)
        return;
    // A copy: the visit pushes onto the stack the reference would point into.
    const Mat4 parentTransform = _director->getMatrix(kModelView);
    visit(_director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    return !camera || (camera->getCameraFlag() & _cameraMask) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_usingNormalizedPosition && _parent &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& parentSize = _parent->getContentSize();
        // A normalized (0.5, 0.25) under an 800 by 600 parent becomes (400, 150). This happens
        // before the camera test, so the position is current even when the visiting camera skips
        // the node.
        _position.set(_normalizedPosition.x * parentSize.width, _normalizedPosition.y * parentSize.height);
        setDirtyTransforms();
        _normalizedPositionDirty = false;
    }

    // The node's own dirty flags stay set, so a later visit by a matching camera still recomposes
    // the matrix.
    if (!isVisitableByVisitingCamera())
        return parentFlags;

    uint32_t flags = parentFlags;
    if (_transformUpdated)
        flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty)
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    // Other bits travel on without forcing work: parent flags 8 (render as 3D) alone recompose
    // nothing, while a moved node makes them 9, recomposes and hands 9 to its children.
    if (flags & FLAGS_DIRTY_MASK)
        composeModelView(parentTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// Needs a sorted list, because it stops at the first child at 0 or above. For z-orders -2, -1, 0,
// 3 it visits two and answers 2, where the caller resumes after drawing the node itself.
size_t Node::visitChildrenBelowZero(const Vector<Node*>& children, Renderer* renderer, uint32_t flags)
{
    size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children.at(i);
        if (child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    return i;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Must be matched by the pop at the end; the return for invisible nodes comes before it, so
    // the stack stays balanced.
    if (_director)
        _director->pushModelView(_modelViewTransform);

    // Governs only this node's drawing. Children are visited regardless, since each is tested
    // against its own camera mask.
    const bool drawSelf = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        size_t i = visitChildrenBelowZero(_children, renderer, flags);
        if (drawSelf)
            draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else if (drawSelf) {
        draw(renderer, _modelViewTransform, flags);
    }

    if (_director)
        _director->popModelView();
}

} // namespace ember

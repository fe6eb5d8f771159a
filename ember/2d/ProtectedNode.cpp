/*
 * Gives a node a second list of children, kept apart from the ordinary ones, for parts that belong
 * to the node itself. Adding and reordering only mark the list as unsorted; visit sorts it and
 * draws both lists around the node's own drawing. Because the list is separate, the life-cycle
 * events, displayed colour and opacity, and camera mask are passed on to it here in addition to
 * what Node does. Protected children take on the displayed colour and opacity even when cascading
 * to ordinary children is off.
 */
#include "ember/2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "ember/2d/Director.h"
#include "ember/base/Log.h"

namespace ember {

ProtectedNode* ProtectedNode::create()
{
    ProtectedNode* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode()
{
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::addProtectedChild(Node* child)
{
    if (!child) {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (!child) {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

// The other overloads end here, filling in the child's own order and tag. A child that is null,
// already has a parent, or is this node or one of its ancestors is logged and refused, with
// nothing changed.
void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (!child) {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    if (child->getParent()) {
        log("ProtectedNode::addProtectedChild: the child already has a parent");
        return;
    }
    // The walk starts at this node itself, so adding a node to itself is caught too. A cycle would
    // make recursive walks such as visit endless.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->getParent()) {
        if (ancestor == child) {
            log("ProtectedNode::addProtectedChild: a node cannot be added below itself");
            return;
        }
    }

    if (_protectedChildren.empty())
        _protectedChildren.reserve(4);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    child->updateArrivalOrder();

    // A child joining a node that is already running has missed the events, so they are replayed,
    // the second only if the transition has finished.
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

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren)
        if (child->getTag() == tag)
            return child;
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    if (_protectedChildren.empty() || !child)
        return;
    // A node that is not in this list, such as an ordinary child, is ignored.
    if (!_protectedChildren.contains(child))
        return;
    // Detaching happens while the list still holds the child; erasing it first could drop the last
    // reference.
    releaseFromTree(child, cleanup);
    _protectedChildren.eraseObject(child);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    if (Node* child = getProtectedChildByTag(tag))
        removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    // Goes by index and reads the size again on each pass, since an iterator would not survive a
    // callback that changes the list.
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        releaseFromTree(_protectedChildren.at(i), cleanup);
    _protectedChildren.clear();
}

// Does not move the child yet: the flag makes the next visit sort the list. The fresh arrival
// order is given along with the new Z order.
void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (!child)
        return;
    _reorderProtectedChildDirty = true;
    child->updateArrivalOrder();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    if (!_reorderProtectedChildDirty)
        return;
    sortBySortKey(_protectedChildren);
    _reorderProtectedChildDirty = false;
}

// Draws back to front: ordinary children below zero, protected ones below zero, the node itself,
// then the remaining protected and the remaining ordinary children. The protected parts thus lie
// closest to the node's own drawing on both sides.
void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Paired with the pop at the end; a return added in between would leave the matrix stack
    // unbalanced.
    if (_director) {
        _director->pushModelView(_modelViewTransform);
    }

    // Both lists must be in order before the split at zero, because the later loops simply carry
    // on from the indices i and j.
    sortAllChildren();
    sortAllProtectedChildren();

    size_t i = visitChildrenBelowZero(_children, renderer, flags);
    size_t j = visitChildrenBelowZero(_protectedChildren, renderer, flags);

    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);

    for (; j < _protectedChildren.size(); ++j)
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
        _children.at(i)->visit(renderer, _modelViewTransform, flags);

    if (_director)
        _director->popModelView();
}

// Node handles its part first and the protected children follow; the other life-cycle methods
// below keep the same order.
void ProtectedNode::onEnter()
{
    Node::onEnter();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onExitTransitionDidStart();
}

void ProtectedNode::onExit()
{
    Node::onExit();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onExit();
}

void ProtectedNode::cleanup()
{
    Node::cleanup();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->cleanup();
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // 255 is neutral: 200 under a parent of 255 stays 200, while 128 under 128 gives 64.25, stored
    // as 64. The result is set before updateColor and the children use it.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
    // The node's own parts always follow it.
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    // Scaled channel by channel like the opacity: 200 under a parent channel of 128 gives 100.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(_displayedColor);
}

// Handing 255 to the children takes this node's share out of their opacity, so they go back to
// their own.
void ProtectedNode::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor()
{
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
    // White is 255 in all three channels, which leaves a child's own colour unscaled.
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(Color3B::WHITE);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    // Protected children follow only when the caller asks for children to be included, and they
    // then pass the mask on to their own.
    if (applyChildren)
        for (Node* child : _protectedChildren)
            child->setCameraMask(mask, true);
}

} // namespace ember

/*
 * Clips by queueing rather than by drawing: visit only fills a render group, and the stencil state
 * changes later, when the renderer runs the callbacks placed in it. The stencil is not in the
 * child list, so stage events and camera masks are passed on to it by hand. Shader programs are
 * swapped on the stencil while the alpha threshold is below 1, and setStencil keeps the earlier
 * one for the way back. A node must have passed init before use, because the threshold and
 * inversion calls use the state manager unchecked.
 */
#include "ember/2d/ClippingNode.h"

#include <new>

#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/StencilStateManager.h"

namespace ember {

ClippingNode* ClippingNode::create()
{
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencil)) {
        node->autorelease();
        return node;
    }
    // Reached on a failed allocation or a failed init; deleting null is harmless.
    delete node;
    return nullptr;
}

ClippingNode::ClippingNode() : _stencilStateManager(new (std::nothrow) StencilStateManager()) {}

ClippingNode::~ClippingNode()
{
    if (_stencil) {
        // The stencil may have other holders and outlive this node, so its actions are stopped
        // before the reference is given up.
        _stencil->stopAllActions();
        _stencil->release();
    }
    safeRelease(_originStencilProgram);
    delete _stencilStateManager;
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    // The constructor cannot report a failed allocation, so it shows here and makes create return
    // null.
    if (!_stencilStateManager)
        return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    if (_stencil == stencil)
        return;
    // The stencil is visited inside this node's visit: this node or one of
    // its ancestors would visit itself without end.
    for (const Node* node = this; stencil && node; node = node->getParent()) {
        if (node == stencil) {
            log("ClippingNode::setStencil: the stencil cannot be the clipping node or its ancestor");
            return;
        }
    }

    if (_stencil && _stencil->isRunning()) {
        // The old stencil gets its exit calls while this node still holds it; the release after
        // them may destroy it.
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    safeRelease(_stencil);

    _stencil = stencil;
    if (_stencil)
        _stencil->retain();
    if (_stencil && _running) {
        // A stencil set while the node is on stage has missed the enter calls. The second one is
        // made up only if the transition is over; otherwise the node forwards it later.
        _stencil->onEnter();
        if (_isTransitionFinished)
            _stencil->onEnterTransitionDidFinish();
    }

    if (_stencil) {
        GLProgram* program = _stencil->getGLProgram();
        if (program)
            program->retain();
        // Retained above before this release, since both pointers may name the same program.
        safeRelease(_originStencilProgram);
        _originStencilProgram = program;
    }
}

float ClippingNode::getAlphaThreshold() const
{
    return _stencilStateManager->getAlphaThreshold();
}

void ClippingNode::setAlphaThreshold(float threshold)
{
    // Only a step from another value to exactly 1 restores the program: 0.5 to 1 does, 0.5 to 0.3
    // does not. The old threshold has to be read before the next line overwrites it.
    if (threshold == 1.0f && _stencilStateManager->getAlphaThreshold() != 1.0f && _stencil)
        setProgramRecursively(_stencil, _originStencilProgram);
    _stencilStateManager->setAlphaThreshold(threshold);
}

bool ClippingNode::isInverted() const
{
    return _stencilStateManager->isInverted();
}

void ClippingNode::setInverted(bool inverted)
{
    _stencilStateManager->setInverted(inverted);
}

bool ClippingNode::hasContent() const
{
    return !_children.empty();
}

void ClippingNode::setProgramRecursively(Node* node, GLProgram* program)
{
    node->setGLProgram(program);
    for (Node* child : node->getChildren())
        setProgramRecursively(child, program);
}

// --- stage events: the stencil follows the node -----------------------------

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (_stencil)
        _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (_stencil)
        _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    // Exit runs in the reverse order of enter: the stencil leaves first, then the node.
    if (_stencil)
        _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (_stencil)
        _stencil->onExit();
    Node::onExit();
}

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_stencil)
        _stencil->setCameraMask(mask, applyChildren);
}

// --- drawing ----------------------------------------------------------------

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Without children nothing is queued, not even the stencil or the node's own drawing.
    if (!_visible || !hasContent() || !renderer)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director) {
        _director->pushModelView(_modelViewTransform);
    }

    // Everything below lands in the group's own queue, so the callbacks run
    // in this order whatever the global orders inside.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // From here to popGroup, commands added to the renderer go to the group's queue.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    StencilStateManager* manager = _stencilStateManager;
    _beforeVisitCmd.init(_globalZOrder);
    // Runs at render time. The command is a member, not a local, because the renderer is given its
    // address and uses it after visit returns.
    _beforeVisitCmd.func = [manager] { manager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmd);

    if (_stencil) {
        if (manager->getAlphaThreshold() < 1.0f) {
            // The threshold itself is set at render time by the manager.
            GLProgramCache* programs = GLProgramCache::getInstance();
            // Applied again on each visit, so nodes added under the stencil since the last one get
            // the program too.
            if (GLProgram* program = programs
                    ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV)
                    : nullptr)
                setProgramRecursively(_stencil, program);
        }
        // The stencil's shape counts, however transparent its colour.
        renderer->beginStencilVisit();
        // The stencil is placed by this node's transform, as a child would be.
        _stencil->visit(renderer, _modelViewTransform, flags);
        renderer->endStencilVisit();
    }

    // Queued even without a stencil, so the manager's callbacks keep their sequence.
    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager] { manager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    // Returns the index where the second loop goes on. With z orders -1, 0 and 2 it visits the
    // first child and returns 1; the node draws itself, then the other two follow.
    size_t i = visitChildrenBelowZero(_children, renderer, flags);
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
        _children.at(i)->visit(renderer, _modelViewTransform, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [manager] { manager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    if (_director)
        _director->popModelView();
}

} // namespace ember

// Node: what it hands to the engine's services and to its children: the
// scheduler, actions and event listeners, components, the colour and opacity
// cascade, the camera mask and the program state.
#include "ember/2d/Node.h"

#include <cstddef>
#include <new>
#include <string>

#include "ember/2d/ActionManager.h"
#include "ember/2d/Component.h"
#include "ember/2d/ComponentContainer.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/renderer/GLProgramState.h"

namespace ember {

// --- scheduler, actions, events --------------------------------------------

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    // Returning early on the same pointer matters: the steps below would otherwise drop this
    // node's listeners from the dispatcher it goes on using.
    if (dispatcher == _eventDispatcher)
        return;
    // Listeners are taken off the old dispatcher and not carried over, so whoever swaps the
    // dispatcher has to register them again with the new one.
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this, false);
    safeAssign(_eventDispatcher, dispatcher);
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager)
        return;
    // The old manager must drop this node's actions while the pointer to it is still held; after
    // safeAssign the node could no longer reach them to stop them. They are not handed to the new
    // manager.
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
    safeAssign(_actionManager, actionManager);
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler)
        return;
    if (_scheduler)
        _scheduler->unscheduleTarget(this);
    // The unscheduled target included the node's own update, so the flag has to fall with it. If
    // it stayed true, addComponent would take the update as scheduled and skip its own request to
    // the new scheduler.
    _ownUpdateScheduled = false;
    safeAssign(_scheduler, scheduler);
}

Action* Node::runAction(Action* action)
{
    // An action started while the node is not running is added paused. The action comes back to
    // the caller even when it is null or there is no manager to run it, so the return value does
    // not tell whether it was started.
    if (action && _actionManager)
        _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions()
{
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (action && _actionManager)
        _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    if (_actionManager)
        _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    if (_actionManager)
        _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags)
{
    // With flags of 0 there is no bit to match, so the call ends before it reaches the manager.
    if (flags > 0 && _actionManager)
        _actionManager->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag)
{
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

std::ptrdiff_t Node::getNumberOfRunningActions() const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return _scheduler && _scheduler->isScheduled(selector, this);
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    if (!_scheduler)
        return;
    // Records that the node itself asked for the update, as opposed to addComponent asking on
    // behalf of a component. Both share one per-frame entry, and this flag decides whose priority
    // holds and whether stopComponentUpdate may cancel it. It is set after the scheduler check, so
    // it stays unchanged when nothing could be scheduled.
    _ownUpdateScheduled = true;
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate()
{
    _ownUpdateScheduled = false;
    if (_scheduler)
        _scheduler->cancelPerFrame(this);
}

// Cancels the per-frame entry when it was there for components alone. If the node scheduled its
// own update, the entry stays and update() goes on being called.
void Node::stopComponentUpdate()
{
    if (!_ownUpdateScheduled && _scheduler)
        _scheduler->cancelPerFrame(this);
}

void Node::schedule(SEL_SCHEDULE selector)
{
    // An interval of 0 with no delay asks for a call on every frame, without end.
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay)
{
    // The other schedule overloads and scheduleOnce end up here, so the checks for a null selector
    // or scheduler and the paused start of a node that is not running are written once.
    if (selector && _scheduler)
        _scheduler->scheduleSelector(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    // A repeat count of 0 means no further calls after the first one.
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    if (selector && _scheduler)
        _scheduler->unscheduleSelector(selector, this);
}

void Node::unscheduleAllCallbacks()
{
    // Unscheduling the whole target also removes the per-frame update, so the flag is cleared just
    // as in unscheduleUpdate.
    _ownUpdateScheduled = false;
    if (_scheduler)
        _scheduler->unscheduleTarget(this);
}

// Counterpart of pause(): the same three services are covered in both, and one added here has to
// be added there too, or a paused node would stay partly active.
void Node::resume()
{
    if (_scheduler)
        _scheduler->resumeTargetEntries(this);
    if (_actionManager)
        _actionManager->resumeTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::pause()
{
    if (_scheduler)
        _scheduler->pauseTargetEntries(this);
    if (_actionManager)
        _actionManager->pauseTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this, false);
}

// The per-frame entry calls this, and it passes the frame time on to the components. With no
// container, or an empty one, it does nothing.
void Node::update(float delta)
{
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->visit(delta);
}

// --- components -------------------------------------------------------------

Component* Node::getComponent(const std::string& name)
{
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component)
{
    if (!component)
        return false;
    // The container is made with the first component, so nodes without components carry just a
    // null pointer. The allocation does not throw; when it fails the method returns false and the
    // node is unchanged.
    if (!_componentContainer) {
        _componentContainer = new (std::nothrow) ComponentContainer(this);
        if (!_componentContainer)
            return false;
    }
    if (!_componentContainer->add(component))
        return false;
    // An update the node scheduled itself keeps its own priority.
    if (!_ownUpdateScheduled && _scheduler)
        _scheduler->scheduleUpdate(this, 0, !_running);
    return true;
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component)
{
    return _componentContainer && component && _componentContainer->remove(component);
}

void Node::removeAllComponents()
{
    if (_componentContainer)
        _componentContainer->removeAll();
}

// --- colour and opacity -----------------------------------------------------

void Node::setOpacity(uint8_t opacity)
{
    // The displayed value written here is provisional: updateCascadeOpacity recomputes it at once
    // from the real opacity and the parent's share.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Starts from the real opacity, never from the last displayed one, so repeated calls do not
    // fade the node further. The result is cut, not rounded: real 200 under parent 100 gives 20000
    // / 255.0 = 78.4, stored as 78. A parent value of 255 leaves the real opacity as it is.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (_cascadeOpacityEnabled == enabled)
        return;
    // The flag has to be stored before the update below, since updateDisplayedOpacity reads it to
    // decide whether to go on to the children.
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    // 255 is the neutral factor, used for a node without a parent or under a parent that does not
    // cascade.
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    // Passing 255 takes this node's share out of the children, which return to their own real
    // opacity. Children that cascade themselves carry that on further down.
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

// Works like updateDisplayedOpacity, channel by channel: a real red of 255 under a parent red of
// 128 shows as 128, and a parent channel of 0 blacks out that channel here and in the children
// reached by the cascade.
void Node::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (_cascadeColorEnabled == enabled)
        return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled())
        parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    // White multiplies each channel by 255 / 255, so the children show their own real colour
    // again.
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _cameraMask = mask;
    // Without applyChildren the children keep the masks they have. With it, the whole subtree
    // takes this mask, replacing masks set on single nodes before.
    if (applyChildren)
        for (Node* child : _children)
            child->setCameraMask(mask, true);
}

// --- program state ----------------------------------------------------------

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    // The old state is released before the new one is retained, so assigning the same state has to
    // stop here; the release might otherwise free the object about to be kept.
    if (glProgramState == _glProgramState) return;
    safeRelease(_glProgramState);
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* glProgram)
{
    // Compares programs, not states: a node whose state already uses this program keeps that state
    // instead of switching to the one getOrCreateWithGLProgram returns.
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram) return;
    safeRelease(_glProgramState);
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

} // namespace ember

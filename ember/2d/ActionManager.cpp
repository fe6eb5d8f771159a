#include "ember/2d/ActionManager.h"

#include <vector>

#include "ember/2d/Action.h"
#include "ember/2d/Node.h"
#include "ember/base/RefArray.h"

namespace ember {

namespace {

constexpr std::size_t kInitialActionCapacity = 4;

Action* actionAt(const RefArray* actions, std::ptrdiff_t index)
{
    return static_cast<Action*>(actions->arr[index]);
}

} // namespace

ActionManager::~ActionManager()
{
    removeAllActions();
}

ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const
{
    auto found = _targets.find(target);
    return found == _targets.end() ? nullptr : found->second;
}

void ActionManager::growActionList(TargetEntry* entry)
{
    if (!entry->actions)
        entry->actions = refArrayNew(kInitialActionCapacity);
    else if (entry->actions->num == entry->actions->max)
        refArrayDoubleCapacity(entry->actions);
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) return;

    TargetEntry* entry = findEntry(target);
    if (!entry) {
        entry = new TargetEntry;
        entry->paused = paused;
        entry->target = target;
        target->retain();
        _targets.emplace(target, entry);
        entry->prev = _last;
        if (_last) _last->next = entry;
        else _first = entry;
        _last = entry;
    }

    growActionList(entry);
    refArrayAppendObject(entry->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeActionAtIndex(std::ptrdiff_t index, TargetEntry* entry)
{
    Action* action = actionAt(entry->actions, index);
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        // Still inside its own step: keep it alive until the step returns.
        action->retain();
        entry->currentActionSalvaged = true;
    }

    refArrayRemoveObjectAtIndex(entry->actions, static_cast<std::size_t>(index), true);

    if (entry->actionIndex >= index) --entry->actionIndex;

    if (entry->actions->num == 0) {
        if (entry == _currentTarget) _currentTargetSalvaged = true;
        else dropTargetEntry(entry);
    }
}

void ActionManager::dropTargetEntry(TargetEntry* entry)
{
    // Unlink first: releasing the actions or the target may run destructors
    // that call back into the manager, and they must not find this entry.
    _targets.erase(entry->target);
    if (entry->prev) entry->prev->next = entry->next;
    else _first = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    else _last = entry->prev;
    if (_nextInPass == entry) _nextInPass = entry->next;
    if (_currentTarget == entry) _currentTarget = nullptr;

    refArrayFree(entry->actions);
    Node* target = entry->target;
    delete entry;
    target->release();
}

void ActionManager::removeAllActions()
{
    // Dropping an entry may destroy its node, and with it other nodes whose
    // entries follow; hold every target until all are done.
    std::vector<Node*> targets;
    targets.reserve(_targets.size());
    for (TargetEntry* entry = _first; entry; entry = entry->next) {
        entry->target->retain();
        targets.push_back(entry->target);
    }
    for (Node* target : targets) removeAllActionsFromTarget(target);
    for (Node* target : targets) target->release();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (!target) return;
    TargetEntry* entry = findEntry(target);
    if (!entry) return;

    if (entry->actions) {
        if (entry->currentAction && !entry->currentActionSalvaged &&
            refArrayContainsObject(entry->actions, entry->currentAction)) {
            entry->currentAction->retain();
            entry->currentActionSalvaged = true;
        }
        refArrayRemoveAllObjects(entry->actions);
    }

    if (entry == _currentTarget) _currentTargetSalvaged = true;
    else dropTargetEntry(entry);
}

void ActionManager::removeAction(Action* action)
{
    if (!action || _targets.empty()) return;
    TargetEntry* entry = findEntry(action->getOriginalTarget());
    if (!entry || !entry->actions) return;
    std::size_t index = refArrayGetIndexOfObject(entry->actions, action);
    if (index == kRefArrayInvalidIndex) return;
    removeActionAtIndex(static_cast<std::ptrdiff_t>(index), entry);
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions) return;
    for (std::ptrdiff_t i = 0; i < entry->actions->num; ++i) {
        if (actionAt(entry->actions, i)->getTag() == tag) {
            removeActionAtIndex(i, entry);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions) return;
    // Walk backwards: removing the last action may drop the entry, so stop as
    // soon as that could have happened.
    for (std::ptrdiff_t i = entry->actions->num - 1; i >= 0; --i) {
        if (actionAt(entry->actions, i)->getTag() != tag) continue;
        bool lastOne = entry->actions->num == 1;
        removeActionAtIndex(i, entry);
        if (lastOne) return;
    }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target)
{
    if (flags == 0) return;
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions) return;
    for (std::ptrdiff_t i = entry->actions->num - 1; i >= 0; --i) {
        if ((actionAt(entry->actions, i)->getFlags() & flags) == 0) continue;
        bool lastOne = entry->actions->num == 1;
        removeActionAtIndex(i, entry);
        if (lastOne) return;
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions) return nullptr;
    for (std::ptrdiff_t i = 0; i < entry->actions->num; ++i) {
        Action* action = actionAt(entry->actions, i);
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

std::ptrdiff_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    TargetEntry* entry = findEntry(target);
    return entry && entry->actions ? entry->actions->num : 0;
}

void ActionManager::forEachActiveAction(const std::function<void(const Action&, const Node&)>& visit) const
{
    for (const TargetEntry* entry = _first; entry; entry = entry->next) {
        if (entry->paused || !entry->actions) continue;
        for (std::ptrdiff_t i = 0; i < entry->actions->num; ++i) visit(*actionAt(entry->actions, i), *entry->target);
    }
}

void ActionManager::pauseTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    TargetEntry* entry = findEntry(target);
    return entry && entry->paused;
}

void ActionManager::update(float dt)
{
    for (TargetEntry* entry = _first; entry; entry = _nextInPass) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;
        _nextInPass = nullptr;

        if (!entry->paused) {
            // The count is read on every turn: actions added during the pass
            // are stepped in this frame too.
            for (entry->actionIndex = 0; entry->actionIndex < entry->actions->num; ++entry->actionIndex) {
                Action* action = actionAt(entry->actions, entry->actionIndex);
                entry->currentAction = action;
                if (!action) continue;

                entry->currentActionSalvaged = false;
                action->step(dt);

                if (entry->currentActionSalvaged) {
                    // Removed during its own step; this may destroy it.
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    entry->currentAction = nullptr;
                    // Remove it from this entry, not from its original
                    // target's: the same action may run on several nodes.
                    std::ptrdiff_t index = entry->actionIndex;
                    if (index < 0 || index >= entry->actions->num || actionAt(entry->actions, index) != action) {
                        std::size_t found = refArrayGetIndexOfObject(entry->actions, action);
                        index = found == kRefArrayInvalidIndex ? -1 : static_cast<std::ptrdiff_t>(found);
                    }
                    if (index >= 0) removeActionAtIndex(index, entry);
                }
                entry->currentAction = nullptr;
            }
        }

        // Read only now, so that targets given actions while this one
        // stepped join the pass even when this one was the last.
        _nextInPass = entry->next;
        // The entry may have been dropped from under us only through the
        // guarded paths above, which keep the current target alive.
        if (_currentTargetSalvaged && entry->actions->num == 0)
            dropTargetEntry(entry);
        else if (entry->target->getReferenceCount() == 1)
            dropTargetEntry(entry); // Only this entry holds the node.
    }
    _currentTarget = nullptr;
    _nextInPass = nullptr;
}

} // namespace ember

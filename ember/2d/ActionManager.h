#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>

#include "ember/base/Ref.h"

namespace ember {

class Action;
class Node;
struct RefArray;

// Owns every running action and steps them once per frame. The director
// registers update() as the scheduler's per-frame update with the lowest
// priority, so actions move before any other per-frame work.
class ActionManager : public Ref
{
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Lists the action under the target and starts it. `paused` only applies
    // when the target has no entry yet.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    // Removes the action from the entry of its original target.
    void removeAction(Action* action);
    // Removes the first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Removes every action of the target sharing a bit with `flags`.
    void removeActionsByFlags(unsigned int flags, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    // Actions listed for the target, done or not.
    std::ptrdiff_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Targets with an entry.
    std::size_t getNumberOfTargets() const { return _targets.size(); }
    // Calls `visit` with each action listed under a target that is not
    // paused, done or not, in the order update() steps them. `visit` must
    // not add or remove actions.
    void forEachActiveAction(const std::function<void(const Action&, const Node&)>& visit) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every action of every unpaused target.
    void update(float dt);

private:
    struct TargetEntry
    {
        RefArray* actions = nullptr;
        Node* target = nullptr;
        std::ptrdiff_t actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
        // Insertion order.
        TargetEntry* prev = nullptr;
        TargetEntry* next = nullptr;
    };

    TargetEntry* findEntry(const Node* target) const;
    void growActionList(TargetEntry* entry);
    void removeActionAtIndex(std::ptrdiff_t index, TargetEntry* entry);
    void dropTargetEntry(TargetEntry* entry);

    std::unordered_map<const Node*, TargetEntry*> _targets;
    TargetEntry* _first = nullptr;
    TargetEntry* _last = nullptr;
    TargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    // The entry update() visits next; moved on when that entry is dropped.
    TargetEntry* _nextInPass = nullptr;
};

} // namespace ember

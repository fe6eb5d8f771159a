#pragma once

#include <string>

#include "ember/base/Ref.h"

namespace ember {

class Node;

// Objects that can make a fresh copy of themselves.
class Clonable
{
public:
    virtual ~Clonable() = default;
    virtual Clonable* clone() const = 0;
};

// A timed change of one node. The action manager starts it, steps it once per
// frame and stops it when it reports done; composites drive their children
// through startWithTarget, update and stop only.
class Action : public Ref, public Clonable
{
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override = default;

    virtual std::string getDescription() const;
    // Null in the base; every concrete kind returns a new autoreleased copy.
    Action* clone() const override;
    // Null for kinds that cannot be reversed.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Forgets the target; the original target stays.
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt);
    // Progress `t` in 0..1.
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was last started on; kept after stop.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action
{
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

} // namespace ember

#pragma once

#include <functional>

#include "ember/2d/Action.h"

namespace ember {

// An action without duration: its single step does all its work.
class ActionInstant : public FiniteTimeAction
{
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override;
    // Updates with progress 1.
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

// Calls a function once.
class CallFunc : public ActionInstant
{
public:
    static CallFunc* create(const std::function<void()>& func);

    // A function call is its own reverse.
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float t) override;

    virtual void execute();

protected:
    CallFunc() = default;

    std::function<void()> _function;
};

// Calls a function with the node the action runs on.
class CallFuncN : public CallFunc
{
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);

    CallFuncN* clone() const override;
    void execute() override;

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

// A zero-length action that does nothing; pads a one-action sequence or spawn.
class ExtraAction : public FiniteTimeAction
{
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;

protected:
    ExtraAction() = default;
};

} // namespace ember

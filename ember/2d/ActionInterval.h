#pragma once

#include <cstddef>
#include <type_traits>

#include "ember/2d/Action.h"

namespace ember {

// Turns frame deltas into a progress from 0 to 1 over its duration. The first
// step after a start runs at progress 0 and does not count its delta.
class ActionInterval : public FiniteTimeAction
{
public:
    float getElapsed() const { return _elapsed; }

    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    // The duration is never stored below FLT_EPSILON.
    bool initWithDuration(float duration);

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

// Runs one action after the other. Longer lists fold from the left:
// (a, b, c) becomes ((a, b), c).
class Sequence : public ActionInterval
{
public:
    // Takes the actions up to the first null; a trailing nullptr is allowed.
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest)
    {
        static_assert((std::is_convertible_v<Rest, FiniteTimeAction*> && ...), "Sequence takes actions");
        FiniteTimeAction* list[] = {first, static_cast<FiniteTimeAction*>(rest)...};
        return createWithVariableList(list, sizeof...(Rest) + 1);
    }
    static Sequence* createWithVariableList(FiniteTimeAction* const* actions, std::size_t count);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    ~Sequence() override;

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

protected:
    Sequence() = default;

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    // Progress at which the second child takes over.
    float _split = 0.0f;
    // Child that received the last update, -1 when none since the start.
    int _last = -1;
};

// Runs two actions at once; the shorter one is padded with a delay so that
// both last as long as the spawn.
class Spawn : public ActionInterval
{
public:
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest)
    {
        static_assert((std::is_convertible_v<Rest, FiniteTimeAction*> && ...), "Spawn takes actions");
        FiniteTimeAction* list[] = {first, static_cast<FiniteTimeAction*>(rest)...};
        return createWithVariableList(list, sizeof...(Rest) + 1);
    }
    static Spawn* createWithVariableList(FiniteTimeAction* const* actions, std::size_t count);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

protected:
    Spawn() = default;

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

// Runs an action a number of times; an instant action runs all its
// repetitions in the first step.
class Repeat : public ActionInterval
{
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    ~Repeat() override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    bool initWithAction(FiniteTimeAction* action, unsigned int times);

protected:
    Repeat() = default;

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

// Repeats an interval action until removed; carries the time a long frame
// overshoots into the next round.
class RepeatForever : public ActionInterval
{
public:
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    ActionInterval* getInnerAction() const { return _innerAction; }

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    bool initWithAction(ActionInterval* action);

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;
};

// Waits.
class DelayTime : public ActionInterval
{
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;

protected:
    DelayTime() = default;
};

} // namespace ember

#pragma once

#include "ember/2d/ActionInterval.h"

namespace ember {

// Wraps an interval action of the same duration and feeds it a reshaped
// progress. The ease keeps the timing; the inner action is only started,
// updated and stopped.
class ActionEase : public ActionInterval
{
public:
    ~ActionEase() override;

    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    virtual ActionInterval* getInnerAction();

    bool initWithAction(ActionInterval* action);

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr;
};

class EaseRateAction : public ActionEase
{
public:
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    bool initWithAction(ActionInterval* action, float rate);

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

// t^rate. Reversed: the reversed inner action with rate 1/rate.
class EaseIn : public EaseRateAction
{
public:
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    EaseIn* reverse() const override;
    void update(float t) override;

protected:
    EaseIn() = default;
};

// t^(1/rate).
class EaseOut : public EaseRateAction
{
public:
    static EaseOut* create(ActionInterval* action, float rate);

    EaseOut* clone() const override;
    EaseOut* reverse() const override;
    void update(float t) override;

protected:
    EaseOut() = default;
};

// easeIn over the first half, mirrored over the second.
class EaseInOut : public EaseRateAction
{
public:
    static EaseInOut* create(ActionInterval* action, float rate);

    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;
    void update(float t) override;

protected:
    EaseInOut() = default;
};

} // namespace ember

/*
 * Changes a node's opacity or colour by interpolating from the value read at the start to a stored
 * goal, so startWithTarget must run before update. FadeIn and FadeOut are FadeTo with fixed goals,
 * unless they were made by reverse: then they hold the action they came from and take its starting
 * opacity as their goal.
 */
#include "ember/2d/ActionAppearance.h"

#include <new>

#include "ember/2d/ActionCreate.h"
#include "ember/2d/Node.h"

namespace ember {

using detail::finishCreate;

namespace {

// start + (end - start) * t in float, truncated toward zero.
std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t)
{
    // The difference is taken in int because it can be negative: from 255 to 0 at t = 0.5 it is
    // -255, giving 127.5, which is stored as 127.
    const int difference = static_cast<int>(to) - static_cast<int>(from);
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(from) + static_cast<float>(difference) * t));
}

} // namespace

// ---- FadeTo

FadeTo* FadeTo::create(float duration, std::uint8_t opacity)
{
    return finishCreate(new (std::nothrow) FadeTo(),
                        [&](FadeTo* a) { return a->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(_duration, _toOpacity);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (_target) _target->setOpacity(lerpByte(_fromOpacity, _toOpacity, t));
}

// ---- FadeIn

FadeIn* FadeIn::create(float duration)
{
    return finishCreate(new (std::nothrow) FadeIn(),
                        [&](FadeIn* a) { return a->initWithDuration(duration, 255); });
}

FadeIn::~FadeIn()
{
    safeRelease(_reverseAction);
}

FadeIn* FadeIn::clone() const
{
    return create(_duration);
}

void FadeIn::setReverseAction(FadeTo* action)
{
    safeAssign(_reverseAction, action);
}

FadeTo* FadeIn::reverse() const
{
    FadeOut* action = FadeOut::create(_duration);
    // The cast is needed because reverse is const while holding a reference changes this action's
    // count. If this fade started at opacity 40, the returned one ends at 40 and not at 0.
    if (action) action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::startWithTarget(Node* target)
{
    // Read here and not in reverse, because the linked action learns its starting opacity only
    // when it starts itself. In a sequence it must therefore run first.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
    FadeTo::startWithTarget(target);
}

// ---- FadeOut

FadeOut* FadeOut::create(float duration)
{
    return finishCreate(new (std::nothrow) FadeOut(),
                        [&](FadeOut* a) { return a->initWithDuration(duration, 0); });
}

FadeOut::~FadeOut()
{
    safeRelease(_reverseAction);
}

FadeOut* FadeOut::clone() const
{
    return create(_duration);
}

void FadeOut::setReverseAction(FadeTo* action)
{
    safeAssign(_reverseAction, action);
}

FadeTo* FadeOut::reverse() const
{
    FadeIn* action = FadeIn::create(_duration);
    if (action) action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::startWithTarget(Node* target)
{
    // The mirror of FadeIn: the goal is the opacity the linked FadeIn started from, or 0 without a
    // link.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
    FadeTo::startWithTarget(target);
}

// ---- TintTo

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return finishCreate(new (std::nothrow) TintTo(),
                        [&](TintTo* a) { return a->initWithDuration(duration, Color3B(red, green, blue)); });
}

bool TintTo::initWithDuration(float duration, const Color3B& color)
{
    ActionInterval::initWithDuration(duration);
    _to = color;
    return true;
}

TintTo* TintTo::clone() const
{
    return create(_duration, _to.r, _to.g, _to.b);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Taken at the start and not at creation, so colour changes made in between count.
    if (target) _from = target->getColor();
}

void TintTo::update(float t)
{
    if (!_target) return;
    // Each channel moves and truncates on its own: red from 0 to 255 at t = 0.25 gives 63.75, set
    // as 63.
    _target->setColor(Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

} // namespace ember

/*
 * Implements actions that do their work in one step. The base step ignores the frame delta and
 * calls update, which in CallFunc leads to the virtual execute; CallFuncN replaces execute and
 * reuses that path. ExtraAction leaves both step and update empty.
 */
#include "ember/2d/ActionInstant.h"

#include <new>

#include "ember/2d/ActionCreate.h"

namespace ember {

using detail::finishCreate;

bool ActionInstant::isDone() const
{
    return true;
}

void ActionInstant::step(float)
{
    update(1.0f);
}

CallFunc* CallFunc::create(const std::function<void()>& func)
{
    return finishCreate(new (std::nothrow) CallFunc(), [&](CallFunc* action) {
        action->_function = func;
        return true;
    });
}

CallFunc* CallFunc::clone() const
{
    return create(_function);
}

// clone is virtual, so on a CallFuncN this yields another CallFuncN holding the node function.
CallFunc* CallFunc::reverse() const
{
    return clone();
}

void CallFunc::update(float)
{
    execute();
}

void CallFunc::execute()
{
    // Calling an empty std::function would throw, so an unset one is skipped.
    if (_function) _function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func)
{
    return finishCreate(new (std::nothrow) CallFuncN(), [&](CallFuncN* action) {
        action->_functionN = func;
        return true;
    });
}

CallFuncN* CallFuncN::clone() const
{
    return create(_functionN);
}

void CallFuncN::execute()
{
    if (_functionN) _functionN(_target);
}

ExtraAction* ExtraAction::create()
{
    return finishCreate(new (std::nothrow) ExtraAction(), [](ExtraAction*) { return true; });
}

ExtraAction* ExtraAction::clone() const
{
    return create();
}

ExtraAction* ExtraAction::reverse() const
{
    return create();
}

void ExtraAction::step(float)
{
}

void ExtraAction::update(float)
{
}

} // namespace ember

/*
 * Neutral defaults for actions: done at once, with empty step and update. Starting records the
 * target in two unretained pointers, and stopping clears only the current one.
 */
#include "ember/2d/Action.h"

#include "ember/base/StringUtils.h"

namespace ember {

std::string Action::getDescription() const
{
    return StringUtils::format("<Action | Tag = %d", _tag);
}

Action* Action::clone() const
{
    return nullptr;
}

Action* Action::reverse() const
{
    return nullptr;
}

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
}

void Action::stop()
{
    _target = nullptr;
}

void Action::step(float)
{
}

void Action::update(float)
{
}

} // namespace ember

/*
 * Keeps a retained list of targets and a mute and enabled value of its own, which it hands to a
 * target on joining and passes on when they change. Since a group is itself a target, groups can
 * be nested.
 */
#include "ember/audio/AuAudioInterrupt.h"

#include <algorithm>
#include <new>

namespace ember::audio {

AuAudioInterruptTargetGroup* AuAudioInterruptTargetGroup::create()
{
    auto* group = new (std::nothrow) AuAudioInterruptTargetGroup();
    if (group) group->autorelease();
    return group;
}

AuAudioInterruptTargetGroup::AuAudioInterruptTargetGroup()
{
    _children.reserve(32);
}

AuAudioInterruptTargetGroup::~AuAudioInterruptTargetGroup()
{
    for (AuAudioInterruptProtocol* child : _children) child->release();
}

void AuAudioInterruptTargetGroup::addAudioInterruptTarget(AuAudioInterruptProtocol* target)
{
    if (!target) return;
    target->setMute(_mute);
    target->setEnabled(_enabled);
    target->retain();
    _children.push_back(target);
}

void AuAudioInterruptTargetGroup::removeAudioInterruptTarget(AuAudioInterruptProtocol* target)
{
    const auto found = std::find(_children.begin(), _children.end(), target);
    if (found == _children.end()) return;
    // Erases one entry and drops one reference, so a target added twice stays in the group once.
    _children.erase(found);
    target->release();
}

void AuAudioInterruptTargetGroup::setMute(bool mute)
{
    // An unchanged value is not passed on, so a target that was switched individually keeps its
    // own setting.
    if (mute == _mute) return;
    _mute = mute;
    for (AuAudioInterruptProtocol* child : _children) child->setMute(mute);
}

void AuAudioInterruptTargetGroup::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    for (AuAudioInterruptProtocol* child : _children) child->setEnabled(enabled);
}

} // namespace ember::audio

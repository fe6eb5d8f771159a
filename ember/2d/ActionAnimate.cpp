/*
 * Plays an Animation on a sprite by turning the interval's progress into frame indices.
 * Initialising spreads the duration over all loops and works out at which fraction of a loop each
 * frame begins. Starting finds the sprite and resets the counters; update then shows the frames
 * that have become due and announces those with user information. Stopping puts back the frame the
 * sprite had at the start, if the animation asks for it.
 */
#include "ember/2d/ActionAnimate.h"

#include <cmath>
#include <new>

#include "ember/2d/Animation.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/base/EventCustom.h"
#include "ember/base/Log.h"

namespace ember {

const char* const Animate::FRAME_DISPLAYED_NOTIFICATION = "EmAnimationFrameDisplayedNotification";

Animate* Animate::create(Animation* animation)
{
    auto* action = new (std::nothrow) Animate();
    if (action && action->initWithAnimation(animation)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

Animate::~Animate()
{
    safeRelease(_animation);
    safeRelease(_origFrame);
    safeRelease(_frameDisplayedEvent);
}

bool Animate::initWithAnimation(Animation* animation)
{
    if (!animation) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    const float singleDuration = animation->getDuration();
    // The interval covers all loops: 0.6 seconds played twice makes an action of 1.2 seconds.
    if (!initWithDuration(singleDuration * static_cast<float>(animation->getLoops()))) return false;

    _nextFrame = 0;
    setAnimation(animation);
    safeRelease(_origFrame);
    _executedLoops = 0;

    const auto& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(frames.size());
    // With 0.6 seconds and three frames of one unit each, a unit is 0.2 seconds and the frames
    // begin at 0, 1/3 and 2/3 of the loop. Each value is stored before the frame's own delay is
    // added, so the first is 0.
    const float newUnitOfTimeValue = singleDuration / animation->getTotalDelayUnits();
    float accumUnitsOfTime = 0.0f;
    for (AnimationFrame* frame : frames) {
        const float value = (accumUnitsOfTime * newUnitOfTimeValue) / singleDuration;
        // An animation without length has no fractions: every frame starts at once.
        _splitTimes.push_back(std::isfinite(value) ? value : 0.0f);
        accumUnitsOfTime += frame->getDelayUnits();
    }
    return true;
}

void Animate::setAnimation(Animation* animation)
{
    if (animation == _animation) return;
    // The new animation is retained before the old one is released, in case the old one held the
    // last reference to it.
    if (animation) animation->retain();
    safeRelease(_animation);
    _animation = animation;
}

Animate* Animate::clone() const
{
    // The animation is cloned too, so that the copy does not share it with this action.
    return _animation ? create(_animation->clone()) : nullptr;
}

Animate* Animate::reverse() const
{
    if (!_animation) return nullptr;
    const auto& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    for (auto it = frames.end(); it != frames.begin();) {
        --it;
        if (AnimationFrame* copy = (*it)->clone()) reversed.pushBack(copy);
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!animation) return nullptr;
    // create takes only the frames, delay and loops, so the restore flag has to be carried over
    // separately.
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    if (target && !_sprite) log("Animate: the target is not a sprite; the animation does nothing");

    safeRelease(_origFrame);
    if (_sprite && _animation->getRestoreOriginalFrame()) {
        _origFrame = _sprite->getSpriteFrame();
        // The reference keeps the frame alive until stop, while the sprite shows other frames.
        if (_origFrame) _origFrame->retain();
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop()
{
    // Runs before the base stop, which forgets the target. The comparison skips the restore if
    // setTarget has moved the action to another node since it started.
    if (_animation->getRestoreOriginalFrame() && _target && _sprite == _target && _origFrame) {
        const BlendFunc blend = _sprite->getBlendFunc();
        _sprite->setSpriteFrame(_origFrame);
        _sprite->setBlendFunc(blend);
    }
    ActionInterval::stop();
}

void Animate::update(float t)
{
    if (!_sprite) return;

    // With two loops, t = 0.6 becomes 1.2: loop number 1 exceeds 0 executed loops, so the frames
    // start over and t wraps to 0.2. A t of 1 is left alone, because wrapping would turn it into 0
    // and the last frames would not be shown.
    if (t < 1.0f) {
        t *= static_cast<float>(_animation->getLoops());
        // One loop per update at most, as a long frame may skip several.
        const auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.0f);
    }

    const auto& frames = _animation->getFrames();
    const auto numberOfFrames = static_cast<int>(frames.size());
    const auto numberOfSplits = static_cast<int>(_splitTimes.size());
    for (int i = _nextFrame; i < numberOfFrames && i < numberOfSplits; ++i) {
        // Split times ascend, so the first one still ahead ends the search. After a long step
        // several frames may be due, and each is set and announced in turn.
        if (_splitTimes[static_cast<size_t>(i)] > t) break;

        // The blend function is saved and put back, so that changing the frame leaves the sprite's
        // blending as it was.
        const BlendFunc blend = _sprite->getBlendFunc();
        _currentFrameIndex = i;
        AnimationFrame* frame = frames.at(static_cast<size_t>(i));
        _sprite->setSpriteFrame(frame->getSpriteFrame());
        _sprite->setBlendFunc(blend);

        const ValueMap& userInfo = frame->getUserInfo();
        if (!userInfo.empty()) {
            // The event is created for the first frame that needs it and then reused. Its info is
            // overwritten for the next such frame, so a listener should not keep the pointer.
            if (!_frameDisplayedEvent) _frameDisplayedEvent = new (std::nothrow) EventCustom(FRAME_DISPLAYED_NOTIFICATION);
            Director* director = Director::getInstance();
            EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
            if (_frameDisplayedEvent && dispatcher) {
                _frameDisplayedEventInfo.target = _target;
                _frameDisplayedEventInfo.userInfo = &userInfo;
                _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
                dispatcher->dispatchEvent(_frameDisplayedEvent);
            }
        }
        _nextFrame = i + 1;
    }
}

} // namespace ember

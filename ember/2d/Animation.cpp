/*
 * Builds timed lists of sprite frames and keeps them by name in one shared cache. The create
 * functions allocate, run the init and hand out an autoreleased object, or delete it and return
 * null on failure. An animation keeps a running total of delay units beside its frame list, and
 * its duration is derived from that total, so code that adds frames must update both.
 */
#include "ember/2d/Animation.h"

#include <new>

#include "ember/2d/SpriteFrame.h"

namespace ember {

// --- AnimationFrame ------------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    auto* frame = new (std::nothrow) AnimationFrame();
    if (frame && frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

AnimationFrame::~AnimationFrame()
{
    safeRelease(_spriteFrame);
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    // Skips the copy when a caller passes this frame's own map, which getUserInfo exposes by
    // reference.
    if (&userInfo != &_userInfo) _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame)
{
    // Retained before the old one is released: if both are the same object, releasing first could
    // destroy it.
    if (frame) frame->retain();
    safeRelease(_spriteFrame);
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const
{
    SpriteFrame* frame = _spriteFrame ? _spriteFrame->clone() : nullptr;
    return create(frame, _delayUnits, _userInfo);
}

// --- Animation -------------------------------------------------------------------

Animation* Animation::create()
{
    Animation* animation = createRetained();
    if (animation) animation->autorelease();
    return animation;
}

Animation* Animation::createRetained()
{
    auto* animation = new (std::nothrow) Animation();
    if (animation && animation->init()) return animation;
    delete animation;
    return nullptr;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    auto* animation = new (std::nothrow) Animation();
    if (animation && animation->initWithAnimationFrames(frames, delayPerUnit, loops)) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    _frames = frames;
    // Adds to the member, which is 0 in a new object. Frames of 1, 2 and 1 units at 0.1 seconds
    // per unit total 4 units, or 0.4 seconds a loop.
    for (AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame)
{
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
    // Leaves both the list and the total untouched, so they stay in step.
    if (!frame) return;
    _frames.pushBack(frame);
    _totalDelayUnits += 1.0f;
}

Animation* Animation::clone() const
{
    Animation* animation = create(_frames, _delayPerUnit, _loops);
    // create has no parameter for this flag, so it is carried over separately.
    if (animation) animation->_restoreOriginalFrame = _restoreOriginalFrame;
    return animation;
}

// --- AnimationCache ----------------------------------------------------------------

namespace {
AnimationCache* sharedAnimationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance()
{
    // Created on first use; if the allocation fails, the caller gets null and the next call tries
    // again.
    if (!sharedAnimationCache) sharedAnimationCache = new (std::nothrow) AnimationCache();
    return sharedAnimationCache;
}

void AnimationCache::destroyInstance()
{
    safeRelease(sharedAnimationCache);
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (animation) _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name)
{
    _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    return _animations.at(name);
}

} // namespace ember

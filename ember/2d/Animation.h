// Frame animations: a timed list of sprite frames that Animate plays on a
// sprite, and a name-to-animation cache.
#pragma once

#include <string>

#include "ember/2d/Action.h" // Clonable
#include "ember/base/Map.h"
#include "ember/base/Ref.h"
#include "ember/base/Value.h"
#include "ember/base/Vector.h"

namespace ember {

class SpriteFrame;

// One frame: its sprite frame, how many delay units it lasts, and user
// information that Animate publishes when the frame is shown.
class AnimationFrame : public Ref, public Clonable
{
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    // The sprite frame is cloned as well.
    AnimationFrame* clone() const override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    AnimationFrame(const AnimationFrame&) = delete;
    AnimationFrame& operator=(const AnimationFrame&) = delete;

protected:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

// Frames in play order; a frame lasts delayUnits x delayPerUnit seconds.
class Animation : public Ref, public Clonable
{
public:
    // Empty, one loop, no delay.
    static Animation* create();
    // The same, not autoreleased: the caller owns the reference.
    static Animation* createRetained();
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);

    ~Animation() override = default;

    bool init() { return true; }
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops);

    // Appends a frame of one delay unit.
    void addSpriteFrame(SpriteFrame* frame);

    // Shares the frame objects.
    Animation* clone() const override;

    // Seconds for one loop.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    // Replaces the frames; the total of delay units is not recomputed.
    void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }

    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

protected:
    Animation() = default;

    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 1;
};

// Animations by name. Sprites read it in setDisplayFrameWithAnimationName.
class AnimationCache : public Ref
{
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    ~AnimationCache() override = default;

    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // Null when none is stored under the name.
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache() = default;

    Map<std::string, Animation*> _animations;
};

} // namespace ember

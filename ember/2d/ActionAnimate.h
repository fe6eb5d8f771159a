// Plays an Animation's frames on a sprite. Frames with user information are
// announced with the custom event FRAME_DISPLAYED_NOTIFICATION, whose user
// data is an AnimationFrameDisplayedInfo.
#pragma once

#include <vector>

#include "ember/2d/ActionInterval.h"
#include "ember/base/Value.h"

namespace ember {

class Animation;
class EventCustom;
class Sprite;
class SpriteFrame;

struct AnimationFrameDisplayedInfo
{
    Node* target = nullptr;
    const ValueMap* userInfo = nullptr;
};

class Animate : public ActionInterval
{
public:
    static const char* const FRAME_DISPLAYED_NOTIFICATION;

    // Null (with a log line) for a null animation.
    static Animate* create(Animation* animation);

    ~Animate() override;

    bool initWithAnimation(Animation* animation);

    Animate* clone() const override;
    // The frames (cloned) in reverse order.
    Animate* reverse() const override;
    // A target that is not a sprite is logged and left alone.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animation* getAnimation() const { return _animation; }
    void setAnimation(Animation* animation);
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

protected:
    Animate() = default;

    // Fraction of one loop at which each frame begins.
    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;
    int _currentFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    EventCustom* _frameDisplayedEvent = nullptr;
    AnimationFrameDisplayedInfo _frameDisplayedEventInfo;
    // The target as a sprite; null when the target is something else.
    Sprite* _sprite = nullptr;
};

} // namespace ember

#pragma once

#include <functional>
#include <vector>

#include "ember/base/EventListener.h"

namespace ember {

class Touch;

// Offered each touch on its own. onTouchBegan answers whether the listener
// claims the touch; only claimed touches reach the other three callbacks.
// A swallowing listener hides the touches it claims from later listeners.
class EventListenerTouchOneByOne : public EventListener
{
public:
    static inline const std::string& LISTENER_ID = listener_id::TOUCH_ONE_BY_ONE;

    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    // The touches this listener claimed and has not yet seen end. Each is
    // retained, so a stale entry can never match a later touch that happens
    // to reuse the same address.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }
    bool hasClaimedTouch(const Touch* touch) const;
    void addClaimedTouch(Touch* touch);
    void removeClaimedTouch(Touch* touch);
    void clearClaimedTouches();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    template <class T, class... Args>
    friend T* createListener(Args&&... args);

    EventListenerTouchOneByOne() = default;
    bool init();

    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

// Offered every touch of a phase that no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener
{
public:
    static inline const std::string& LISTENER_ID = listener_id::TOUCH_ALL_AT_ONCE;

    static EventListenerTouchAllAtOnce* create();

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;
    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

private:
    template <class T, class... Args>
    friend T* createListener(Args&&... args);

    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace ember

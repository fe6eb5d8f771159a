#pragma once

#include <cstdint>
#include <vector>

#include "ember/base/Event.h"

namespace ember {

class Touch;

// The touches of one phase, in the order the platform reported them.
class EventTouch : public Event
{
public:
    // Room for every touch slot of the GL view.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode : int32_t
    {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    // Set by the dispatching code just before dispatch.
    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }

    // Not retained.
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace ember

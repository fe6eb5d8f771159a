#pragma once

#include <string>

#include "ember/base/Event.h"

namespace ember {

// A named notification; the name is also the listener ID it is dispatched to.
class EventCustom : public Event
{
public:
    explicit EventCustom(const std::string& eventName);

    // Opaque to the dispatcher and never owned.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace ember

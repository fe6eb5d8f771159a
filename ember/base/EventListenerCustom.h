#pragma once

#include <functional>
#include <string>

#include "ember/base/EventListener.h"

namespace ember {

class EventCustom;

// Listens for custom events of one name; the name is its listener ID.
class EventListenerCustom : public EventListener
{
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    Callback onCustomEvent;

private:
    template <class T, class... Args>
    friend T* createListener(Args&&... args);

    EventListenerCustom() = default;
    bool init(const std::string& eventName, const Callback& callback);
};

} // namespace ember

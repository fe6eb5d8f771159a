// Named notifications between the sound engine's parts (a bad OpenAL
// context, a finished background load). Observers run on the posting thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ember::audio {

class AuNotificationCenter
{
public:
    using Observer = std::function<void()>;

    static AuNotificationCenter& defaultCenter();

    // Returns a token for removeObserver; never 0.
    int addObserver(const std::string& name, Observer observer);
    void removeObserver(int token);
    // Calls every observer of the name. Observers may add or remove
    // observers while they run.
    void post(const std::string& name);

private:
    struct Entry
    {
        int token;
        std::string name;
        Observer observer;
    };

    std::mutex _mutex;
    std::vector<Entry> _entries;
    int _nextToken = 1;
};

} // namespace ember::audio

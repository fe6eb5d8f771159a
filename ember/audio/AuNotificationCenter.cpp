/*
 * Keeps a mutex-guarded list of named callbacks and calls those matching a posted name in the
 * order they were added. Tokens count upwards from 1, so each registration can be removed on its
 * own.
 */
#include "ember/audio/AuNotificationCenter.h"

namespace ember::audio {

AuNotificationCenter& AuNotificationCenter::defaultCenter()
{
    static AuNotificationCenter center;
    return center;
}

int AuNotificationCenter::addObserver(const std::string& name, Observer observer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const int token = _nextToken++;
    _entries.push_back({token, name, std::move(observer)});
    return token;
}

void AuNotificationCenter::removeObserver(int token)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_entries, [token](const Entry& entry) { return entry.token == token; });
}

void AuNotificationCenter::post(const std::string& name)
{
    // The observers run unlocked, on copies, so that they may post or change
    // the list themselves.
    std::vector<Observer> observers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& entry : _entries)
            if (entry.name == name) observers.push_back(entry.observer);
    }
    // An observer removed after the copying still runs in this post, so whatever it captures must
    // live that long.
    for (const Observer& observer : observers) observer();
}

} // namespace ember::audio

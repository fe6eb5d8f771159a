/*
 * Holds the process-wide session state and spreads its changes. Activity changes go to the
 * registered output devices, which are paused or resumed, and interruptions go to the delegate
 * first and then to the listeners. The mutex guards the list of outputs; the listeners and the
 * other state have no lock.
 */
#include "ember/audio/linux/AuAudioSession.h"

#include <algorithm>

#include "ember/audio/linux/AuOutputDevice.h"

namespace ember::audio {

AuAudioSession& AuAudioSession::sharedInstance()
{
    static AuAudioSession session;
    return session;
}

void AuAudioSession::setDelegate(Delegate* delegate)
{
    _delegate = delegate;
}

bool AuAudioSession::setCategory(AuSessionCategory category)
{
    _category = category;
    return true;
}

bool AuAudioSession::setActive(bool active)
{
    // A pending refusal is used up by a call with either value, and leaves the state and the
    // devices untouched.
    if (_refusedActivations > 0) {
        --_refusedActivations;
        return false;
    }
    // Repeating the current state does not pause or resume the devices again.
    if (active != _active) {
        _active = active;
        std::lock_guard<std::mutex> lock(_outputsMutex);
        for (AuOutputDevice* output : _outputs) active ? output->resume() : output->pause();
    }
    return true;
}

void AuAudioSession::beginInterruption()
{
    if (_interrupted) return;
    // Set before the callbacks, so one that asks isInterrupted() gets the new state and a nested
    // begin is ignored.
    _interrupted = true;
    if (_delegate) _delegate->beginInterruption();
    // Copies: a listener may remove itself while it runs.
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& listener : listeners) listener.callback(true);
}

void AuAudioSession::endInterruption()
{
    if (!_interrupted) return;
    _interrupted = false;
    if (_delegate) _delegate->endInterruption();
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& listener : listeners) listener.callback(false);
}

int AuAudioSession::addInterruptionListener(InterruptionListener listener)
{
    // Tokens count upwards and are not reused, so an old token cannot remove a newer listener.
    const int token = _nextToken++;
    _listeners.push_back({token, std::move(listener)});
    return token;
}

void AuAudioSession::removeInterruptionListener(int token)
{
    std::erase_if(_listeners, [token](const Listener& listener) { return listener.token == token; });
}

void AuAudioSession::addOutput(AuOutputDevice* output)
{
    std::lock_guard<std::mutex> lock(_outputsMutex);
    _outputs.push_back(output);
    // A device opened during an inactive session starts paused like the others.
    if (!_active) output->pause();
}

void AuAudioSession::removeOutput(AuOutputDevice* output)
{
    std::lock_guard<std::mutex> lock(_outputsMutex);
    std::erase(_outputs, output);
}

void AuAudioSession::reset()
{
    // Cleared first, or the setActive() below could be refused.
    _refusedActivations = 0;
    setActive(true);
    _category = AuSessionCategory::SoloAmbient;
    _interrupted = false;
    _otherAudioPlaying = false;
    _route = "Speaker";
}

} // namespace ember::audio

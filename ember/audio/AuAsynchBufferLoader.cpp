/*
 * Passes each requested file to the sound engine in order, on the calling thread, and raises the
 * engine's progress value after each one, whatever the outcome of the load.
 */
#include "ember/audio/AuAsynchBufferLoader.h"

#include "ember/audio/AuConstants.h"
#include "ember/audio/AuNotificationCenter.h"

namespace ember::audio {

AuAsynchBufferLoader::AuAsynchBufferLoader(std::vector<AuBufferLoadRequest> loadRequests,
                                           AuSoundEngine* soundEngine)
    : _loadRequests(std::move(loadRequests))
    , _soundEngine(soundEngine)
{
}

void AuAsynchBufferLoader::main()
{
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        const float step = 1.0f / static_cast<float>(_loadRequests.size());
        for (const AuBufferLoadRequest& request : _loadRequests) {
            _soundEngine->loadBuffer(request.soundId, request.filePath);
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
        }
    }
    // Set outright because repeated steps such as 1/3 may not add up to exactly 1, and because an
    // empty list adds no steps.
    _soundEngine->setAsynchLoadProgress(1.0f);
    AuNotificationCenter::defaultCenter().post(kAuN_AsynchLoadComplete);
}

} // namespace ember::audio

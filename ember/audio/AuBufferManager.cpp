/*
 * Ties file paths to mixer buffer ids. A creating lookup takes an id, has the mixer load the file
 * into it and records the pair on success; a release undoes this and frees the id for reuse.
 */
#include "ember/audio/AuBufferManager.h"

#include "ember/audio/AuConstants.h"
#include "ember/audio/AuSoundEngine.h"

namespace ember::audio {

AuBufferManager::AuBufferManager(AuSoundEngine* soundEngine)
    : _soundEngine(soundEngine)
{
    _loadedBuffers.reserve(64);
}

int AuBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    if (const auto found = _loadedBuffers.find(filePath); found != _loadedBuffers.end()) return found->second;
    if (!create) return kAuBufferNone;

    int soundId = _nextBufferId;
    // With ids 0, 1 and 2 loaded and 1 released, the next new file gets 1, not 3.
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        ++_nextBufferId;
    }
    if (_soundEngine->loadBuffer(soundId, filePath)) {
        _loadedBuffers.emplace(filePath, soundId);
        return soundId;
    }
    // The failed path is not recorded, so a later call tries again.
    _freedBuffers.push_back(soundId);
    return kAuBufferNone;
}

void AuBufferManager::releaseBufferForFile(const std::string& filePath)
{
    const int soundId = bufferForFile(filePath, false);
    if (soundId == kAuBufferNone) return;
    _soundEngine->unloadBuffer(soundId);
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(soundId);
}

} // namespace ember::audio

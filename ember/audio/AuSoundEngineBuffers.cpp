// The mixer's buffer table: loading sounds into entries, unloading them,
// growing the table, and the background loader.
#include <new>

#include "ember/audio/AuAsynchBufferLoader.h"
#include "ember/audio/AuSoundEngine.h"
#include "ember/audio/AuSoundFile.h"
#include "ember/audio/AuUtilities.h"
#include "ember/base/Log.h"

namespace ember::audio {

namespace {

// Seconds per byte times the frequency, by OpenAL format.
float durationFactor(ALenum format)
{
    // The factor is one over the bytes per sample frame: 16-bit stereo takes 4 bytes, hence 0.25.
    // An unlisted format gives 0 and so a duration of 0.
    switch (format) {
    case AL_FORMAT_MONO8: return 1.0f;
    case AL_FORMAT_MONO16: return 0.5f;
    case AL_FORMAT_STEREO8: return 0.5f;
    case AL_FORMAT_STEREO16: return 0.25f;
    default: return 0.0f;
    }
}

} // namespace

int AuSoundEngine::bufferTotal() const
{
    // The lock must be recursive for this call too: a load that opens the device late gets here
    // while already holding it.
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return static_cast<int>(_buffers.size());
}

// Fills the entries first to last, both included, with new OpenAL buffers. Each entry is
// overwritten without deleting its old buffer, so use it only on entries that own none.
void AuSoundEngine::_generateBuffers(int first, int last)
{
    alGetError();
    for (int i = first; i <= last; ++i) {
        BufferInfo& entry = _buffers[i];
        entry = BufferInfo{};
        alGenBuffers(1, &entry.bufferId);
        entry.loadState = alGetError() == AL_NO_ERROR ? kAuBufferEmpty : kAuBufferFailed;
    }
}

// count is the number of entries to add, not the new size. When memory runs out the table stays as
// it was.
bool AuSoundEngine::_resizeBuffers(int count)
{
    const int total = static_cast<int>(_buffers.size());
    try {
        _buffers.resize(static_cast<size_t>(total) + static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    _generateBuffers(total, total + count - 1);
    return true;
}

// Reading and decoding happen before the lock is taken, so a slow file does not hold up table
// reads on the other thread. A path that does not resolve leaves the entry untouched, while a file
// that does not decode marks it failed.
bool AuSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    const std::string fullPath = AuUtilities::fullPathFromRelativePath(filePath);
    if (fullPath.empty()) return false;
    const std::optional<AuPcmData> pcm = loadSoundFileForOpenAL(fullPath);
    if (!pcm) return loadBufferFromData(soundId, nullptr, 0, 0, 0);
    return loadBufferFromData(soundId, pcm->bytes.data(), pcm->format, static_cast<int>(pcm->bytes.size()),
                              pcm->frequency);
}

bool AuSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, int sizeInBytes,
                                       int frequency)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    _lazyInitOpenAL();
    if (soundId < 0 || !_functioning) return false;

    const int total = static_cast<int>(_buffers.size());
    if (soundId >= kMaxBufferTotal) {
        log("audio: buffer id %d is beyond the mixer's %d entries", soundId, kMaxBufferTotal);
        return false;
    }
    if (soundId >= total) {
        // Grows in whole steps of 16, enough to include the id. With 64 entries, id 64 adds 16 and
        // id 85 adds 21 / 16 * 16 + 16 = 32, making 96.
        const int growth = (soundId - total) / kBufferGrowth * kBufferGrowth + kBufferGrowth;
        if (!_resizeBuffers(growth)) return false;
    }
    // Taken only after the table has grown, since growing may move the entries.
    BufferInfo& entry = _buffers[soundId];
    if (soundData == nullptr) {
        entry.loadState = kAuBufferFailed;
        return false;
    }
    // A failed entry takes this path as well, so it gets a fresh buffer before the new data goes
    // in.
    if (entry.loadState != kAuBufferEmpty && !unloadBuffer(soundId)) return false;

    alGetError();
    alBufferData(entry.bufferId, format, soundData, sizeInBytes, frequency);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        entry.loadState = kAuBufferFailed;
        return false;
    }
    entry.format = format;
    entry.sizeInBytes = sizeInBytes;
    entry.frequency = frequency;
    entry.loadState = kAuBufferLoaded;
    return true;
}

// Leaves the entry empty and ready for another load under the same id, but with a new OpenAL name.
// If the deletion is refused, the entry keeps its old buffer and is marked failed.
bool AuSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) return false;
    BufferInfo& entry = _buffers[soundId];

    // OpenAL refuses to delete a buffer that a source still holds.
    for (int i = 0; i < _sourceTotal; ++i) {
        SourceInfo& source = _sources[i];
        if (source.attachedBufferId != entry.bufferId) continue;
        alSourceStop(source.sourceId);
        _lastErrorCode = alGetError();
        alSourcei(source.sourceId, AL_BUFFER, 0);
        _lastErrorCode = alGetError();
        // Forgotten only once OpenAL has really let go, so a later unload tries this source again.
        if (_lastErrorCode == AL_NO_ERROR) source.attachedBufferId = 0;
    }

    alDeleteBuffers(1, &entry.bufferId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        entry.loadState = kAuBufferFailed;
        return false;
    }
    entry = BufferInfo{};
    alGenBuffers(1, &entry.bufferId);
    _lastErrorCode = alGetError();
    entry.loadState = _lastErrorCode == AL_NO_ERROR ? kAuBufferEmpty : kAuBufferFailed;
    return entry.loadState == kAuBufferEmpty;
}

bool AuSoundEngine::validateBufferId(int soundId) const
{
    return bufferLoadState(soundId) == kAuBufferLoaded;
}

int AuSoundEngine::bufferLoadState(int soundId) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    // An id outside the table reads as failed rather than empty.
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) return kAuBufferFailed;
    return _buffers[soundId].loadState;
}

float AuSoundEngine::bufferDurationInSeconds(int soundId) const
{
    // Held across the check and the read, so the loader cannot replace the entry in between;
    // validateBufferId locks again inside.
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!validateBufferId(soundId)) return -1.0f;
    const BufferInfo& entry = _buffers[soundId];
    // For 176400 bytes of 16-bit stereo at 44100 Hz this is 0.25 * 176400 / 44100 = 1 second.
    return durationFactor(entry.format) * static_cast<float>(entry.sizeInBytes) / static_cast<float>(entry.frequency);
}

int AuSoundEngine::bufferSizeInBytes(int soundId) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return validateBufferId(soundId) ? _buffers[soundId].sizeInBytes : -1;
}

int AuSoundEngine::bufferFrequencyInHertz(int soundId) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return validateBufferId(soundId) ? _buffers[soundId].frequency : -1;
}

void AuSoundEngine::loadBuffersAsynchronously(std::vector<AuBufferLoadRequest> requests)
{
    // Blocks the caller until the previous load is done. Assigning to a std::thread that is still
    // joinable would end the program.
    if (_asynchLoader.joinable()) _asynchLoader.join();
    setAsynchLoadProgress(0.0f);
    // Paths are resolved here: the file utilities belong to the main thread.
    for (AuBufferLoadRequest& request : requests)
        request.filePath = AuUtilities::fullPathFromRelativePath(request.filePath);
    // The thread owns the loader and its requests but holds only a plain pointer to the mixer,
    // which is why the destructor joins it first.
    _asynchLoader = std::thread([loader = AuAsynchBufferLoader(std::move(requests), this)]() mutable { loader.main(); });
}

} // namespace ember::audio

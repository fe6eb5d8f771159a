/*
 * Plays decoded sounds from a buffer table on a fixed pool of OpenAL sources. Setting up opens the
 * device, creates the context, buffers and sources, then puts every source into one group; without
 * a device the mixer stays non-functioning until a later buffer load tries again. A play checks
 * the buffer and the group, asks the group for a slot, and sets up and starts that source. A
 * source lent to an AuSoundSource is marked in its group's status word, so the slot search passes
 * over it until the object gives it back. Buffer table reads here take the loading lock, because
 * the background loader may be changing the table.
 */
#include "ember/audio/AuSoundEngine.h"

#include <new>
#include <utility>

#include "ember/audio/AuConstants.h"
#include "ember/audio/AuNotificationCenter.h"
#include "ember/audio/AuSoundSource.h"
#include "ember/audio/linux/AuOutputDevice.h"
#include "ember/base/Log.h"

namespace ember::audio {

namespace {

// Returned in place of a source index, so a result has to be compared with it before it is used to
// index _sources.
constexpr int kNoSource = static_cast<int>(kAuSourceUnavailable);

float g_mixerSampleRate = AuSoundEngine::kDefaultMixerSampleRate;
std::function<AuSoundEngine::Clock::time_point()> g_timeSource;

AuSoundEngine::Clock::time_point now()
{
    return g_timeSource ? g_timeSource() : AuSoundEngine::Clock::now();
}

ALint sourceState(ALuint source)
{
    // The starting value stays if OpenAL cannot answer, so a failed query counts as not playing
    // and not paused.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

} // namespace

void AuSoundEngine::setMixerSampleRate(float hertz)
{
    // Read when a device is opened, so a mixer still waiting for its device also picks up the new
    // rate on its next try.
    g_mixerSampleRate = hertz;
}

void AuSoundEngine::setTimeSource(std::function<Clock::time_point()> source)
{
    g_timeSource = std::move(source);
}

AuSoundEngine* AuSoundEngine::create()
{
    auto* engine = new (std::nothrow) AuSoundEngine();
    if (engine) engine->autorelease();
    return engine;
}

AuSoundEngine::AuSoundEngine()
{
    _buffers.resize(kInitialBufferTotal);
    _lazyInitOpenAL();
}

AuSoundEngine::~AuSoundEngine()
{
    // The loader thread works on this object, so it has to finish before anything is torn down;
    // destroying a joinable std::thread would also end the program.
    if (_asynchLoader.joinable()) _asynchLoader.join();
    if (_context) {
        // Everything below belongs to this mixer's context, whichever is current.
        ALCcontext* previous = alcGetCurrentContext();
        alcMakeContextCurrent(_context);
        stopAllSounds();
        _sourceGroups.clear();
        // Sources go before buffers: OpenAL refuses to delete a buffer that is still attached to a
        // source.
        for (int i = 0; i < _sourceTotal; ++i) {
            alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &_sources[i].sourceId);
            _lastErrorCode = alGetError();
        }
        for (BufferInfo& buffer : _buffers) alDeleteBuffers(1, &buffer.bufferId);
        alGetError();
        // The caller's context becomes current again, unless it was this one, which must not stay
        // current while it is destroyed.
        alcMakeContextCurrent(previous == _context ? nullptr : previous);
        alcDestroyContext(_context);
        _context = nullptr;
    }
    // The context was created from this output, so the mixer gives up its share only after the
    // context is gone.
    _output.reset();
}

// --- OpenAL set-up ---------------------------------------------------------

bool AuSoundEngine::_initOpenAL()
{
    _context = nullptr;
    _output = AuOutputDevice::open(static_cast<int>(g_mixerSampleRate));
    if (!_output) return false;
    _context = _output->createContext();
    if (_context) {
        alcMakeContextCurrent(_context);
        _generateBuffers(0, bufferTotal() - 1);
        _generateSources();
    } else {
        // Still counts as working: every play finds no source.
        log("audio: the sound device gave no OpenAL context; effects stay silent");
    }
    alGetError();
    return true;
}

// Runs from the constructor and again at the start of each loadBufferFromData. Once a device is
// open it returns at once. Until then the first call always tries, and later ones wait out the
// interval: with a failed try at 0 s, a call at 119 s returns untouched and one at 120 s tries
// again.
void AuSoundEngine::_lazyInitOpenAL()
{
    if (_functioning) return;
    const Clock::time_point time = now();
    if (_deviceTried && time - _lastDeviceTry < kDeviceRetryInterval) return;
    _deviceTried = true;
    _lastDeviceTry = time;
    if (!_initOpenAL()) {
        _functioning = false;
        return;
    }
    // One group that holds every source; defineSourceGroups may replace it later.
    _setUpSourceGroups({_sourceTotal});
    _functioning = true;
    // A gain or mute set before the device came up still holds.
    if (_context) alListenerf(AL_GAIN, _mute ? 0.0f : _preMuteGain);
    _testGetGain();
}

// Creates sources until OpenAL refuses one, since a device may offer fewer than kMaxSources. If
// the refusal comes at index 16, _sourceTotal is 16 and entries 16 to 31 are marked unusable. The
// created sources therefore sit at the front of the table, which the loops up to _sourceTotal rely
// on.
void AuSoundEngine::_generateSources()
{
    _sourceTotal = 0;
    alGetError();
    int failed = kMaxSources;
    for (int i = 0; i < kMaxSources; ++i) {
        SourceInfo& info = _sources[i];
        info.attachedBufferId = 0;
        alGenSources(1, &info.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            failed = i;
            break;
        }
        alSourcei(info.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            failed = i;
            break;
        }
        info.usable = true;
        ++_sourceTotal;
    }
    for (int i = failed; i < kMaxSources; ++i) _sources[i].usable = false;
}

// Checks whether OpenAL reports a source's gain back exactly as written. Source 0 keeps the test
// gain afterwards, which does no harm because both ways of handing out a source set the gain anew.
void AuSoundEngine::_testGetGain()
{
    if (_sourceTotal == 0) return;
    const ALuint source = _sources[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat read = 0.0f;
    alGetSourcef(source, AL_GAIN, &read);
    _getGainWorks = read == 0.7f;
}

// --- source groups ---------------------------------------------------------

bool AuSoundEngine::_setUpSourceGroups(const std::vector<int>& sizes)
{
    std::vector<SourceGroup> groups(sizes.size());
    int next = 0;
    for (size_t g = 0; g < sizes.size(); ++g) {
        // Each word is the source index shifted left, with bit 0 clear for unlocked. Sizes {2, 3}
        // give group 0 the words 0, 2 and group 1 the words 4, 6, 8; locking source 3 turns its 6
        // into 7.
        for (int j = 0; j < sizes[g]; ++j) groups[g].sourceStatuses.push_back((next + j) << 1);
        next += sizes[g];
    }
    _sourceGroups = std::move(groups);
    return true;
}

bool AuSoundEngine::defineSourceGroups(const std::vector<int>& sizes)
{
    long total = 0;
    for (int size : sizes) {
        // A negative size lifts the total to 33, and later sizes can only add to it or set it to
        // 33 again, so the request stays refused.
        if (size < 0) total = kMaxSources + 1L;
        else total += size;
    }
    if (total > kMaxSources) {
        log("audio: source groups asking for %ld sources refused (the mixer has %d)", total, kMaxSources);
        return false;
    }
    if (!_sourceGroups.empty()) stopAllSounds();
    return _setUpSourceGroups(sizes);
}

// Searches the group once round, beginning after the slot given out last. Three free slots are
// handed out as 0, 1, 2, 0; with slot 1 locked the order is 0, 2, 0. Returns kNoSource for an
// unknown or empty group, or when each slot is locked or, in a non-interruptible group, still
// playing.
int AuSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId)
{
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return kNoSource;
    SourceGroup& group = _sourceGroups[sourceGroupId];
    const int total = static_cast<int>(group.sourceStatuses.size());
    if (total == 0) return kNoSource;

    const int start = group.startIndex;
    group.currentIndex = start;
    for (;;) {
        const int word = group.sourceStatuses[group.currentIndex];
        if ((word & 1) == 0) {
            const int candidate = word >> 1;
            // An interruptible group reuses the slot given out longest ago,
            // cutting whatever it still plays.
            if (!group.nonInterruptible || sourceState(_sources[candidate].sourceId) != AL_PLAYING) {
                // The next search begins behind this slot, which makes it the last one to be
                // reused.
                group.startIndex = (group.currentIndex + 1) % total;
                return candidate;
            }
        }
        group.currentIndex = (group.currentIndex + 1) % total;
        if (group.currentIndex == start) {
            if (group.startIndex >= total) group.startIndex = 0;
            return kNoSource;
        }
    }
}

// Sets or clears bit 0 of the word for this source. A source belongs to at most one group, so the
// first match ends the search; one that is in no group is left alone.
void AuSoundEngine::_lockSource(int sourceIndex, bool lock)
{
    for (SourceGroup& group : _sourceGroups) {
        for (int& word : group.sourceStatuses) {
            if ((word >> 1) != sourceIndex) continue;
            word = lock ? (word | 1) : (word & ~1);
            return;
        }
    }
}

void AuSoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!_functioning || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return;
    // Locked slots are stopped too, since the shift drops the lock bit.
    for (int word : _sourceGroups[sourceGroupId].sourceStatuses) alSourceStop(_sources[word >> 1].sourceId);
    alGetError();
}

void AuSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible)
{
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return;
    _sourceGroups[sourceGroupId].nonInterruptible = nonInterruptible;
}

void AuSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return;
    _sourceGroups[sourceGroupId].playBlocked = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool AuSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return false;
    return _sourceGroups[sourceGroupId].playBlocked;
}

// --- playing -----------------------------------------------------------------

void AuSoundEngine::_postBadContextIfNoneCurrent()
{
    // The session was interrupted and not yet resumed: the manager restores it.
    if (alcGetCurrentContext() == nullptr) AuNotificationCenter::defaultCenter().post(kAuN_BadAlContext);
}

uint32_t AuSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    if (!_enabled || !_functioning || !validateBufferId(soundId)) return kAuSoundNotPlayed;
    // A group outside the table is not blocked: it fails in the search below.
    if (sourceGroupId >= 0 && sourceGroupId < static_cast<int>(_sourceGroups.size()) &&
        _sourceGroups[sourceGroupId].playBlocked)
        return kAuSoundNotPlayed;

    // The search already moves the group's start on, so a play that fails after this point still
    // uses up its turn.
    const int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == kNoSource) return kAuSourceUnavailable;

    const ALuint source = _sources[index].sourceId;
    ALuint buffer = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
        buffer = _buffers[soundId].bufferId;
    }
    // OpenAL keeps an error until it is read, so old ones are cleared before the calls that
    // follow.
    alGetError();
    if (sourceState(source) == AL_PLAYING) alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // OpenAL places only mono sounds in space; a stereo buffer plays the same whatever the pan.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from the property calls, so the result below reflects alSourcePlay alone.
    alGetError();
    alSourcePlay(source);
    _lastErrorCode = alGetError();
    if (_lastErrorCode == AL_NO_ERROR) {
        // unloadBuffer looks for this name to find the sources it must detach.
        _sources[index].attachedBufferId = buffer;
        // The name belongs to the source, not to this one play: once the slot is reused, the same
        // name controls the newer sound.
        return source;
    }
    _postBadContextIfNoneCurrent();
    return kAuSourceUnavailable;
}

// Neither the mixer's enabled flag nor the group's block is consulted here, and the buffer id only
// has to lie within the table.
AuSoundSource* AuSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    if (!_functioning) return nullptr;
    const int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == kNoSource) return nullptr;
    auto* sound = new (std::nothrow) AuSoundSource(_sources[index].sourceId, index, this);
    if (!sound) return nullptr;
    // From here on the slot search skips this source, so playSound cannot take it from the object.
    _lockSource(index, true);
    if (!_soundSourceAttachToBuffer(sound, soundId)) {
        sound->release(); // unlocks the slot
        return nullptr;
    }
    // The source still carries the pitch, pan, gain and looping of its previous use.
    sound->setPitch(1.0f);
    sound->setPan(0.0f);
    sound->setGain(1.0f);
    sound->setLooping(false);
    sound->autorelease();
    return sound;
}

bool AuSoundEngine::_soundSourceAttachToBuffer(AuSoundSource* sound, int soundId)
{
    const ALuint source = sound->sourceId();
    if (sourceState(source) == AL_PLAYING) alSourceStop(source);
    ALuint buffer = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
        if (soundId < 0 || soundId >= bufferTotal()) {
            // No OpenAL call has failed here; the code is set by hand so that lastErrorCode
            // reports the bad id.
            _lastErrorCode = AL_INVALID_NAME;
            return false;
        }
        buffer = _buffers[soundId].bufferId;
    }
    alGetError();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) return false;
    _sources[sound->sourceIndex()].attachedBufferId = buffer;
    sound->_soundId = soundId;
    return true;
}

// Clears the lock bit only, which returns the slot to its group's rotation; the source itself is
// not stopped here.
void AuSoundEngine::_soundSourcePreRelease(AuSoundSource* sound)
{
    _lockSource(sound->sourceIndex(), false);
}

bool AuSoundEngine::_isOwnSource(ALuint sourceId) const
{
    for (int i = 0; i < _sourceTotal; ++i)
        if (_sources[i].sourceId == sourceId) return true;
    return false;
}

void AuSoundEngine::stopSound(uint32_t sourceId)
{
    if (!_functioning || !_isOwnSource(sourceId)) return;
    alSourceStop(sourceId);
    alGetError();
}

void AuSoundEngine::pauseSound(uint32_t sourceId)
{
    if (!_functioning || !_isOwnSource(sourceId)) return;
    alSourcePause(sourceId);
    alGetError();
}

void AuSoundEngine::resumeSound(uint32_t sourceId)
{
    if (!_functioning || !_isOwnSource(sourceId)) return;
    // Playing a source that already sounds would restart it from the beginning, and a stopped one
    // would start again.
    if (sourceState(sourceId) == AL_PAUSED) alSourcePlay(sourceId);
    alGetError();
}

void AuSoundEngine::stopAllSounds()
{
    if (!_functioning) return;
    for (int i = 0; i < _sourceTotal; ++i) alSourceStop(_sources[i].sourceId);
    alGetError();
}

void AuSoundEngine::pauseAllSounds()
{
    if (!_functioning) return;
    for (int i = 0; i < _sourceTotal; ++i)
        if (sourceState(_sources[i].sourceId) == AL_PLAYING) alSourcePause(_sources[i].sourceId);
    alGetError();
}

// Goes by the state of each source, so sounds paused one by one with pauseSound resume as well.
void AuSoundEngine::resumeAllSounds()
{
    if (!_functioning) return;
    for (int i = 0; i < _sourceTotal; ++i)
        if (sourceState(_sources[i].sourceId) == AL_PAUSED) alSourcePlay(_sources[i].sourceId);
    alGetError();
}

// --- gain, mute, enable -------------------------------------------------------

float AuSoundEngine::masterGain() const
{
    // Without a context the gain waits in _preMuteGain for the device.
    if (_mute || !_context) return _preMuteGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void AuSoundEngine::setMasterGain(float gain)
{
    // While muted the listener stays at 0 and the new gain is kept for unmuting.
    if (_mute || !_context) _preMuteGain = gain;
    else alListenerf(AL_GAIN, gain);
}

void AuSoundEngine::setMute(bool mute)
{
    if (mute == _mute) return;
    if (mute) {
        _preMuteGain = masterGain();
        _mute = true;
        if (_context) alListenerf(AL_GAIN, 0.0f);
    } else {
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

void AuSoundEngine::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Enabling again restarts nothing; it only lets new plays through.
    if (!enabled) stopAllSounds();
}

} // namespace ember::audio

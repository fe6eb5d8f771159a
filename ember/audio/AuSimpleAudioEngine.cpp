/*
 * Offers music and effects through one shared object that owns little itself. Music calls go to
 * the audio manager; effect calls go to its mixer, with file paths first turned into buffer ids by
 * the buffer manager. The manager and mixer pointers are borrowed and may be null, in which case
 * commands do nothing and queries answer false or 0. Creating and ending the shared object happen
 * under one lock, which does not cover the other calls.
 */
#include "ember/audio/AuSimpleAudioEngine.h"

#include <mutex>
#include <new>

#include "ember/audio/AuAudioManager.h"
#include "ember/audio/AuBufferManager.h"
#include "ember/audio/AuConstants.h"
#include "ember/audio/AuSoundEngine.h"

namespace ember::audio {

namespace {

std::mutex g_engineLock;
AuSimpleAudioEngine* g_sharedEngine = nullptr;

} // namespace

AuSimpleAudioEngine* AuSimpleAudioEngine::sharedEngine()
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    // The check and the creation share the lock, so two first calls cannot build two engines. If
    // allocation fails the pointer stays null and the next call tries again.
    if (!g_sharedEngine) g_sharedEngine = new (std::nothrow) AuSimpleAudioEngine();
    return g_sharedEngine;
}

void AuSimpleAudioEngine::end()
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    if (!g_sharedEngine) return;
    // The buffer manager indexes the mixer's table: it goes before the mixer.
    g_sharedEngine->_bufferManager.reset();
    // Clearing the borrowed pointers before the manager ends means that an engine still retained
    // elsewhere finds null and does nothing, instead of reaching a manager that has ended.
    g_sharedEngine->_manager = nullptr;
    g_sharedEngine->_soundEngine = nullptr;
    AuAudioManager::end();
    g_sharedEngine->release();
    g_sharedEngine = nullptr;
}

AuSimpleAudioEngine::AuSimpleAudioEngine()
{
    _manager = AuAudioManager::sharedManager();
    _soundEngine = _manager ? _manager->soundEngine() : nullptr;
    // A buffer manager exists only together with a mixer, so the methods that test _bufferManager
    // may use _soundEngine without a test of its own.
    if (_soundEngine) _bufferManager = std::make_unique<AuBufferManager>(_soundEngine);
}

// Defined here because destroying the unique_ptr needs the complete AuBufferManager type, which
// the header only declares.
AuSimpleAudioEngine::~AuSimpleAudioEngine() = default;

// --- music -------------------------------------------------------------------

void AuSimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    if (_manager) _manager->preloadBackgroundMusic(filePath);
}

void AuSimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    if (_manager) _manager->playBackgroundMusic(filePath, loop);
}

void AuSimpleAudioEngine::stopBackgroundMusic()
{
    if (_manager) _manager->stopBackgroundMusic();
}

void AuSimpleAudioEngine::pauseBackgroundMusic()
{
    if (_manager) _manager->pauseBackgroundMusic();
}

void AuSimpleAudioEngine::resumeBackgroundMusic()
{
    if (_manager) _manager->resumeBackgroundMusic();
}

void AuSimpleAudioEngine::rewindBackgroundMusic()
{
    if (_manager) _manager->rewindBackgroundMusic();
}

bool AuSimpleAudioEngine::willPlayBackgroundMusic() const
{
    return _manager && _manager->willPlayBackgroundMusic();
}

bool AuSimpleAudioEngine::isBackgroundMusicPlaying() const
{
    return _manager && _manager->isBackgroundMusicPlaying();
}

float AuSimpleAudioEngine::backgroundMusicVolume() const
{
    // The manager may exist without a music channel, so both are tested; 0 therefore means either
    // silence or no channel.
    return _manager && _manager->backgroundMusic() ? _manager->backgroundMusic()->volume() : 0.0f;
}

void AuSimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    if (_manager && _manager->backgroundMusic()) _manager->backgroundMusic()->setVolume(volume);
}

// --- effects -------------------------------------------------------------------

uint32_t AuSimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    if (!_bufferManager) return kAuSoundNotPlayed;
    // A file not yet loaded is loaded within this call, before the sound can start;
    // preloadEffect() moves that cost to an earlier moment.
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    if (soundId == kAuBufferNone) return kAuSoundNotPlayed;
    // Group 0: the mixer's one default group, holding every source.
    return _soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void AuSimpleAudioEngine::stopEffect(uint32_t soundId)
{
    // The id here is the source name that playEffect() returned, not the buffer id which that
    // method keeps in a local of the same name.
    if (_soundEngine) _soundEngine->stopSound(soundId);
}

void AuSimpleAudioEngine::pauseEffect(uint32_t soundId)
{
    if (_soundEngine) _soundEngine->pauseSound(soundId);
}

void AuSimpleAudioEngine::resumeEffect(uint32_t soundId)
{
    if (_soundEngine) _soundEngine->resumeSound(soundId);
}

void AuSimpleAudioEngine::stopAllEffects()
{
    if (_soundEngine) _soundEngine->stopAllSounds();
}

void AuSimpleAudioEngine::pauseAllEffects()
{
    if (_soundEngine) _soundEngine->pauseAllSounds();
}

void AuSimpleAudioEngine::resumeAllEffects()
{
    if (_soundEngine) _soundEngine->resumeAllSounds();
}

void AuSimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    // The returned id can be dropped because the buffer manager remembers it; a later playEffect()
    // finds it if given exactly the same path text.
    if (_bufferManager) _bufferManager->bufferForFile(filePath, true);
}

void AuSimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    if (_bufferManager) _bufferManager->releaseBufferForFile(filePath);
}

float AuSimpleAudioEngine::effectsVolume() const
{
    // This is the mixer's master gain, separate from the gain passed with each play.
    return _soundEngine ? _soundEngine->masterGain() : 0.0f;
}

void AuSimpleAudioEngine::setEffectsVolume(float volume)
{
    if (_soundEngine) _soundEngine->setMasterGain(volume);
}

AuSoundSource* AuSimpleAudioEngine::soundSourceForFile(const std::string& filePath)
{
    if (!_bufferManager) return nullptr;
    // Loads on demand just as playEffect() does, but hands back a source object for the caller to
    // control.
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    if (soundId == kAuBufferNone) return nullptr;
    return _soundEngine->soundSourceForSound(soundId, 0);
}

// --- mute and enable ---------------------------------------------------------------

void AuSimpleAudioEngine::setMute(bool mute)
{
    // Only a change is passed on. The comparison is with this object's own flag, so a mute set
    // directly on the manager is not noticed here.
    if (mute == _mute) return;
    _mute = mute;
    if (_manager) _manager->setMute(mute);
}

void AuSimpleAudioEngine::setEnabled(bool enabled)
{
    // The flag starts as true, so a first setEnabled(true) does not reach the manager. Without a
    // manager the flag is still recorded.
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (_manager) _manager->setEnabled(enabled);
}

} // namespace ember::audio

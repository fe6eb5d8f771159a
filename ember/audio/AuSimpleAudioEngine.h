// The sound engine behind SimpleAudioEngine: one shared object holding the
// audio manager, its effect mixer and a buffer manager for that mixer, and
// forwarding music to the manager and effects to the mixer. Paths are full
// paths here. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ember/audio/AuAudioInterrupt.h"

namespace ember::audio {

class AuAudioManager;
class AuBufferManager;
class AuSoundEngine;
class AuSoundSource;

class AuSimpleAudioEngine : public AuAudioInterruptProtocol
{
public:
    // Creates the engine (and with it the audio manager and OpenAL) on first
    // use.
    static AuSimpleAudioEngine* sharedEngine();
    // Ends the manager and the engine; the next sharedEngine starts afresh.
    static void end();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic() const;
    bool isBackgroundMusicPlaying() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);

    // Loads the file on first use and plays it on the mixer's default group;
    // the source name, or kAuSoundNotPlayed / kAuSourceUnavailable.
    uint32_t playEffect(const std::string& filePath, bool loop, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(uint32_t soundId);
    void pauseEffect(uint32_t soundId);
    void resumeEffect(uint32_t soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    // A source of its own for the file (autoreleased); null when the file
    // does not load or no source is free.
    AuSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    AuAudioManager* audioManager() const { return _manager; }
    AuSoundEngine* soundEngine() const { return _soundEngine; }
    AuBufferManager* bufferManager() const { return _bufferManager.get(); }

private:
    AuSimpleAudioEngine();
    ~AuSimpleAudioEngine() override;

    AuAudioManager* _manager = nullptr;
    AuSoundEngine* _soundEngine = nullptr;
    std::unique_ptr<AuBufferManager> _bufferManager;
    bool _mute = false;
    bool _enabled = true;
};

} // namespace ember::audio

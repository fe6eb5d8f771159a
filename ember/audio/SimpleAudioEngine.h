// The game's one sound interface: background music (one long track, streamed)
// and short effects (decoded once into memory and mixed). File names are
// relative to the game's resources. Main thread only.
#pragma once

#include <cstdint>

namespace ember::audio {

class SimpleAudioEngine
{
public:
    // Created on first use and kept for the run; null only when it cannot be
    // allocated (the next call tries again).
    static SimpleAudioEngine* getInstance();
    // Shuts the sound engine down (music, effects, the device). The game
    // never does; tools and tests that must close the device do. The next
    // call starts it again.
    static void end();

    virtual ~SimpleAudioEngine();

    virtual void preloadBackgroundMusic(const char* filePath);
    // A track already loaded restarts from its beginning.
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The argument is ignored: stopping always keeps the track loaded.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0..1; not a number counts as 1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);

    // The id of the playing effect (its OpenAL source), or kAuSoundNotPlayed
    // or kAuSourceUnavailable.
    virtual uint32_t playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                float gain = 1.0f);
    virtual void pauseEffect(uint32_t soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(uint32_t soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(uint32_t soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

protected:
    SimpleAudioEngine() = default;
};

} // namespace ember::audio

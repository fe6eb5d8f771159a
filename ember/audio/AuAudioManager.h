// The process-wide owner of everything that sounds: the effect mixer, two
// long-audio channels (the first is the background music), the audio
// session's category, and the reactions to interruptions. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ember/audio/AuAudioInterrupt.h"
#include "ember/audio/AuLongAudioSource.h"
#include "ember/audio/linux/AuAudioSession.h"

namespace ember::audio {

class AuSoundEngine;

class AuAudioManager : public AuAudioInterruptProtocol,
                       public AuLongAudioSourceDelegate,
                       public AuAudioSession::Delegate
{
public:
    // Modes: what the game asks of the audio session.
    static constexpr int kAuModeEffectsOnly = 0;
    static constexpr int kAuModeEffectsAndMusic = 1;
    static constexpr int kAuModeMusicUnlessOtherAudio = 2; // also any value outside 0..4
    static constexpr int kAuModeMediaPlayback = 3;
    static constexpr int kAuModePlayAndRecord = 4;

    // What to do when the application resigns active.
    static constexpr int kAuResignIgnore = 0;
    static constexpr int kAuResignPauseResume = 1;
    static constexpr int kAuResignStop = 2;

    // States of the shared manager.
    static constexpr int kAuManagerUninitialised = 0;
    static constexpr int kAuManagerInitialising = 1;
    static constexpr int kAuManagerInitialised = 2;

    static constexpr int kChannelCount = 2;
    static constexpr int kActivationRetries = 10;
    static constexpr double kActivationRetryDelay = 0.5;

    // Creates the manager on first use (in the configured mode, else mode
    // 2) and posts kAuN_AudioManagerInitialised.
    static AuAudioManager* sharedManager();
    // The manager if one exists; never creates one.
    static AuAudioManager* existingManager();
    static int sharedManagerState();
    // The mode of the manager yet to be created.
    static void configure(int mode);
    // Creates the manager on a background thread; nothing when one exists or
    // is being made.
    static void initAsynchronously(int mode);
    // Destroys the manager (the next sharedManager makes a new one).
    static void end();

    // --- mode and session -------------------------------------------------------
    // Picks the session category and whether music may play.
    void setMode(int mode);
    int mode() const { return _mode; }
    AuSessionCategory audioSessionCategory() const { return _audioSessionCategory; }
    bool audioSessionSetCategory(AuSessionCategory category);
    bool audioSessionSetActive(bool active);
    bool audioSessionActive() const { return _audioSessionActive; }
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }

    // --- channels ------------------------------------------------------------
    AuSoundEngine* soundEngine() const { return _soundEngine; }
    AuLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    // Null for an index outside 0..1.
    AuLongAudioSource* audioSourceForChannel(int index) const;
    AuLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    // --- background music ------------------------------------------------------
    void preloadBackgroundMusic(const std::string& filePath);
    // Loads (restarting a track already loaded) and plays unless muted or
    // music is not allowed.
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Only a paused track, and only while music is allowed and not muted.
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // Called when the background music plays to its end; empty for none.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);

    // --- mute and enable (the mixer and both channels) ---------------------------
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    // --- the application going away and coming back --------------------------------
    // Linux sends no such notifications: the game shell calls these itself
    // when it has asked for automatic handling.
    void setResignBehavior(int behavior, bool autoHandle);
    int resignBehavior() const { return _resignBehavior; }
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // --- interruptions (the session's delegate) ----------------------------------------
    void beginInterruption() override;
    void endInterruption() override;
    void audioSessionInterrupted();
    void audioSessionResumed();
    bool interrupted() const { return _interrupted; }
    // How the retries of a refused activation wait; tests drive their clock.
    void setSleepFunction(std::function<void(double seconds)> sleep);

    void cdAudioSourceDidFinishPlaying(AuLongAudioSource* source) override;

private:
    explicit AuAudioManager(int mode);
    ~AuAudioManager() override;

    void badAlContextHandler();

    AuSoundEngine* _soundEngine = nullptr;
    AuLongAudioSource* _backgroundMusic = nullptr;
    std::vector<AuLongAudioSource*> _audioSourceChannels;
    AuSessionCategory _audioSessionCategory = AuSessionCategory::SoloAmbient;
    int _mode = kAuModeMusicUnlessOtherAudio;
    std::function<void()> _backgroundMusicCompletionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _enabled = true;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kAuResignIgnore;
    int _badContextObserver = 0;
    std::function<void(double)> _sleep;
};

} // namespace ember::audio

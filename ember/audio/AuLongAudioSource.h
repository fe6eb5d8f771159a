// One long-audio channel: plays one compressed file at a time, streamed by
// the file player. The first channel of the audio manager is the background
// music.
#pragma once

#include <memory>
#include <string>

#include "ember/audio/AuAudioInterrupt.h"
#include "ember/audio/linux/AuStreamPlayer.h"

namespace ember {
class Scheduler;
}

namespace ember::audio {

class AuLongAudioSource;
class AuSoundEngine;

// Both optional.
class AuLongAudioSourceDelegate
{
public:
    virtual ~AuLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(AuLongAudioSource* source) { (void)source; }
    virtual void cdAudioSourceFileDidChange(AuLongAudioSource* source) { (void)source; }
};

class AuLongAudioSource : public AuAudioInterruptProtocol, private AuStreamPlayer::Delegate
{
public:
    static constexpr int kAuLongAudioEmpty = 0;
    static constexpr int kAuLongAudioLoaded = 1;

    // Plays through the mixer's sound device (retained), silently when it has
    // none (autoreleased).
    static AuLongAudioSource* create(AuSoundEngine* output);
    ~AuLongAudioSource() override;

    // Loads the file; loading the file already loaded restarts it from its
    // beginning. A file that cannot be played leaves the channel loaded with
    // no player, so that everything else does nothing.
    void load(const std::string& filePath);

    // Only while enabled.
    void play();
    void stop();
    void pause();
    // Continues from where it was paused; nothing after stop.
    void resume();
    // Restarts from the beginning.
    void rewind();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // A disabled channel is paused at its beginning and stays silent.
    void setEnabled(bool enabled) override;
    // Repeats after the first play; -1 repeats for ever.
    long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long loops);

    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    int state() const { return _state; }
    const std::string& audioSourceFilePath() const { return _audioSourceFilePath; }
    // Null while nothing playable is loaded.
    AuStreamPlayer* audioSourcePlayer() const { return _audioSourcePlayer.get(); }

    // Not retained.
    void setDelegate(AuLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    AuLongAudioSourceDelegate* delegate() const { return _delegate; }

private:
    explicit AuLongAudioSource(AuSoundEngine* output);

    void audioPlayerDidFinishPlaying(AuStreamPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(AuStreamPlayer* player) override;
    void audioPlayerEndInterruption(AuStreamPlayer* player) override;
    AuStreamPlayer::MainThreadPoster mainThreadPoster();

    AuSoundEngine* _output;
    Scheduler* _scheduler = nullptr;
    std::unique_ptr<AuStreamPlayer> _audioSourcePlayer;
    std::string _audioSourceFilePath;
    long _numberOfLoops = 0;
    float _volume = 1.0f;
    AuLongAudioSourceDelegate* _delegate = nullptr;
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    int _state = kAuLongAudioEmpty;
};

} // namespace ember::audio

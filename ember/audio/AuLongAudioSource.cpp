/*
 * Wraps a replaceable file player in a channel whose settings outlive it. Loading another file
 * swaps the player and copies volume, mute and loop count into the new one; the transport calls
 * keep the paused and stopped flags and pass the command on when a player exists. Player events
 * come back through the private delegate interface, with the end of playback reported onward under
 * the channel's own name.
 */
#include "ember/audio/AuLongAudioSource.h"

#include <new>

#include "ember/audio/AuAudioManager.h"
#include "ember/audio/AuSoundEngine.h"
#include "ember/audio/AuUtilities.h"
#include "ember/2d/Director.h"
#include "ember/base/Scheduler.h"

namespace ember::audio {

AuLongAudioSource* AuLongAudioSource::create(AuSoundEngine* output)
{
    auto* source = new (std::nothrow) AuLongAudioSource(output);
    if (source) source->autorelease();
    return source;
}

AuLongAudioSource::AuLongAudioSource(AuSoundEngine* output)
    : _output(output)
{
    if (_output) _output->retain();
}

AuLongAudioSource::~AuLongAudioSource()
{
    // The player's worker may still post to the scheduler until it is gone.
    _audioSourcePlayer.reset();
    safeRelease(_scheduler);
    safeRelease(_output);
}

AuStreamPlayer::MainThreadPoster AuLongAudioSource::mainThreadPoster()
{
    // Taken on the main thread, at the first load, and kept: the player's
    // worker must never be the one to create the director.
    if (!_scheduler) {
        Director* director = Director::getInstance();
        if (director && director->getScheduler()) safeAssign(_scheduler, director->getScheduler());
    }
    // The function captures the scheduler pointer rather than the channel. The reference held in
    // _scheduler keeps it valid, since the destructor drops the player first. Without a scheduler
    // the player gets an empty function.
    Scheduler* scheduler = _scheduler;
    if (!scheduler) return {};
    return [scheduler](std::function<void()> function) { scheduler->performFunctionInMainThread(std::move(function)); };
}

void AuLongAudioSource::load(const std::string& filePath)
{
    // Loading the same path again seeks to 0 and starts playing through rewind(), whereas a new
    // file is only prepared and waits for play().
    if (_state == kAuLongAudioLoaded && filePath == _audioSourceFilePath) {
        pause();
        rewind();
    } else {
        _audioSourcePlayer.reset();
        _audioSourceFilePath = filePath;
        const std::string fullPath = AuUtilities::fullPathFromRelativePath(filePath);
        _audioSourcePlayer = AuStreamPlayer::create(fullPath, _output ? _output->outputDevice() : nullptr,
                                                    mainThreadPoster());
        if (_audioSourcePlayer) {
            _audioSourcePlayer->prepareToPlay();
            _audioSourcePlayer->setDelegate(this);
            // The delegate hears of the new file before the volume and loop count below reach the
            // player.
            if (_delegate) _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    if (_audioSourcePlayer) {
        // A new player knows nothing of the channel's settings, so they are applied after each
        // load.
        _audioSourcePlayer->setVolume(_mute ? 0.0f : _volume);
        _audioSourcePlayer->setNumberOfLoops(_numberOfLoops);
    }
    _state = kAuLongAudioLoaded;
}

void AuLongAudioSource::play()
{
    if (!_enabled) return;
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

void AuLongAudioSource::stop()
{
    _paused = false;
    _stopped = true;
    if (_audioSourcePlayer) _audioSourcePlayer->stop();
}

void AuLongAudioSource::pause()
{
    _paused = true;
    if (_audioSourcePlayer) _audioSourcePlayer->pause();
}

void AuLongAudioSource::resume()
{
    // The stopped flag holds until play() or rewind() clears it.
    if (_stopped) return;
    _paused = false;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

void AuLongAudioSource::rewind()
{
    _paused = false;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setCurrentTime(0.0);
        _audioSourcePlayer->play();
    }
    _stopped = false;
}

bool AuLongAudioSource::isPlaying() const
{
    return _state != kAuLongAudioEmpty && _audioSourcePlayer && _audioSourcePlayer->isPlaying();
}

void AuLongAudioSource::setVolume(float volume)
{
    _volume = volume;
    // While muted, the value is only stored: setting 0.5 leaves the player at 0, and
    // setMute(false) then hands it 0.5.
    if (_state == kAuLongAudioLoaded && !_mute && _audioSourcePlayer) _audioSourcePlayer->setVolume(volume);
}

void AuLongAudioSource::setMute(bool mute)
{
    if (mute == _mute) return;
    if (_audioSourcePlayer) _audioSourcePlayer->setVolume(mute ? 0.0f : _volume);
    _mute = mute;
}

void AuLongAudioSource::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Enabling again only lifts the block in play(); it starts nothing by itself.
    if (!enabled) {
        pause();
        if (_audioSourcePlayer) _audioSourcePlayer->setCurrentTime(0.0);
    }
}

void AuLongAudioSource::setNumberOfLoops(long loops)
{
    if (_audioSourcePlayer) _audioSourcePlayer->setNumberOfLoops(loops);
    _numberOfLoops = loops;
}

void AuLongAudioSource::audioPlayerDidFinishPlaying(AuStreamPlayer*, bool)
{
    if (_delegate) _delegate->cdAudioSourceDidFinishPlaying(this);
}

void AuLongAudioSource::audioPlayerBeginInterruption(AuStreamPlayer*) {}

void AuLongAudioSource::audioPlayerEndInterruption(AuStreamPlayer*)
{
    // Music the session no longer allows stays paused.
    AuAudioManager* manager = AuAudioManager::existingManager();
    // The session check applies to the background music channel alone; other channels continue at
    // once, as does music when no manager exists.
    if (_backgroundMusic && manager && !manager->willPlayBackgroundMusic()) return;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

} // namespace ember::audio

/*
 * Creates and tears down the shared audio manager and routes requests to the sound engine, the
 * long-audio channels and the audio session. One lock guards creation, so a first use and the
 * background initialiser cannot build two managers. setMode picks the session category and the
 * flag that gates music; starting and resuming music check that flag and the mute state. Resigning
 * and becoming active work as a pair, as do interruption and resumption: the first call sets a
 * flag that the second acts on and clears.
 */
#include "ember/audio/AuAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <mutex>
#include <new>
#include <thread>

#include "ember/audio/AuConstants.h"
#include "ember/audio/AuNotificationCenter.h"
#include "ember/audio/AuSoundEngine.h"

namespace ember::audio {

namespace {

// The class lock: creation may also run on the background initialiser.
std::recursive_mutex g_managerLock;
AuAudioManager* g_sharedManager = nullptr;
int g_managerState = AuAudioManager::kAuManagerUninitialised;
bool g_configured = false;
int g_configuredMode = AuAudioManager::kAuModeMusicUnlessOtherAudio;
std::thread g_initialiser;

void sleepFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

AuAudioManager* AuAudioManager::sharedManager()
{
    bool created = false;
    AuAudioManager* manager = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(g_managerLock);
        if (!g_sharedManager) {
            g_sharedManager = new (std::nothrow) AuAudioManager(g_configured ? g_configuredMode
                                                                             : kAuModeMusicUnlessOtherAudio);
            if (g_sharedManager) {
                g_managerState = kAuManagerInitialised;
                created = true;
            }
        }
        manager = g_sharedManager;
    }
    // Only the call that created the manager posts, on its own thread and after the lock is
    // released.
    if (created) AuNotificationCenter::defaultCenter().post(kAuN_AudioManagerInitialised);
    return manager;
}

AuAudioManager* AuAudioManager::existingManager()
{
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    return g_sharedManager;
}

int AuAudioManager::sharedManagerState()
{
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    return g_managerState;
}

// Has no effect on a manager that already exists; setMode changes that one.
void AuAudioManager::configure(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    g_configuredMode = mode;
    g_configured = true;
}

void AuAudioManager::initAsynchronously(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    if (g_managerState != kAuManagerUninitialised) return;
    // Set before the thread starts, so a second call returns at the check above while creation is
    // still under way.
    g_managerState = kAuManagerInitialising;
    // Takes g_managerLock again on the same thread, which works because the mutex is recursive.
    configure(mode);
    // Assigning to a std::thread that is still joinable terminates the program.
    if (g_initialiser.joinable()) g_initialiser.join();
    g_initialiser = std::thread([] { sharedManager(); });
}

void AuAudioManager::end()
{
    // Outside the lock: the initialiser takes it to finish.
    if (g_initialiser.joinable()) g_initialiser.join();
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    // Drops the reference held since creation; the destructor runs now only if nobody else has
    // retained the manager.
    if (g_sharedManager) g_sharedManager->release();
    g_sharedManager = nullptr;
    g_managerState = kAuManagerUninitialised;
}

AuAudioManager::AuAudioManager(int mode)
    : _sleep(sleepFor)
{
    AuAudioSession::sharedInstance().setDelegate(this);
    // The category is chosen before anything sounds.
    setMode(mode);
    _soundEngine = AuSoundEngine::create();
    if (_soundEngine) _soundEngine->retain();
    for (int i = 0; i < kChannelCount; ++i) {
        AuLongAudioSource* channel = AuLongAudioSource::create(_soundEngine);
        if (!channel) continue;
        channel->retain();
        channel->setBackgroundMusic(i == 0);
        _audioSourceChannels.push_back(channel);
    }
    _backgroundMusic = audioSourceForChannel(0);
    if (_backgroundMusic) _backgroundMusic->setDelegate(this);
    // The handler captures this, so the destructor has to remove the observer by the number kept
    // here.
    _badContextObserver =
        AuNotificationCenter::defaultCenter().addObserver(kAuN_BadAlContext, [this] { badAlContextHandler(); });
}

AuAudioManager::~AuAudioManager()
{
    stopBackgroundMusic();
    AuNotificationCenter::defaultCenter().removeObserver(_badContextObserver);
    // A delegate that someone else has installed since is left in place.
    if (AuAudioSession::sharedInstance().delegate() == this) AuAudioSession::sharedInstance().setDelegate(nullptr);
    // The channels' contexts live on the mixer's device: they go first.
    for (AuLongAudioSource* channel : _audioSourceChannels) {
        channel->setDelegate(nullptr);
        channel->release();
    }
    _audioSourceChannels.clear();
    _backgroundMusic = nullptr;
    safeRelease(_soundEngine);
}

// --- mode and session ------------------------------------------------------------

void AuAudioManager::setMode(int mode)
{
    // Stored as given, even outside 0..4, so that applicationDidBecomeActive can make the same
    // choice again. With mode 2 and other audio playing, the result is Ambient and no music; with
    // silence, SoloAmbient and music. The music flag gates later play and resume calls and does
    // not stop a track that is already playing.
    _mode = mode;
    AuSessionCategory category = AuSessionCategory::SoloAmbient;
    switch (mode) {
    case kAuModeEffectsOnly:
        category = AuSessionCategory::Ambient;
        _willPlayBackgroundMusic = false;
        break;
    case kAuModeEffectsAndMusic:
        category = AuSessionCategory::SoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case kAuModeMediaPlayback:
        category = AuSessionCategory::Playback;
        _willPlayBackgroundMusic = true;
        break;
    case kAuModePlayAndRecord:
        category = AuSessionCategory::PlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    default:
        // Music unless the player already listens to something else.
        _willPlayBackgroundMusic = !isOtherAudioPlaying();
        category = _willPlayBackgroundMusic ? AuSessionCategory::SoloAmbient : AuSessionCategory::Ambient;
        break;
    }
    // Records the category the mode asks for, even if the session refuses it. Direct calls to
    // audioSessionSetCategory leave this field alone.
    _audioSessionCategory = category;
    audioSessionSetCategory(category);
}

bool AuAudioManager::audioSessionSetCategory(AuSessionCategory category)
{
    return AuAudioSession::sharedInstance().setCategory(category);
}

bool AuAudioManager::audioSessionSetActive(bool active)
{
    // A refused change leaves _audioSessionActive at the last accepted value.
    if (!AuAudioSession::sharedInstance().setActive(active)) return false;
    _audioSessionActive = active;
    return true;
}

bool AuAudioManager::isOtherAudioPlaying() const
{
    return AuAudioSession::sharedInstance().isOtherAudioPlaying();
}

bool AuAudioManager::isDeviceMuted() const
{
    // The device counts as muted when the session reports an empty output route.
    return AuAudioSession::sharedInstance().currentRoute().empty();
}

// --- channels --------------------------------------------------------------------

AuLongAudioSource* AuAudioManager::audioSourceForChannel(int index) const
{
    if (index < 0 || index >= static_cast<int>(_audioSourceChannels.size())) return nullptr;
    return _audioSourceChannels[index];
}

AuLongAudioSource* AuAudioManager::audioSourceLoad(const std::string& filePath, int channel)
{
    AuLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

void AuAudioManager::preloadBackgroundMusic(const std::string& filePath)
{
    if (_backgroundMusic) _backgroundMusic->load(filePath);
}

void AuAudioManager::playBackgroundMusic(const std::string& filePath, bool loop)
{
    if (!_backgroundMusic) return;
    _backgroundMusic->load(filePath);
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    // The track is loaded even when it may not start. setMute does not start it later, so it then
    // takes another play call.
    if (_willPlayBackgroundMusic && !_mute) _backgroundMusic->play();
}

void AuAudioManager::stopBackgroundMusic()
{
    if (_backgroundMusic) _backgroundMusic->stop();
}

void AuAudioManager::pauseBackgroundMusic()
{
    if (_backgroundMusic) _backgroundMusic->pause();
}

void AuAudioManager::resumeBackgroundMusic()
{
    if (!_willPlayBackgroundMusic || _mute || !_backgroundMusic || !_backgroundMusic->paused()) return;
    _backgroundMusic->resume();
}

void AuAudioManager::rewindBackgroundMusic()
{
    if (_backgroundMusic) _backgroundMusic->rewind();
}

bool AuAudioManager::isBackgroundMusicPlaying() const
{
    return _backgroundMusic && _backgroundMusic->isPlaying();
}

void AuAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener)
{
    _backgroundMusicCompletionListener = std::move(listener);
}

void AuAudioManager::cdAudioSourceDidFinishPlaying(AuLongAudioSource*)
{
    // The source is not checked: the constructor makes the manager the delegate of the background
    // music channel only.
    if (_backgroundMusicCompletionListener) _backgroundMusicCompletionListener();
}

// --- mute and enable -------------------------------------------------------------

void AuAudioManager::setMute(bool mute)
{
    if (mute == _mute) return;
    _mute = mute;
    if (_soundEngine) _soundEngine->setMute(mute);
    for (AuLongAudioSource* channel : _audioSourceChannels) channel->setMute(mute);
}

void AuAudioManager::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (_soundEngine) _soundEngine->setEnabled(enabled);
    for (AuLongAudioSource* channel : _audioSourceChannels) channel->setEnabled(enabled);
}

// --- resign and become active --------------------------------------------------------

void AuAudioManager::setResignBehavior(int behavior, bool autoHandle)
{
    if (!_isObservingAppEvents && autoHandle) _isObservingAppEvents = true;
    _resignBehavior = behavior;
}

void AuAudioManager::applicationWillResignActive()
{
    _resigned = true;
    // Not recorded in _audioSessionCategory; setMode puts the proper category back when the
    // application becomes active.
    audioSessionSetCategory(AuSessionCategory::Ambient);
    if (_resignBehavior == kAuResignStop) {
        for (AuLongAudioSource* channel : _audioSourceChannels) channel->stop();
    } else if (_resignBehavior == kAuResignPauseResume) {
        for (AuLongAudioSource* channel : _audioSourceChannels) {
            // Already paused by an earlier resign. Without this check a second resign would find
            // the channel not playing, clear its mark and stop it, and it would not resume.
            if (channel->systemPaused()) continue;
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                channel->pause();
            } else {
                // A channel that is not playing now is left unmarked, so becoming active does not
                // start it.
                channel->setSystemPaused(false);
                channel->stop();
            }
        }
    }
}

void AuAudioManager::applicationDidBecomeActive()
{
    if (_resigned) {
        _resigned = false;
        // Chosen anew: mode 2 looks at other audio again.
        setMode(_mode);
    }
    // Uses the flag setMode has just refreshed. If other audio now rules music out in mode 2, the
    // channels stay paused and marked, and a later call can still resume them.
    if (_resignBehavior != kAuResignPauseResume || !_willPlayBackgroundMusic) return;
    for (AuLongAudioSource* channel : _audioSourceChannels) {
        if (!channel->systemPaused()) continue;
        channel->resume();
        channel->setSystemPaused(false);
    }
}

void AuAudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

// --- interruptions -----------------------------------------------------------------

void AuAudioManager::beginInterruption()
{
    audioSessionInterrupted();
}

void AuAudioManager::endInterruption()
{
    audioSessionResumed();
}

void AuAudioManager::setSleepFunction(std::function<void(double seconds)> sleep)
{
    // Calling an empty std::function throws, so an empty argument restores the real sleep.
    _sleep = sleep ? std::move(sleep) : sleepFor;
}

void AuAudioManager::audioSessionInterrupted()
{
    // Repeated begin calls do nothing until audioSessionResumed clears the flag.
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void AuAudioManager::audioSessionResumed()
{
    if (!_interrupted) return;
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // One try plus up to ten retries, each after 0.5 s, so a session that keeps refusing blocks
    // the caller for about 5 s with the default sleep. The context below is restored even if every
    // try fails.
    for (int retry = 0; !active && retry < kActivationRetries; ++retry) {
        _sleep(kActivationRetryDelay);
        active = audioSessionSetActive(true);
    }
    // Restores the mixer's context only when none is current, so a context made current in the
    // meantime is not displaced.
    if (!alcGetCurrentContext() && _soundEngine && _soundEngine->openALContext()) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alGetError();
    }
}

void AuAudioManager::badAlContextHandler()
{
    // A bad-context notice during an interruption is taken as its end when no context is current.
    // Outside an interruption the notice is ignored.
    if (_interrupted && !alcGetCurrentContext()) audioSessionResumed();
}

} // namespace ember::audio

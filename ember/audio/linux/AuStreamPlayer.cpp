/*
 * Streams one music file through an OpenAL source of its own, fed by a worker thread. The main
 * thread's methods only record wishes under _mutex and wake the worker; the worker copies them,
 * then seeks, decodes and queues buffers with the lock released. The file, the context, the queue
 * and the loop counter are the worker's while it runs. After each pass it publishes the position
 * and the buffered length, and at the end of the track it rewinds and posts the news to the main
 * thread.
 */
#include "ember/audio/linux/AuStreamPlayer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "ember/audio/AuWaveReader.h"
#include "ember/audio/linux/AuAudioSession.h"
#include "ember/audio/linux/AuOutputDevice.h"
#include "ember/base/Log.h"
#include "ember/platform/RegularFile.h"

namespace ember::audio {

namespace {

// Four buffers of 8192 frames keep about 0.7 s queued at 44.1 kHz: far more
// than the worker's wake-up interval.
constexpr int kBufferCount = 4;
// At 44.1 kHz one buffer lasts about 186 ms, so some nine wake-ups of 20 ms fit into it.
constexpr sf_count_t kBufferFrames = 8192;
constexpr auto kWakeInterval = std::chrono::milliseconds(20);

} // namespace

// Only opens and checks the file; decoding starts with prepareToPlay(). A null output is accepted:
// the player then works without a worker and stays silent.
std::unique_ptr<AuStreamPlayer> AuStreamPlayer::create(const std::string& path, std::shared_ptr<AuOutputDevice> output,
                                                       MainThreadPoster postToMainThread)
{
    // An empty path is a file the caller already found missing (and said so).
    if (path.empty()) return nullptr;
    // Opened as content is: a FIFO or a device named as music must fail at
    // once, not hold the main thread in open(2) waiting for a writer.
    RegularFile opened = RegularFile::open(path);
    if (!opened.isOpen()) {
        log("audio: cannot play \"%s\": the file cannot be opened", path.c_str());
        return nullptr;
    }
    SF_INFO info{};
    // The decoder closes the descriptor with the file.
    SNDFILE* file = sf_open_fd(opened.release(), SFM_READ, &info, SF_TRUE);
    if (!file) {
        log("audio: cannot play \"%s\": %s", path.c_str(), sf_strerror(nullptr));
        return nullptr;
    }
    // openALFormat() knows one and two channels only, and the sample rate is a divisor in every
    // conversion to seconds.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        log("audio: cannot play \"%s\": %d channels at %d Hz (one or two channels are supported)", path.c_str(),
            info.channels, info.samplerate);
        sf_close(file);
        return nullptr;
    }
    return std::unique_ptr<AuStreamPlayer>(
        new AuStreamPlayer(file, info, std::move(output), std::move(postToMainThread)));
}

AuStreamPlayer::AuStreamPlayer(SNDFILE* file, const SF_INFO& info, std::shared_ptr<AuOutputDevice> output,
                               MainThreadPoster postToMainThread)
    : _postToMainThread(std::move(postToMainThread))
    , _file(file)
    , _info(info)
    , _output(std::move(output))
{
    // The callback captures this, so the destructor has to remove the listener.
    _interruptionListener =
        AuAudioSession::sharedInstance().addInterruptionListener([this](bool began) { onInterruption(began); });
}

AuStreamPlayer::~AuStreamPlayer()
{
    // Expires the weak pointers in finish callbacks already posted, so they return without
    // touching the player.
    _alive.reset();
    AuAudioSession::sharedInstance().removeInterruptionListener(_interruptionListener);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the lock, so the worker cannot miss it between testing _quit and starting to
        // wait.
        _quit = true;
    }
    _wake.notify_one();
    // The worker reads from _file, so it must have ended before the file is closed.
    if (_worker.joinable()) _worker.join();
    sf_close(_file);
}

// --- the main thread's side ------------------------------------------------------

void AuStreamPlayer::prepareToPlay()
{
    // Does nothing when a worker exists. One that ended for want of a context stays joinable, so
    // it is not started again.
    if (_output && !_worker.joinable()) _worker = std::thread(&AuStreamPlayer::run, this);
}

void AuStreamPlayer::play()
{
    prepareToPlay();
    request(Command::Play);
}

void AuStreamPlayer::pause()
{
    request(Command::Pause);
}

void AuStreamPlayer::request(Command command)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Changed at once, so isPlaying() tells what was last asked for, even before the worker
        // has acted on it.
        _playing = command == Command::Play;
        _command = command;
        // Tells the worker that a request arrived while it was busy; see the end of the track in
        // run().
        ++_commandSerial;
    }
    _wake.notify_one();
}

void AuStreamPlayer::stop()
{
    // With the flag cleared, the end of an interruption will not be reported for a track stopped
    // meanwhile. The position is kept.
    _interruptedWhilePlaying = false;
    pause();
}

bool AuStreamPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _playing;
}

double AuStreamPlayer::duration() const
{
    return static_cast<double>(_info.frames) / _info.samplerate;
}

double AuStreamPlayer::currentTime() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<double>(_position) / _info.samplerate;
}

void AuStreamPlayer::setCurrentTime(double seconds)
{
    // Times outside the track land on its start or end: in a 10 s track, -3 becomes frame 0 and 15
    // becomes the frame at 10 s.
    const double frame = std::clamp(seconds * _info.samplerate, 0.0, static_cast<double>(std::max<sf_count_t>(_info.frames, 0)));
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _seekPending = true;
        _seekFrame = static_cast<sf_count_t>(frame);
        // Published now, so currentTime() gives the new place before the worker has moved there.
        _position = _seekFrame;
        ++_commandSerial;
    }
    _wake.notify_one();
}

void AuStreamPlayer::setVolume(float volume)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _volume = std::max(volume, 0.0f);
        // The worker sets the gain, because the source belongs to a context that is current on its
        // thread only.
        _volumeChanged = true;
    }
    _wake.notify_one();
}

void AuStreamPlayer::setNumberOfLoops(long loops)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // 0 plays the track once, 2 plays it three times, and a negative count repeats without
        // end.
        _numberOfLoops = loops;
        _loopsChanged = true;
    }
    _wake.notify_one();
}

double AuStreamPlayer::bufferedSeconds() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<double>(_bufferedFrames) / _info.samplerate;
}

bool AuStreamPlayer::waitUntilApplied(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_worker.joinable()) return false;
    // A pass already running may have copied the settings before the latest change, so a later one
    // must complete. With 5 passes started, the wait is for the 6th, whether or not the 5th is
    // done.
    const uint64_t needed = _passesStarted + 1;
    return _passDone.wait_for(lock, timeout, [&] { return _passesCompleted >= needed || _quit; }) && !_quit;
}

void AuStreamPlayer::onInterruption(bool began)
{
    if (began) {
        if (isPlaying()) {
            // pause() is used because stop() would clear this flag. It marks the tracks whose end
            // of interruption is reported to the delegate; the player does not resume by itself.
            _interruptedWhilePlaying = true;
            pause();
        }
        if (_delegate) _delegate->audioPlayerBeginInterruption(this);
        return;
    }
    if (!_interruptedWhilePlaying) return;
    _interruptedWhilePlaying = false;
    if (_delegate) _delegate->audioPlayerEndInterruption(this);
}

void AuStreamPlayer::postFinished()
{
    if (!_postToMainThread) return;
    // The player may be gone by the time the main thread gets to it.
    _postToMainThread([this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired() || !_delegate) return;
        _delegate->audioPlayerDidFinishPlaying(this, true);
    });
}

// --- the worker ------------------------------------------------------------------

void AuStreamPlayer::run()
{
    // Done on this thread, since the context is made current for the calling thread alone.
    openOutput();
    if (!_context) return;

    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        // Counted under the same lock as the copies below, which is what lets waitUntilApplied()
        // rely on the number.
        ++_passesStarted;
        const Command command = _command;
        const uint64_t serial = _commandSerial;
        // Taking a request also clears it, so one made during this pass is kept for the next.
        const bool seek = std::exchange(_seekPending, false);
        const sf_count_t seekFrame = _seekFrame;
        const bool volumeChanged = std::exchange(_volumeChanged, false);
        const float volume = _volume;
        const bool loopsChanged = std::exchange(_loopsChanged, false);
        const long loops = _numberOfLoops;
        lock.unlock();

        // Comes before the refill, so the new buffers are decoded from the new place.
        if (seek) seekTo(seekFrame);
        if (volumeChanged) alSourcef(_source, AL_GAIN, volume);
        // Reloaded only on a change: decode() counts _loopsLeft down, and resetting it every pass
        // would make the track loop forever.
        if (loopsChanged) _loopsLeft = loops;

        bool finished = false;
        ALint state = AL_INITIAL;
        if (command == Command::Play) {
            // Also takes back played buffers, so an empty _queued below means that nothing is left
            // to hear.
            refill();
            alGetSourcei(_source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                // Not started yet, or starved: play what is queued.
                if (!_queued.empty()) alSourcePlay(_source);
                else if (_endOfFile) finished = true;
            }
        } else {
            alGetSourcei(_source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcePause(_source);
        }
        alGetError();
        const sf_count_t position = playedFrame();
        const sf_count_t buffered = bufferedFrames();

        lock.lock();
        // A seek requested during the unlocked part has already published its target, which the
        // older position must not overwrite.
        if (!_seekPending) _position = position;
        _bufferedFrames = buffered;
        // A request that came in meanwhile outranks the end of the track.
        if (finished && serial == _commandSerial) {
            _playing = false;
            _command = Command::Pause;
            // Rewinds and reloads the loop count in the next pass, so a later play() starts the
            // whole track afresh.
            _seekPending = true;
            _seekFrame = 0;
            _position = 0;
            _loopsChanged = true;
            ++_passesCompleted;
            _passDone.notify_all();
            // Released for the callback: _mutex is not recursive, and a poster that ran it at once
            // could come back into methods that lock it.
            lock.unlock();
            postFinished();
            lock.lock();
            // Goes straight to the next pass, which carries out the rewind without waiting.
            continue;
        }
        ++_passesCompleted;
        _passDone.notify_all();
        // Wakes on a request or after the interval. An extra wake-up is harmless, as a pass works
        // from the current state.
        _wake.wait_for(lock, kWakeInterval);
    }
    lock.unlock();
    closeOutput();
}

void AuStreamPlayer::openOutput()
{
    _context = _output->createContext();
    if (!_context) {
        log("audio: no OpenAL context for the music; it stays silent");
        return;
    }
    // Affects this thread only, so the process-wide current context stays as it is.
    alcSetThreadContext(_context);
    alGenSources(1, &_source);
    // Heard as it is: no position, no distance.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    _buffers.resize(kBufferCount);
    alGenBuffers(kBufferCount, _buffers.data());
    // All buffers start out free, and refill() hands them to the source.
    _freeBuffers = _buffers;
    alGetError();
}

void AuStreamPlayer::closeOutput()
{
    alSourceStop(_source);
    // Detaching the queue frees every buffer for deletion.
    alSourcei(_source, AL_BUFFER, 0);
    alDeleteSources(1, &_source);
    alDeleteBuffers(static_cast<ALsizei>(_buffers.size()), _buffers.data());
    _buffers.clear();
    _freeBuffers.clear();
    alGetError();
    // The thread lets go of the context before destroying it, and this comes after the deletions,
    // which still need it.
    alcSetThreadContext(nullptr);
    alcDestroyContext(_context);
    _context = nullptr;
}

void AuStreamPlayer::seekTo(sf_count_t frame)
{
    // A stopped source counts every queued buffer as played.
    alSourceStop(_source);
    // Brings every buffer back to _freeBuffers, so the refill starts with the full set.
    unqueuePlayed();
    _queued.clear();
    // A failed seek counts as the end of the file, so playback finishes instead of going on from
    // the wrong place.
    _endOfFile = sf_seek(_file, frame, SEEK_SET) < 0;
    _decodeFrame = frame;
}

void AuStreamPlayer::unqueuePlayed()
{
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _freeBuffers.push_back(buffer);
        // _queued mirrors the source's queue in order, so its front is the buffer just taken off.
        if (!_queued.empty()) _queued.pop_front();
    }
}

void AuStreamPlayer::refill()
{
    unqueuePlayed();

    // Scratch space kept between passes; alBufferData copies out of it, so each buffer can reuse
    // it.
    static thread_local std::vector<short> samples;
    samples.resize(static_cast<size_t>(kBufferFrames) * static_cast<size_t>(_info.channels));
    const ALenum format = openALFormat(_info.channels, 16);
    while (!_freeBuffers.empty() && !_endOfFile) {
        // Noted before decode() moves _decodeFrame on; playedFrame() needs where the buffer began.
        const sf_count_t start = _decodeFrame;
        const sf_count_t frames = decode(samples);
        // Nothing was decoded, so the buffer stays in the free list.
        if (frames == 0) break;
        const ALuint buffer = _freeBuffers.back();
        _freeBuffers.pop_back();
        // The size is in bytes: 8192 stereo frames take 8192 * 2 * 2 = 32768.
        alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(frames * _info.channels * sizeof(short)),
                     _info.samplerate);
        alSourceQueueBuffers(_source, 1, &buffer);
        _queued.push_back({start, frames});
    }
}

// Fills one buffer, running over the loop point without a gap. A track of 10000 frames with one
// loop gives 8192 frames, then 1808 from its end joined to 6384 from its start, then the last 3616
// with _endOfFile set.
sf_count_t AuStreamPlayer::decode(std::vector<short>& samples)
{
    sf_count_t total = 0;
    while (total < kBufferFrames) {
        const sf_count_t read =
            sf_readf_short(_file, samples.data() + total * _info.channels, kBufferFrames - total);
        if (read > 0) {
            total += read;
            _decodeFrame += read;
            continue;
        }
        // The end (or an unreadable rest): loop back to the start, unless the
        // loops are used up or the start itself gives nothing.
        if (_loopsLeft == 0 || _decodeFrame == 0 || sf_seek(_file, 0, SEEK_SET) < 0) {
            _endOfFile = true;
            break;
        }
        // A negative count is left alone and so never runs out.
        if (_loopsLeft > 0) --_loopsLeft;
        _decodeFrame = 0;
    }
    return total;
}

sf_count_t AuStreamPlayer::playedFrame() const
{
    // With nothing queued, the decoder's place is the best answer.
    if (_queued.empty()) return _decodeFrame;
    ALint offset = 0;
    // The offset counts from the start of the oldest queued buffer, even when later ones are
    // already sounding.
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    sf_count_t frame = _queued.front().start + offset;
    // A buffer may cross the loop point: start 8192 plus offset 3000 in a track of 10000 frames is
    // frame 1192. The test avoids dividing by an unknown length of 0.
    if (_info.frames > 0) frame %= _info.frames;
    return frame;
}

sf_count_t AuStreamPlayer::bufferedFrames() const
{
    sf_count_t frames = 0;
    for (const QueuedBuffer& buffer : _queued) frames += buffer.frames;
    ALint offset = 0;
    if (!_queued.empty()) alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    // Four full buffers with 5000 frames played leave 32768 - 5000 = 27768.
    return frames - offset;
}

} // namespace ember::audio

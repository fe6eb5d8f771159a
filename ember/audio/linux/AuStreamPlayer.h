// Stand-in for the phone's audio file player: plays one compressed file
// (MP3, Ogg, WAV, whatever libsndfile decodes) by streaming it into a queue
// of OpenAL buffers on a context of its own. Decoding and every OpenAL call
// happen on the player's worker thread; the main thread only leaves
// requests, so a play, pause or seek never waits on the decoder.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ember::audio {

class AuOutputDevice;

class AuStreamPlayer
{
public:
    // Told on the main thread.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Played to its end, every loop done (not after stop or pause).
        virtual void audioPlayerDidFinishPlaying(AuStreamPlayer* player, bool successfully) = 0;
        virtual void audioPlayerBeginInterruption(AuStreamPlayer* player) = 0;
        // Only for a player that an interruption paused while it played.
        virtual void audioPlayerEndInterruption(AuStreamPlayer* player) = 0;
    };
    // Runs a function on the main thread later (the scheduler's queue).
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    // Opens the file (its headers only); null, after a log line, when it is
    // missing or cannot be decoded. Without an output (no sound device) the
    // player keeps its state and plays silently.
    static std::unique_ptr<AuStreamPlayer> create(const std::string& path, std::shared_ptr<AuOutputDevice> output,
                                                  MainThreadPoster postToMainThread);
    ~AuStreamPlayer();
    AuStreamPlayer(const AuStreamPlayer&) = delete;
    AuStreamPlayer& operator=(const AuStreamPlayer&) = delete;

    void setDelegate(Delegate* delegate) { _delegate = delegate; }

    // Starts the worker, which queues the start of the file.
    void prepareToPlay();
    // From the current position.
    void play();
    // Both keep the position; stop also ends any interruption's claim to
    // restart the player.
    void pause();
    void stop();
    bool isPlaying() const;

    double duration() const;
    // The position in seconds: of the sound being heard while the worker
    // runs, else of the last request.
    double currentTime() const;
    void setCurrentTime(double seconds);

    float volume() const { return _volume; }
    void setVolume(float volume);
    // Repeats after the first play; -1 repeats for ever.
    long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long loops);

    // How much decoded sound waits in the queue, in seconds.
    double bufferedSeconds() const;

    // Blocks until the worker has acted on every request made before the
    // call, or the timeout passes (false then, and without a worker). For
    // callers that must hear a change before going on, such as tests
    // reading back the mix.
    bool waitUntilApplied(std::chrono::milliseconds timeout) const;

private:
    enum class Command
    {
        Pause,
        Play
    };

    AuStreamPlayer(SNDFILE* file, const SF_INFO& info, std::shared_ptr<AuOutputDevice> output,
                   MainThreadPoster postToMainThread);

    void request(Command command);
    void onInterruption(bool began);
    void postFinished();

    // Worker side.
    void run();
    void openOutput();
    void closeOutput();
    void seekTo(sf_count_t frame);
    void unqueuePlayed();
    void refill();
    sf_count_t decode(std::vector<short>& samples);
    sf_count_t playedFrame() const;
    sf_count_t bufferedFrames() const;

    // The main thread's side, read by the worker under _mutex.
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    // Counts the worker's passes over the requests; a pass that started
    // after a request has acted on it once it completes.
    mutable std::condition_variable _passDone;
    uint64_t _passesStarted = 0;
    uint64_t _passesCompleted = 0;
    Command _command = Command::Pause;
    uint64_t _commandSerial = 0;
    bool _seekPending = false;
    sf_count_t _seekFrame = 0;
    bool _volumeChanged = true;
    bool _loopsChanged = true;
    bool _playing = false;
    bool _quit = false;
    // Published by the worker.
    sf_count_t _position = 0;
    sf_count_t _bufferedFrames = 0;

    float _volume = 1.0f;
    long _numberOfLoops = 0;
    Delegate* _delegate = nullptr;
    bool _interruptedWhilePlaying = false;
    int _interruptionListener = 0;
    MainThreadPoster _postToMainThread;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::thread _worker;

    // The worker's own.
    SNDFILE* _file;
    SF_INFO _info;
    std::shared_ptr<AuOutputDevice> _output;
    ALCcontext* _context = nullptr;
    ALuint _source = 0;
    std::vector<ALuint> _buffers;
    std::vector<ALuint> _freeBuffers;
    struct QueuedBuffer
    {
        sf_count_t start; // the file frame it begins with
        sf_count_t frames;
    };
    std::deque<QueuedBuffer> _queued;
    sf_count_t _decodeFrame = 0;
    long _loopsLeft = 0;
    bool _endOfFile = false;
};

} // namespace ember::audio

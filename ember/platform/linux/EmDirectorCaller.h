// The frame driver: turns a steady beat of nominal 60 Hz display refreshes
// into engine frames, one Director::mainLoop per tick every `interval`
// refreshes, while the application is active. Ticks are paced by deadline
// on an injectable clock, so tests can drive whole frames without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace ember {

// Where the driver reads the time and waits for the next tick.
class FrameClock
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~FrameClock() = default;
    virtual Clock::time_point now() = 0;
    virtual void sleepUntil(Clock::time_point deadline) = 0;
};

class EmDirectorCaller
{
public:
    using Clock = FrameClock::Clock;

    // Refreshes per second of the display the interval is counted in.
    static constexpr double kRefreshRate = 60.0;

    // The process-wide driver, created on first use; null only when
    // allocation fails.
    static EmDirectorCaller* sharedDirectorCaller();
    // The driver when one exists; never creates it.
    static EmDirectorCaller* existingDirectorCaller();
    // Stops and deletes the driver. Safe inside a tick: the driver then goes
    // when that tick has finished.
    static void destroy();

    EmDirectorCaller(const EmDirectorCaller&) = delete;
    EmDirectorCaller& operator=(const EmDirectorCaller&) = delete;

    // (Re)starts ticking at the current interval; the first tick is due at
    // once. Starting twice leaves one loop.
    void startMainLoop();
    void stopMainLoop();
    bool isMainLoopRunning() const { return _running; }

    // Seconds per frame: `interval` := seconds x 60, truncated, and the loop
    // (re)starts, whether or not it ran before.
    void setAnimationInterval(double seconds);
    // Refreshes per engine frame; 0 or less ticks on every refresh.
    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }
    // The time between two ticks.
    Clock::duration tickPeriod() const;

    // One tick: unless the application is inactive, makes the view's context
    // current and runs the director's main loop. A closed window ends the
    // director, and the director's purge is run even while inactive; the
    // loop stops after it.
    void doCaller();

    void appDidBecomeActive() { _appActive = true; }
    void appDidBecomeInactive() { _appActive = false; }
    bool isAppActive() const { return _appActive; }

    // Ticks on this thread until the loop stops (the director was purged,
    // stopMainLoop, or destroy).
    void run();

    // Null restores the steady clock.
    void setClock(std::shared_ptr<FrameClock> clock);

    // Ticks seen and frames drawn (ticks that ran a frame) since creation.
    uint64_t getTickCount() const { return _ticks; }
    uint64_t getFrameCount() const { return _frames; }

private:
    EmDirectorCaller();
    ~EmDirectorCaller() = default;

    void waitForNextTick();
    void tick();

    std::shared_ptr<FrameClock> _clock;
    Clock::time_point _nextTick{};
    int _interval = 1;
    bool _running = false;
    bool _appActive = true;
    // Nesting of run and doCaller: a destroy inside waits for them.
    int _busy = 0;
    bool _destroyPending = false;
    uint64_t _ticks = 0;
    uint64_t _frames = 0;
};

} // namespace ember

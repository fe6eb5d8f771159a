#include "ember/platform/linux/EmDirectorCaller.h"

#include <algorithm>
#include <new>
#include <thread>

#include "ember/platform/FrameOwner.h"
#include "ember/platform/GLView.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/platform/linux/HeadlessGLView.h"

namespace ember {

namespace {

class SteadyFrameClock final : public FrameClock
{
public:
    Clock::time_point now() override { return Clock::now(); }
    void sleepUntil(Clock::time_point deadline) override { std::this_thread::sleep_until(deadline); }
};

EmDirectorCaller* s_sharedDirectorCaller = nullptr;

// The views of this platform own a context each; others have none to bind.
void makeContextCurrent(GLView* view)
{
    if (auto* window = dynamic_cast<GLViewImpl*>(view)) window->makeCurrent();
    else if (auto* headless = dynamic_cast<HeadlessGLView*>(view)) headless->makeCurrent();
}

} // namespace

EmDirectorCaller* EmDirectorCaller::sharedDirectorCaller()
{
    if (!s_sharedDirectorCaller) s_sharedDirectorCaller = new (std::nothrow) EmDirectorCaller();
    return s_sharedDirectorCaller;
}

EmDirectorCaller* EmDirectorCaller::existingDirectorCaller()
{
    return s_sharedDirectorCaller;
}

void EmDirectorCaller::destroy()
{
    EmDirectorCaller* caller = s_sharedDirectorCaller;
    if (!caller) return;
    s_sharedDirectorCaller = nullptr;
    caller->stopMainLoop();
    // The view ends from inside a tick when the director is purged; the
    // running loop still needs the object until that tick returns.
    if (caller->_busy > 0) caller->_destroyPending = true;
    else delete caller;
}

EmDirectorCaller::EmDirectorCaller()
    : _clock(std::make_shared<SteadyFrameClock>())
{
}

void EmDirectorCaller::setClock(std::shared_ptr<FrameClock> clock)
{
    _clock = clock ? std::move(clock) : std::make_shared<SteadyFrameClock>();
}

void EmDirectorCaller::startMainLoop()
{
    stopMainLoop();
    _running = true;
    _nextTick = _clock->now();
}

void EmDirectorCaller::stopMainLoop()
{
    _running = false;
}

void EmDirectorCaller::setAnimationInterval(double seconds)
{
    stopMainLoop();
    // The float interval widened to double: 1/60 s gives just over 1.
    const double refreshes = seconds * kRefreshRate;
    _interval = refreshes > 0.0 && refreshes < 1e9 ? static_cast<int>(refreshes) : 0;
    startMainLoop();
}

EmDirectorCaller::Clock::duration EmDirectorCaller::tickPeriod() const
{
    // Faster than every refresh is not possible: 0 ticks on each one.
    const int refreshes = std::max(_interval, 1);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(refreshes / kRefreshRate));
}

void EmDirectorCaller::waitForNextTick()
{
    const Clock::time_point current = _clock->now();
    if (current < _nextTick) _clock->sleepUntil(_nextTick);
    // A late tick does not make the following ones hurry.
    else _nextTick = current;
    _nextTick += tickPeriod();
}

void EmDirectorCaller::doCaller()
{
    ++_busy;
    tick();
    --_busy;
    if (_busy == 0 && _destroyPending) delete this;
}

void EmDirectorCaller::tick()
{
    ++_ticks;
    FrameOwner* owner = FrameOwner::get();
    if (!owner)
    {
        stopMainLoop();
        return;
    }
    GLView* view = owner->getOpenGLView();
    if (view)
    {
        // The director polls only in its frames; while inactive the driver
        // polls, so that the window can come back or be closed.
        if (!_appActive) view->pollEvents();
        if (view->windowShouldClose() || !view->isOpenGLReady()) owner->end();
    }

    const bool lastPass = owner->isPurgeDirectorInNextLoop();
    if (!lastPass && !_appActive) return;
    if (!lastPass) makeContextCurrent(view);
    // The purge deletes the director (and may destroy this driver's
    // registration); nothing of it is touched after this pass.
    owner->mainLoop();
    if (lastPass) stopMainLoop();
    else ++_frames;
}

void EmDirectorCaller::run()
{
    ++_busy;
    while (_running && !_destroyPending)
    {
        waitForNextTick();
        doCaller();
    }
    --_busy;
    if (_busy == 0 && _destroyPending) delete this;
}

} // namespace ember

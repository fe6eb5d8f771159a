/*
 * Keeps one picture-list function per screen and lets the screen on show load another's pictures
 * before it leaves. load() calls the registered function and hands the files to the preloader;
 * whenReady() runs its callback at once or leaves it with a Waiter, which the scheduler polls. The
 * Waiter also holds the listeners taken off while input is off, and puts them back before the
 * callback runs.
 */
#include "game/router/ScreenArt.h"

#include <array>
#include <cstddef>
#include <memory>

#include "ember/2d/Director.h"
#include "ember/base/Ref.h"
#include "ember/base/Scheduler.h"
#include "game/router/ScreenChange.h"

namespace {

std::array<ScreenArtList, kScreenCount>& lists()
{
    static std::array<ScreenArtList, kScreenCount> registered;
    return registered;
}

} // namespace

void registerScreenArt(ScreenId screen, ScreenArtList art)
{
    lists()[static_cast<std::size_t>(screen)] = std::move(art);
}

std::vector<ArtFile> screenArt(ScreenId screen)
{
    const ScreenArtList& list = lists()[static_cast<std::size_t>(screen)];
    return list ? list() : std::vector<ArtFile>{};
}

void clearScreenArt() { lists().fill(ScreenArtList{}); }

// Asks every frame whether the pictures are in, on the scheduler, for the
// NextScreenArt that owns it.
class NextScreenArt::Waiter : public ember::Ref
{
public:
    explicit Waiter(const NextScreenArt& art) : _art(art) {}
    // The screen is going away: the listeners taken off go with it.
    ~Waiter() override { stop(); }

    void wait(std::function<void()> then, InputWhileWaiting input)
    {
        _then = std::move(then);
        // Listeners already set aside stay in their holder when a second wait also wants input
        // off; a new holder would drop them without putting them back.
        if (input == InputWhileWaiting::Off && !_aside) {
            _aside = std::make_unique<ListenersAside>();
        } else if (input == InputWhileWaiting::On && _aside) {
            _aside->putBack();
            _aside.reset();
        }
        // One schedule serves replaced callbacks too, since poll() reads _then only when the
        // pictures are in.
        if (_waiting) return;
        _waiting = true;
        ember::Director::getInstance()->getScheduler()->scheduleSelector(schedule_selector(&Waiter::poll), this, 0.0f,
                                                                         ember::kRepeatForever, 0.0f, false);
    }

    void forget()
    {
        // This must come before stop(), which destroys the holder and its references to the
        // listeners.
        if (_aside) _aside->putBack();
        stop();
    }

private:
    void poll(float)
    {
        if (!_art.ready()) return;
        if (_aside) _aside->putBack();
        // The callback moves to a local because stop() clears _then. It runs last, so it may start
        // a new wait or leave the screen: no member is touched after it.
        std::function<void()> then = std::move(_then);
        stop();
        then();
    }

    void stop()
    {
        _then = nullptr;
        _aside.reset();
        if (!_waiting) return;
        _waiting = false;
        ember::Director* director = ember::Director::getInstance();
        if (director && director->getScheduler()) director->getScheduler()->unscheduleTarget(this);
    }

    const NextScreenArt& _art;
    bool _waiting = false;
    std::unique_ptr<ListenersAside> _aside;
    std::function<void()> _then;
};

NextScreenArt::~NextScreenArt()
{
    if (_waiter) _waiter->release();
}

void NextScreenArt::load(ScreenId screen)
{
    const std::size_t index = static_cast<std::size_t>(screen);
    if (_asked.test(index)) return;
    // The list is read once per object, so later changes in the game's state do not alter what was
    // asked for.
    _asked.set(index);
    for (const ArtFile& art : screenArt(screen)) _preloader.add(art.file, art.format);
}

void NextScreenArt::whenReady(std::function<void()> then, InputWhileWaiting input)
{
    if (ready()) {
        // Nothing waits any more: an earlier `then` is replaced, unrun.
        forget();
        then();
        return;
    }
    if (!_waiter) _waiter = new Waiter(*this);
    _waiter->wait(std::move(then), input);
}

void NextScreenArt::forget()
{
    if (_waiter) _waiter->forget();
}

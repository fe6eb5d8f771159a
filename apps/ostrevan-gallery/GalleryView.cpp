/*
 * Plays the game in a headless GL window on a clock of its own, so game time passes in steps the
 * caller asks for, not with real time. open() hooks that clock and the window into the director,
 * after which clear() or show() puts a scene up. The waits, taps and drags find their targets in
 * the screen inspector's button list and pass time through advance(), which runs the scheduler
 * without drawing. drawNow() then draws the outcome with no time added. The director and the HTTP
 * client are shared by the whole process, so one gallery at a time can use them.
 */
#include "GalleryView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/base/Scheduler.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventKeyboard.h"
#include "ember/network/HttpClient.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/linux/HeadlessGLContext.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/renderer/TextureCache.h"
#include "game/app/DesignResolution.h"

namespace inspector = ember::ui::inspector;

namespace {

// Touch moves of a drag, spread over this many frames.
constexpr int kDragSteps = 8;
// How long a finger rests on a button, and stays away after.
constexpr float kTouchHold = 2 * GalleryView::kFrame;

// The context of a window size, made once and kept for the process: ending
// one unloads the GL driver, whose last blocks the leak checker then
// cannot account for.
ember::HeadlessGLContext* contextFor(int width, int height, std::string* error)
{
    static auto* contexts = new std::map<std::pair<int, int>, ember::HeadlessGLContext*>();
    // The size is entered with null first, so a failed creation is remembered: asking again for
    // that size does not try again, and gets the general message below if the caller's error text
    // is empty.
    auto [made, fresh] = contexts->try_emplace({width, height}, nullptr);
    // The 0 leaves a value already set in the environment as it is.
    if (fresh) {
        ::setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        made->second = ember::HeadlessGLContext::create(width, height, error).release();
    }
    if (!made->second && error && error->empty()) *error = "no GL ES context";
    return made->second;
}

// Rounds to whole microseconds, the unit the clock adds up in: 0.05 s becomes 50000. Cutting off
// instead could lose almost a microsecond at each tick.
std::chrono::microseconds frameLength(float seconds)
{
    return std::chrono::microseconds(static_cast<long long>(std::lround(seconds * 1e6f)));
}

} // namespace

std::unique_ptr<GalleryView> GalleryView::open(int width, int height, const std::string& resourceRoot,
                                               std::string* error)
{
    std::unique_ptr<GalleryView> gallery(new GalleryView());
    gallery->_width = width;
    gallery->_height = height;
    ember::HeadlessGLContext* context = contextFor(width, height, error);
    if (!context) return nullptr;
    gallery->_view = ember::HeadlessGLView::createWithContext(context, error);
    if (!gallery->_view) return nullptr;
    // The gallery's own reference, given back in the destructor: the pool is cleared again and
    // again while the view is in use.
    gallery->_view->retain();

    // The director's end drops the file utilities with the other caches.
    ember::FileUtils* files = ember::FileUtils::getInstance();
    files->setDefaultResourceRootPath(resourceRoot);
    files->setSearchPaths({});
    files->purgeCachedEntries();

    ember::Director* director = ember::Director::getInstance();
    // The director reads the clock through a plain pointer. It stays good when the unique_ptr is
    // handed to the caller, as the gallery itself does not move, but the director must be ended
    // before the gallery is gone.
    director->setTimeSource([view = gallery.get()] { return view->_clock; });
    director->setOpenGLView(gallery->_view);
    director->setDisplayStats(false);
    director->setAnimationInterval(GalleryView::kFrame);
    const ember::Size design = designResolutionFor(ember::Size(width, height));
    gallery->_view->setDesignResolutionSize(design.width, design.height, ember::ResolutionPolicy::SHOW_ALL);
    return gallery;
}

// The order matters: the director gets one more loop after end() while the clock and the view
// still exist, and only then is the view released. The GL context is left alone, since
// contextFor() keeps it for the next gallery of this size.
GalleryView::~GalleryView()
{
    ember::network::HttpClient::destroyInstance();
    ember::Director* director = ember::Director::getInstance();
    director->end();
    director->mainLoop();
    if (_view) _view->release();
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
}

std::string GalleryView::sizeName() const
{
    return std::to_string(_width) + "x" + std::to_string(_height);
}

void GalleryView::clear()
{
    ember::Director* director = ember::Director::getInstance();
    // A tour may end on a paused screen (the battle's pause): the next one's
    // clock must run.
    if (director->isPaused()) director->resume();
    director->getEventDispatcher()->removeAllEventListeners();
    // The HTTP client lives on the scheduler it was made with and listens
    // for the director's reset among the listeners just dropped: a fresh one
    // comes with the next request, on the scheduler of the next state.
    ember::network::HttpClient::destroyInstance();
    if (director->getRunningScene()) director->replaceScene(ember::Scene::create());
    else director->runWithScene(ember::Scene::create());
    director->setNextDeltaTimeZero(true);
    director->mainLoop();
    // Whatever the old screen left in the pool goes before the next state's
    // data is built.
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
    // These outlive the scene that set them. A wait on the inspector's screen name, such as the
    // arena tour's for the versus screen, would otherwise be met at once by the last tour's name.
    inspector::setScreenName("");
    inspector::setHint("");
}

// The change of scene happens in the drawn frame, so the result is known only after it: false for
// null, or when another scene is running by then.
bool GalleryView::show(ember::Scene* scene)
{
    if (!scene) return false;
    ember::Director* director = ember::Director::getInstance();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    director->setNextDeltaTimeZero(true);
    director->mainLoop();
    return director->getRunningScene() == scene;
}

ember::Scene* GalleryView::runningScene() const
{
    return ember::Director::getInstance()->getRunningScene();
}

// Waits in real time while the game clock stands still, so a slow server or image decoder does not
// shift the reply to a later tick. Requests still under way after kReplyLimit are left to run on,
// and the game continues without them.
void GalleryView::awaitBackgroundWork()
{
    ember::network::HttpClient* client = ember::network::HttpClient::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kReplyLimit);
    while (client->exchangesUnderway() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ember::Director::getInstance()->getTextureCache()->waitUntilDecoded();
}

// Draws each step, unlike advance(). The clock moves before the loop runs, so the director
// measures frameSeconds as the time since its last frame.
void GalleryView::frames(int count, float frameSeconds)
{
    ember::Director* director = ember::Director::getInstance();
    for (int i = 0; i < count; ++i) {
        awaitBackgroundWork();
        _clock += frameLength(frameSeconds);
        director->mainLoop();
    }
}

void GalleryView::advance(float duration)
{
    ember::Director* director = ember::Director::getInstance();
    // The ticks are stretched or shortened to fill the duration exactly. If kTick were 0.05, 0.12
    // s would give 2.4, rounded to 2 ticks of 0.06 s. Even a duration of zero runs one tick.
    const int ticks = std::max(1, static_cast<int>(std::lround(duration / kTick)));
    const float tick = duration / static_cast<float>(ticks);
    for (int i = 0; i < ticks; ++i) {
        awaitBackgroundWork();
        _clock += frameLength(tick);
        // As a drawn frame runs them: the scheduled updates, actions and
        // timers, then the frame's pool.
        if (!director->isPaused()) director->getScheduler()->update(tick);
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        // A scene changes only in a drawn frame.
        if (director->getNextScene()) drawNow();
    }
}

// advance() has already run the updates for the time that passed. Without the zero delta the loop
// would measure that time on the clock and run it a second time.
void GalleryView::drawNow()
{
    ember::Director* director = ember::Director::getInstance();
    director->setNextDeltaTimeZero(true);
    director->mainLoop();
}

void GalleryView::seconds(float duration)
{
    advance(duration);
    drawNow();
}

// Asks before each step, so a condition already met costs no game time. The steps are rounded up:
// a limit of 1 s polled every 0.3 s allows 4 steps, or 1.2 s. A state shorter than the poll can
// slip by unseen, so the poll must be shorter than what is looked for.
bool GalleryView::waitUntil(const std::function<bool()>& done, float limit, float poll)
{
    const int most = static_cast<int>(std::ceil(limit / poll));
    for (int i = 0; i < most && !done(); ++i) advance(poll);
    drawNow();
    // Asked afresh, because the last step or the drawn frame may have changed the answer. The
    // condition is therefore called again after it first held, and must not count its calls.
    return done();
}

bool GalleryView::waitFor(const std::string& name, float limit)
{
    return waitUntil([&] { return button(name).has_value(); }, limit);
}

// A button that was never listed counts as gone at once, so wait for it to appear first where that
// matters.
bool GalleryView::waitGone(const std::string& name, float limit)
{
    return waitUntil([&] { return !button(name).has_value(); }, limit);
}

bool GalleryView::waitScreen(const std::string& sceneName, float limit)
{
    return waitUntil(
        [&] {
            ember::Scene* scene = runningScene();
            return scene && scene->getName() == sceneName;
        },
        limit);
}

// Lists the screen anew at each call and returns a copy of the first button with that name, so a
// rectangle kept over an advance() may be out of date.
std::optional<inspector::TapButton> GalleryView::button(const std::string& name) const
{
    for (const inspector::TapButton& listed : inspector::listScreen().buttons)
        if (listed.name == name) return listed;
    return std::nullopt;
}

// The id is the same for begin, move and end, which makes them one finger's touch. No game time
// passes here; the callers advance between touches.
void GalleryView::touch(void (ember::GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y)
{
    intptr_t id = 1;
    (_view->*handler)(1, &id, &x, &y);
}

// True means the button was listed and its middle touched, not that it reacted: something covering
// it may have taken the touch. A button at x 100, 60 wide, is touched at x 130.
bool GalleryView::tap(const std::string& name, float limit)
{
    if (!waitFor(name, limit)) return false;
    const inspector::PixelRect rect = button(name)->rect;
    const float x = rect.x + rect.width / 2.0f, y = rect.y + rect.height / 2.0f;
    touch(&ember::GLView::handleTouchesBegin, x, y);
    advance(kTouchHold);
    touch(&ember::GLView::handleTouchesEnd, x, y);
    advance(kTouchHold);
    return true;
}

// The two waits follow each other, each with the full limit, so a failing drag can take about
// twice that.
bool GalleryView::drag(const std::string& from, const std::string& to, float limit)
{
    if (!waitFor(from, limit) || !waitFor(to, limit)) return false;
    const inspector::PixelRect start = button(from)->rect;
    const inspector::PixelRect end = button(to)->rect;
    dragBetween(start.x + start.width / 2.0f, start.y + start.height / 2.0f, end.x + end.width / 2.0f,
                end.y + end.height / 2.0f);
    return true;
}

void GalleryView::dragBetween(float x0, float y0, float x1, float y1, bool hold)
{
    touch(&ember::GLView::handleTouchesBegin, x0, y0);
    advance(kTouchHold);
    // Counts from 1 so that the last move lands on the end point: from 0 to 80 the finger passes
    // 10, 20 and so on up to 80.
    for (int step = 1; step <= kDragSteps; ++step) {
        const float along = static_cast<float>(step) / kDragSteps;
        touch(&ember::GLView::handleTouchesMove, x0 + (x1 - x0) * along, y0 + (y1 - y0) * along);
        advance(kFrame);
    }
    // A move that goes nowhere and a rest, so that a screen judging the finger's speed sees it
    // standing still when it lifts.
    if (hold) {
        touch(&ember::GLView::handleTouchesMove, x1, y1);
        advance(kTouchHold);
    }
    touch(&ember::GLView::handleTouchesEnd, x1, y1);
    advance(kTouchHold);
}

// Press and release go straight to the dispatcher at the same moment of game time; the time after
// them lets the screen respond.
void GalleryView::backKey()
{
    ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
    ember::EventKeyboard pressed(ember::EventKeyboard::KeyCode::KEY_BACK, true);
    dispatcher->dispatchEvent(&pressed);
    ember::EventKeyboard released(ember::EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&released);
    advance(kTouchHold);
}

void GalleryView::redraw()
{
    drawNow();
}

// GL hands the rows over from the bottom up, four bytes a pixel, and they are turned here: with a
// height of 3, row 0 of the result is row 2 of the read.
std::vector<std::uint8_t> GalleryView::readFrame() const
{
    std::vector<std::uint8_t> bottomUp = _view->readPixels(0, 0, _width, _height);
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(_width) * 4;
    // A read of any other size than the window's copies nothing, which leaves the result all
    // zeros, or empty if the read was empty.
    for (int y = 0; y < _height && bottomUp.size() == row * _height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (_height - 1 - y)), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * y));
    return topDown;
}

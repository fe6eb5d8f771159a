/*
 * Plays a game without a window, one frame at a time, and records what each frame costs. Input
 * goes in as touches aimed at buttons found in the inspector's screen listing, and waiting is done
 * by drawing frames until a condition holds or a frame limit runs out. All drawing goes through
 * frame(), which moves the shared clock, runs the input, measures the draw and files the figures
 * under the latest change. A change must therefore be begun before the frame that sets it off.
 */
#include "ScenePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>

#include <unistd.h>

#include "ember/2d/Node.h"
#include "ember/2d/Scene.h"
#include "ember/2d/TransitionScene.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/renderer/TextureCache.h"
#include "ember/ui/UiInspector.h"

namespace {

namespace inspector = ember::ui::inspector;

// Game time per frame, about 60 frames a second. At this step 15 frames are about 250 ms and 3000
// frames about 50 s of game time, however long they really take to draw.
constexpr auto kFrame = std::chrono::microseconds(16667);
// A change that has not reached its screen after this many frames failed.
constexpr int kMostFramesPerChange = 3000;
// A button aimed at stands still this long first (a quarter of a second).
constexpr int kStillFrames = 15;
// More steps than any tutorial of the game has.
constexpr int kMostTutorialSteps = 200;
constexpr const char* kTutorialNext = "tutorial.next";

// CPU time of the calling thread alone, so time spent asleep or on other threads does not count.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The process's resident memory, MiB; 0 when it cannot be read.
double residentMiB()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    // Both fields are counted in pages, hence the multiplication by the page size below.
    long pages = 0;
    long resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The running screen's name once no transition is under way, else "".
std::string settledScreen()
{
    ember::Scene* scene = ember::Director::getInstance()->getRunningScene();
    // A transition is itself a running scene, so it has to be told apart by type.
    if (!scene || dynamic_cast<ember::TransitionScene*>(scene)) return {};
    return scene->getName();
}

// The first button of that name wins; nullopt means none is listed.
std::optional<inspector::PixelRect> listedRect(const inspector::ScreenListing& listing, const std::string& name)
{
    for (const inspector::TapButton& button : listing.buttons) {
        if (button.name == name) return button.rect;
    }
    return std::nullopt;
}

float centreX(const inspector::PixelRect& rect) { return float(rect.x) + float(rect.width) / 2; }
float centreY(const inspector::PixelRect& rect) { return float(rect.y) + float(rect.height) / 2; }

// What the tutorial asks for, as far as the player can see it: the dialog's
// button, and the button its pointer shows (and where to drop it).
struct TutorialView
{
    std::optional<inspector::PixelRect> next;
    std::string hint;
    std::string drop;
    std::optional<inspector::PixelRect> hintRect;
    std::optional<inspector::PixelRect> dropRect;
    bool busy = false;

    static TutorialView now()
    {
        // Every field comes from this one listing, so names and rectangles belong to the same
        // moment.
        const inspector::ScreenListing listing = inspector::listScreen();
        return {listedRect(listing, kTutorialNext), listing.hint, listing.drop, listedRect(listing, listing.hint),
                listedRect(listing, listing.drop), !listing.busy.empty()};
    }
    // Compares the rectangles too, so a button that is still moving makes two views differ.
    bool operator==(const TutorialView&) const = default;
};

// Unscoped, so that a phase converts to the int touch() takes.
enum TouchPhase
{
    kBegin,
    kMove,
    kEnd
};

} // namespace

ScenePlayer::ScenePlayer(ember::HeadlessGLView* view, const drawnframes::Options& options, int settle,
                         std::shared_ptr<Clock::time_point> clock)
    : _view(view), _settle(settle), _clock(std::move(clock)), _meter(ember::Director::getInstance(), options),
      _uncounted(ember::Node::create())
{
    // This reference is given back in the destructor; frame() hands the node to the meter each
    // time.
    _uncounted->retain();
    // What the main thread reads, file by file (the loader thread's reads
    // are the pictures loaded ahead).
    const std::thread::id main = std::this_thread::get_id();
    // The observer can run on whichever thread reads a file. It compares against the id of the
    // thread that built the player, so the player must be built on the main thread.
    ember::FileUtils::setReadObserver([this, main](const std::string& path) {
        if (std::this_thread::get_id() != main) return;
        std::lock_guard<std::mutex> lock(_readsMutex);
        _mainReads.push_back(path);
    });
}

ScenePlayer::~ScenePlayer()
{
    // The observer holds a pointer to this player, so it is removed before the members go.
    ember::FileUtils::setReadObserver({});
    _uncounted->release();
}

// Draws one frame, running the input first if there is any. The clock moves before both, so they
// see the new time.
void ScenePlayer::frame(const std::function<void()>& input)
{
    *_clock += kFrame;
    ember::Director* director = ember::Director::getInstance();
    // Kept only to compare addresses later; the scene may be gone by then and must not be
    // dereferenced.
    const ember::Scene* sceneBefore = director->getRunningScene();
    const std::size_t storageBefore = director->getTextureCache()->getStorageBytesMade();
    const double before = threadCpuMs();
    // Input runs outside the meter's drawFrame(), so its CPU time is taken here and added to the
    // frame's.
    if (input) input();
    const double inputMs = threadCpuMs() - before;
    // The scene may be replaced, and freed, within the frame: the meter
    // counts the nodes of a placeholder instead.
    drawnframes::Frame measured = _meter.drawFrame(_uncounted);
    measured.mainCpu += inputMs;
    std::vector<std::string> reads;
    {
        // The swap empties the list for the next frame. Reads made between two frames count
        // towards the later one, and reads outside a change are dropped.
        std::lock_guard<std::mutex> lock(_readsMutex);
        reads.swap(_mainReads);
    }
    // These lists run in parallel: each frame adds one entry to every one, even an empty one, so
    // that an index means the same frame in all of them.
    if (_inChange) {
        _changes.back().frames.push_back(measured);
        _changes.back().reads.push_back(std::move(reads));
        _changes.back().residentMiB.push_back(residentMiB());
        const std::size_t storage = director->getTextureCache()->getStorageBytesMade() - storageBefore;
        _changes.back().storageMiB.push_back(double(storage) / (1024.0 * 1024.0));
        const ember::Scene* scene = director->getRunningScene();
        std::string entered;
        if (scene && scene != sceneBefore)
            entered = dynamic_cast<const ember::TransitionScene*>(scene) ? "a transition" : scene->getName();
        _changes.back().entered.push_back(std::move(entered));
    }
    for (std::string& line : _missing.take()) _missingLines.push_back(std::move(line));
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame, and a change made by the last frame still counts.
bool ScenePlayer::framesUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        frame();
    }
    return done();
}

void ScenePlayer::touch(int phase, float x, float y)
{
    // The same id throughout makes begin, move and end one finger's touch.
    intptr_t id = 1;
    if (phase == kBegin) {
        _view->handleTouchesBegin(1, &id, &x, &y);
    } else if (phase == kMove) {
        _view->handleTouchesMove(1, &id, &x, &y);
    } else {
        _view->handleTouchesEnd(1, &id, &x, &y);
    }
}

// Presses and lifts at the button's centre without a frame between.
bool ScenePlayer::tap(const std::string& name)
{
    const std::optional<inspector::PixelRect> rect = listedRect(inspector::listScreen(), name);
    if (!rect) return false;
    touch(kBegin, centreX(*rect), centreY(*rect));
    touch(kEnd, centreX(*rect), centreY(*rect));
    return true;
}

bool ScenePlayer::isListed(const std::string& name)
{
    return listedRect(inspector::listScreen(), name).has_value();
}

bool ScenePlayer::waitToAim(const std::string& name)
{
    std::optional<inspector::PixelRect> last;
    int still = 0;
    const bool aimed = framesUntil(
        [&] {
            const std::optional<inspector::PixelRect> rect = listedRect(inspector::listScreen(), name);
            // The first sighting gives 0 and each identical one after it adds 1, so 15 is reached
            // at the sixteenth. Moving or vanishing starts the count again.
            still = rect && rect == last ? still + 1 : 0;
            last = rect;
            return still >= kStillFrames;
        },
        kMostFramesPerChange);
    if (!aimed) {
        std::fprintf(stderr, "scene_changes_bench: %s never stood still on %s\n", name.c_str(),
                     inspector::listScreen().screen.c_str());
    }
    return aimed;
}

bool ScenePlayer::tapWhenListed(const std::string& name, const std::string& change)
{
    if (!waitToAim(name)) return false;
    // Begun before the tap's frame, so the work the tap sets off is the change's first frame.
    if (!change.empty()) beginChange(change);
    frame([&] { tap(name); });
    return true;
}

bool ScenePlayer::dragWhenListed(const std::string& from, const std::string& to)
{
    if (!waitToAim(from)) return false;
    // Listed afresh after the wait, with both ends taken from one listing.
    const inspector::ScreenListing listing = inspector::listScreen();
    const std::optional<inspector::PixelRect> start = listedRect(listing, from);
    const std::optional<inspector::PixelRect> end = listedRect(listing, to);
    if (!start || !end) {
        std::fprintf(stderr, "scene_changes_bench: no %s to drag %s to\n", to.c_str(), from.c_str());
        return false;
    }
    const float x = centreX(*start);
    const float y = centreY(*start);
    const float dx = centreX(*end) - x;
    const float dy = centreY(*end) - y;
    // A finger's pace: about 8 pixels a frame.
    const int steps = std::clamp(static_cast<int>(std::hypot(dx, dy) / 8.0f), 4, 60);
    frame([&] { touch(kBegin, x, y); });
    // A drag of 400 pixels takes 50 moves, one of 16 is raised to 4, and one of 800 is held to 60,
    // about 13 pixels each. The last share is 1, so the finger is on the target before it lifts.
    for (int i = 1; i <= steps; ++i) {
        const float share = float(i) / float(steps);
        frame([&] { touch(kMove, x + dx * share, y + dy * share); });
    }
    frame([&] { touch(kEnd, x + dx, y + dy); });
    return true;
}

// Does what the tutorial asks until its pointer shows the button named by until, which is left
// untapped. With until empty it goes on to where nothing more is asked.
bool ScenePlayer::followTutorial(const std::string& until)
{
    // A screen's tutorial starts a moment after the screen opens.
    if (!framesUntil(
            [] {
                const TutorialView view = TutorialView::now();
                return view.next || !view.hint.empty();
            },
            kMostFramesPerChange)) {
        std::fprintf(stderr, "scene_changes_bench: no tutorial started on %s\n",
                     inspector::listScreen().screen.c_str());
        return false;
    }
    for (int step = 0; step < kMostTutorialSteps; ++step) {
        // What it asks for once the screen has shown the same for a moment.
        TutorialView shown;
        int same = 0;
        if (!framesUntil(
                [&] {
                    const TutorialView now = TutorialView::now();
                    // A busy screen or any difference from the previous frame resets the count.
                    same = !now.busy && now == shown ? same + 1 : 0;
                    shown = now;
                    return same >= kStillFrames;
                },
                kMostFramesPerChange)) {
            std::fprintf(stderr, "scene_changes_bench: the tutorial never settled on %s\n",
                         inspector::listScreen().screen.c_str());
            return false;
        }
        bool done = false;
        // The dialog's button comes first, even when the pointer already shows the button waited
        // for.
        if (shown.next) {
            done = !tapWhenListed(kTutorialNext);
        } else if (!until.empty() && shown.hint == until) {
            return true;
        } else if (shown.hintRect && shown.dropRect) {
            done = !dragWhenListed(shown.hint, shown.drop);
        } else if (shown.hintRect) {
            done = !tapWhenListed(shown.hint);
        } else {
            // Nothing left to press: the goal when until is empty, otherwise a failure. Here done
            // means giving up, and it leads to the same message as running out of steps.
            if (until.empty()) return true;
            done = true;
        }
        if (done) break;
    }
    std::fprintf(stderr, "scene_changes_bench: the tutorial on %s never pointed at %s\n",
                 inspector::listScreen().screen.c_str(), until.empty() ? "its end" : until.c_str());
    return false;
}

// Ends the previous change as well, since frame() always writes to the last one in the list.
void ScenePlayer::beginChange(std::string name)
{
    _changes.push_back({std::move(name), {}, {}, {}, {}, {}});
    _inChange = true;
}

void ScenePlayer::settle(const std::string& ownName)
{
    // These frames still belong to the change that led here.
    for (int i = 0; i < _settle; ++i) frame();
    // The frames until the next change are the screen's own (where it
    // loads the next screen's pictures ahead).
    beginChange("  on " + ownName);
}

bool ScenePlayer::reach(const std::string& screen)
{
    // The name is empty during a transition, so the wait lasts until the transition is over.
    if (!framesUntil([&] { return settledScreen() == screen; }, kMostFramesPerChange)) {
        std::fprintf(stderr, "scene_changes_bench: %s never reached (at %s)\n", screen.c_str(),
                     settledScreen().c_str());
        return false;
    }
    settle(screen);
    return true;
}

// For a page recognised by one of its buttons rather than by a scene name. The frames spent
// waiting for the button to stand still count towards the current change.
bool ScenePlayer::reachPage(const std::string& button, const std::string& page)
{
    if (!waitToAim(button)) return false;
    settle(page);
    return true;
}

// What the scene changes of a new player's first hour cost the main thread,
// frame by frame: the splash to the title, the title to the prologue, the
// prologue to the world map, the world map through the loading screen into
// the first stage's battle, the battle to its result and the result through
// the loading screen back to the world map. The real screens, art and
// tables, every frame run by the director into an offscreen GL ES 2.0
// surface and finished (glFinish), the frame clock advancing 16,667 us a
// frame whatever a frame costs, the screens' buttons tapped where the screen
// inspector lists them, as a scripted player taps them.
//
//   scene_changes_bench [--size WxH] [--settle N] [--upload-bytes N] [--lp-threads N] [--cores N]
//                       [--resources DIR]
//
// --upload-bytes sets the bytes of pictures loaded ahead that go to GL in a
// frame (0: all at once); the texture cache's default otherwise.
// A change runs from the frame its tap (or the screen's own timer) starts
// it until the next screen has entered and drawn `--settle` frames (60 by
// default); the frames after, until the next change, are listed as the
// screen's own ("on ..."). For each change it prints the frames, the worst frame's
// main-thread CPU (and where it fell), the median, the frames over 100 ms
// and the pictures read on the main thread (none when the screens load
// theirs ahead); then the same for the whole run, and the pictures the
// worst frame of each change read. Exits 1 when the art or the
// tables are missing, a screen misses art, or a change does not reach its
// screen.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <GLES2/gl2.h>

#include "DrawnFrames.h"
#include "MissingArt.h"
#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/2d/Scene.h"
#include "ember/2d/TransitionScene.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/TempDir.h"
#include "ember/platform/UserDefault.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/platform/linux/HugePageAllocator.h"
#include "ember/renderer/TextureCache.h"
#include "ember/ui/UiInspector.h"
#include "game/app/GameScreens.h"
#include "game/app/LaunchOptions.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/platform/StorePage.h"
#include "game/router/ScreenChange.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"

#ifndef EMBER_BENCH_RESOURCES
#define EMBER_BENCH_RESOURCES ""
#endif

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr auto kFrame = std::chrono::microseconds(16667);
// A change that has not reached its screen after this many frames failed.
constexpr int kMostFramesPerChange = 3000;
// Frames of main-thread CPU above this freeze the picture visibly.
constexpr double kFrozenMs = 100.0;

const char* const kArt[] = {"ui/ostrevan.png", "ui/title.plist", "ui/loading.png", "ui/worldMap.plist",
                            "ui/battleUI.plist", "data/localString.json", "data/stageInfoData.json"};

struct Options
{
    drawnframes::Options frames;
    int width = 960;
    int height = 640;
    int settle = 60;
    long uploadBytes = -1; // unset: the texture cache's own budget
};

bool parse(int argc, char** argv, Options* options)
{
    options->frames.resources = EMBER_BENCH_RESOURCES;
    options->frames.coverage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options->frames.take(argc, argv, &i)) continue;
        if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options->width, &options->height) != 2) return false;
        } else if (arg == "--upload-bytes" && i + 1 < argc) {
            options->uploadBytes = std::atol(argv[++i]);
        } else if (arg == "--settle" && i + 1 < argc) {
            options->settle = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return !options->frames.resources.empty() && options->width >= 16 && options->height >= 16 &&
           options->settle >= 1;
}

std::string missingArt(const std::string& resources)
{
    for (const char* file : kArt) {
        if (!ember::FileUtils::getInstance()->isFileExist(resources + "/" + file)) return file;
    }
    return {};
}

// The running screen's name once no transition is under way, else "".
std::string settledScreen()
{
    ember::Scene* scene = ember::Director::getInstance()->getRunningScene();
    if (!scene || dynamic_cast<ember::TransitionScene*>(scene)) return {};
    return scene->getName();
}

// The frames of one change and what they cost.
struct Change
{
    std::string name;
    std::vector<drawnframes::Frame> frames;
    // The files each frame read on the main thread.
    std::vector<std::vector<std::string>> reads;
};

class Run
{
public:
    Run(ember::HeadlessGLView* view, const Options& options, std::shared_ptr<ember::Director::Clock::time_point> clock)
        : _view(view), _options(options), _clock(std::move(clock)),
          _meter(ember::Director::getInstance(), options.frames)
    {
        _uncounted->retain();
        // What the main thread reads, file by file (the loader thread's
        // reads are the pictures loaded ahead).
        const std::thread::id main = std::this_thread::get_id();
        ember::FileUtils::setReadObserver([this, main](const std::string& path) {
            if (std::this_thread::get_id() != main) return;
            std::lock_guard<std::mutex> lock(_readsMutex);
            _mainReads.push_back(path);
        });
    }
    ~Run()
    {
        ember::FileUtils::setReadObserver({});
        _uncounted->release();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // One frame, charged to the change under way. `input` runs first, as
    // the window's events do at the start of a frame, and its cost counts
    // in the frame's.
    void frame(const std::function<void()>& input = {})
    {
        *_clock += kFrame;
        const double before = threadCpuMs();
        if (input) input();
        const double inputMs = threadCpuMs() - before;
        // The scene may be replaced, and freed, within the frame: the meter
        // counts the nodes of a placeholder instead.
        drawnframes::Frame measured = _meter.drawFrame(_uncounted);
        measured.mainCpu += inputMs;
        std::vector<std::string> reads;
        {
            std::lock_guard<std::mutex> lock(_readsMutex);
            reads.swap(_mainReads);
        }
        if (_inChange) {
            _changes.back().frames.push_back(measured);
            _changes.back().reads.push_back(std::move(reads));
        }
        for (std::string& line : _missing.take()) _missingLines.push_back(std::move(line));
    }

    // Frames until `done`, at most `limit`; false when it never held.
    bool framesUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // Taps the listed button; false when it is not listed now.
    bool tap(const std::string& name)
    {
        for (const ember::ui::inspector::TapButton& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name != name) continue;
            intptr_t id = 1;
            float x = static_cast<float>(button.rect.x) + static_cast<float>(button.rect.width) / 2;
            float y = static_cast<float>(button.rect.y) + static_cast<float>(button.rect.height) / 2;
            _view->handleTouchesBegin(1, &id, &x, &y);
            _view->handleTouchesEnd(1, &id, &x, &y);
            return true;
        }
        return false;
    }

    // Frames until the button is listed, then a frame that starts with its
    // tap. With a `change` name, that frame begins the change.
    bool tapWhenListed(const std::string& name, const std::string& change = {})
    {
        if (!framesUntil([&] { return isListed(name); }, kMostFramesPerChange)) {
            std::fprintf(stderr, "scene_changes_bench: %s never listed on %s\n", name.c_str(),
                         ember::ui::inspector::listScreen().screen.c_str());
            return false;
        }
        if (!change.empty()) beginChange(change);
        frame([&] { tap(name); });
        return true;
    }

    static bool isListed(const std::string& name)
    {
        for (const ember::ui::inspector::TapButton& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name == name) return true;
        }
        return false;
    }

    void beginChange(std::string name)
    {
        _changes.push_back({std::move(name), {}});
        _inChange = true;
    }

    // Frames until `screen` runs with no transition, then the settling
    // frames; false (said) when it never comes.
    bool reach(const std::string& screen)
    {
        if (!framesUntil([&] { return settledScreen() == screen; }, kMostFramesPerChange)) {
            std::fprintf(stderr, "scene_changes_bench: %s never reached (at %s)\n", screen.c_str(),
                         settledScreen().c_str());
            return false;
        }
        for (int i = 0; i < _options.settle; ++i) frame();
        // The frames until the next change are the screen's own (where it
        // loads the next screen's pictures ahead).
        beginChange("  on " + screen);
        return true;
    }

    const std::vector<Change>& changes() const { return _changes; }
    const std::vector<std::string>& missingLines() const { return _missingLines; }

private:
    ember::HeadlessGLView* _view;
    const Options& _options;
    std::shared_ptr<ember::Director::Clock::time_point> _clock;
    drawnframes::FrameMeter _meter;
    MissingArt _missing;
    ember::Node* _uncounted = ember::Node::create();
    std::vector<std::string> _missingLines;
    std::vector<Change> _changes;
    bool _inChange = false;
    std::mutex _readsMutex;
    std::vector<std::string> _mainReads;
};

// The scene changes of a new game's first battle, as a player makes them.
bool play(Run& run)
{
    ember::Director* director = ember::Director::getInstance();
    GameData* game = GameData::getInstance();

    run.beginChange("splash -> title");
    ember::Scene* splash = createScreen(ScreenId::Splash);
    if (!splash) return false;
    director->runWithScene(splash);
    if (!run.reach("Title Scene")) return false;

    if (!run.tapWhenListed("title.start", "title -> prologue")) return false;
    if (!run.reach("Prologue Scene")) return false;

    // The first tap shows the whole text, the second leaves.
    if (!run.tapWhenListed("prologue.screen")) return false;
    if (!run.tapWhenListed("prologue.screen", "prologue -> world map")) return false;
    if (!run.reach("World Map Scene")) return false;

    // Stage 1-1 entered as the dungeon gate enters it, with the party the
    // tutorial places.
    UserData::getInstance()->completeTutorial();
    game->currentMapIndex = 1;
    game->currentStage = 1;
    game->currentWave = 0;
    game->gameState = kGameStateBattle;
    run.beginChange("world map -> battle");
    bool left = false;
    run.frame([&] { left = clearListenersAndFadeTo(ScreenId::Loading, 0.5f); });
    if (!left || !run.reach("Battle Scene")) return false;

    // Every wave's enemies fall as they come, until the stage is cleared and
    // its notice offers the way out.
    BattleScene* battle = nullptr;
    for (ember::Node* child : director->getRunningScene()->getChildren()) {
        if (!battle) battle = dynamic_cast<BattleScene*>(child);
    }
    if (!battle || !battle->board) {
        std::fprintf(stderr, "scene_changes_bench: the battle's scene holds no battle screen\n");
        return false;
    }
    BattleBoard* board = battle->board;
    const bool cleared = run.framesUntil(
        [&] {
            for (Unit* unit : board->units) {
                if (unit->isValid() && unit->alive && unit->side == kSideEnemy) unit->takeDamage(unit->hp);
            }
            return board->state == kBoardEnded;
        },
        20 * kMostFramesPerChange);
    if (!cleared) {
        std::fprintf(stderr, "scene_changes_bench: the stage was never cleared\n");
        return false;
    }
    if (!run.tapWhenListed("battle.next", "battle -> result")) return false;
    if (!run.reach("Result Scene")) return false;

    // Taps hurry the reveal until the way out shows.
    if (!run.framesUntil([&] { return Run::isListed("result.worldmap") || (run.tap("result.screen"), false); },
                         kMostFramesPerChange))
        return false;
    if (!run.tapWhenListed("result.worldmap", "result -> world map")) return false;
    return run.reach("World Map Scene");
}

// The image files among a frame's reads.
std::vector<std::string> picturesIn(const std::vector<std::string>& reads)
{
    std::vector<std::string> pictures;
    for (const std::string& path : reads) {
        for (const char* end : {".png", ".jpg", ".webp", ".pvr", ".pkm"}) {
            const std::string suffix = end;
            if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                pictures.push_back(path);
        }
    }
    return pictures;
}

// The worst frame of each change and the pictures it read on the main
// thread: what its screen did not have loaded ahead.
void printWorstFrames(const std::vector<Change>& changes, const std::string& resources)
{
    std::printf("the worst frame of each change, and the pictures it read on the main thread:\n");
    for (const Change& change : changes) {
        if (change.frames.empty()) continue;
        const auto worst = std::max_element(change.frames.begin(), change.frames.end(),
                                            [](const auto& a, const auto& b) { return a.mainCpu < b.mainCpu; });
        const std::size_t at = std::size_t(worst - change.frames.begin());
        std::printf("  %s, frame %zu: %.1f ms (update %.1f, %lld draws), %zu files read", change.name.c_str(), at,
                    worst->mainCpu, worst->updateCpu, (long long)worst->draws, change.reads[at].size());
        const std::vector<std::string> pictures = picturesIn(change.reads[at]);
        for (const std::string& path : pictures) {
            const bool under = path.compare(0, resources.size(), resources) == 0;
            std::printf("%s %s", &path == &pictures.front() ? ":" : ",",
                        (under ? path.substr(resources.size() + 1) : path).c_str());
        }
        std::printf("\n");
    }
}

void printChanges(const std::vector<Change>& changes)
{
    std::printf("%-24s %7s %10s %8s %8s %9s %9s\n", "change", "frames", "worst ms", "at", "median", ">100 ms",
                "pictures");
    std::vector<double> all;
    for (const Change& change : changes) {
        std::vector<double> main;
        for (const drawnframes::Frame& frame : change.frames) main.push_back(frame.mainCpu);
        if (main.empty()) continue;
        const auto worst = std::max_element(main.begin(), main.end());
        std::vector<double> sorted = main;
        std::sort(sorted.begin(), sorted.end());
        const long frozen = std::count_if(main.begin(), main.end(), [](double ms) { return ms > kFrozenMs; });
        std::size_t pictures = 0;
        for (const std::vector<std::string>& reads : change.reads) pictures += picturesIn(reads).size();
        std::printf("%-24s %7zu %10.1f %8ld %8.2f %9ld %9zu\n", change.name.c_str(), main.size(), *worst,
                    long(worst - main.begin()), sorted[sorted.size() / 2], frozen, pictures);
        all.insert(all.end(), main.begin(), main.end());
    }
    if (all.empty()) return;
    std::sort(all.begin(), all.end());
    std::printf("%-24s %7zu %10.1f %8s %8.2f %9ld\n", "whole run", all.size(), all.back(), "",
                all[all.size() / 2],
                long(std::count_if(all.begin(), all.end(), [](double ms) { return ms > kFrozenMs; })));
}

} // namespace

int main(int argc, char** argv)
{
    // As the game starts: its allocator on huge pages for large blocks.
    ember::restartWithHugePageAllocator(argv);
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: scene_changes_bench [--size WxH] [--settle N] [--upload-bytes N] %s\n", drawnframes::kUsage);
        return 2;
    }
    const std::string& resources = options.frames.resources;
    if (const std::string missing = missingArt(resources); !missing.empty()) {
        std::fprintf(stderr, "scene_changes_bench: no %s in %s: build the content first\n", missing.c_str(),
                     resources.c_str());
        return 1;
    }
    std::string cores;
    if (!drawnframes::prepareProcess(options.frames, "scene_changes_bench", &cores)) return 2;
    // Saves, settings and caches in a folder of the run's own.
    ember::test::TempDir folder;
    useDataFolder(folder.path());
    ember::HeadlessGLView* view = drawnframes::openView(options.width, options.height, "scene_changes_bench");
    if (!view) return 1;
    ember::Director* director = ember::Director::getInstance();
    ember::FileUtils* files = ember::FileUtils::getInstance();
    files->setDefaultResourceRootPath(resources + "/");
    files->purgeCachedEntries();
    GameRandom::shared().seed(1);
    registerGameScreens();
    ember::UserDefault::getInstance()->setBoolForKey(kSettingReviewAsked, true);
    if (!GameData::getInstance()->dataTablesLoaded()) {
        std::fprintf(stderr, "scene_changes_bench: no data tables: %s\n",
                     GameData::getInstance()->dataTablesError().c_str());
        return 1;
    }
    if (options.uploadBytes >= 0) director->getTextureCache()->setUploadBytesPerFrame(std::size_t(options.uploadBytes));
    auto clock = std::make_shared<ember::Director::Clock::time_point>(ember::Director::Clock::now());
    director->setTimeSource([clock] { return *clock; });

    const std::string loadBefore = drawnframes::loadAverage();
    bool played = false;
    std::vector<Change> changes;
    std::vector<std::string> missing;
    {
        Run run(view, options, clock);
        played = play(run);
        changes = run.changes();
        missing = run.missingLines();
    }
    std::printf("scene changes of a new game, %dx%d, %s\n", options.width, options.height,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("llvmpipe threads %s, cores %s, load before %s, after %s\n",
                options.frames.lpThreads >= 0 ? std::to_string(options.frames.lpThreads).c_str() : "default",
                cores.c_str(), loadBefore.c_str(), drawnframes::loadAverage().c_str());
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("allocator tunables: %s\n", tunables ? tunables : "none");
    std::printf("main-thread CPU a frame:\n");
    printChanges(changes);
    printWorstFrames(changes, resources);
    for (const std::string& line : missing) std::fprintf(stderr, "missing art: %s\n", line.c_str());

    director->end();
    director->mainLoop();
    if (!played) {
        std::fprintf(stderr, "scene_changes_bench: the play stopped short\n");
        return 1;
    }
    return missing.empty() ? 0 : 1;
}

// What the scene changes of a new player's first hour cost the main thread,
// frame by frame, as the scripted play-through makes them: the splash to the
// title, the title to the prologue, the prologue to the world map, its
// tutorial to the formation screen (whose tutorial places the party) and
// back, the world map's region map to the dungeon gate, the gate's item
// shop, macro shop and hiring pages and back, the formation from the gate
// and back, the gate through the loading screen into the first stage's
// battle, the battle to its result and the result through the loading
// screen back to the world map. The real screens, art and tables, every
// frame run by the director into an offscreen GL ES 2.0 surface and
// finished (glFinish), as ScenePlayer.h plays them.
//
//   scene_changes_bench [--size WxH] [--settle N] [--upload-bytes N] [--lp-threads N] [--cores N]
//                       [--resources DIR]
//
// --size is the window's size in pixels: the screens are laid out at the
// design size the game picks for it. --upload-bytes sets the bytes of
// pictures loaded ahead that go to GL in a frame (0: all at once); the
// texture cache's default otherwise.
// A change runs from the frame its tap (or the screen's own timer) starts
// it until the next screen has entered and drawn `--settle` frames (60 by
// default); the frames after, until the next change, are listed as the
// screen's own ("on ..."). For each change it prints the frames, the worst frame's
// main-thread CPU (and where it fell), the median, the frames over 100 ms
// the pictures read on the main thread (none when the screens load theirs
// ahead) and the most memory the process held resident meanwhile; then the
// same for the whole run, and what the worst frame of each change cost the
// kernel (page faults: memory first touched) and which pictures it read; then
// every frame that made a texture storage of 1 MiB or more (its kernel time,
// its faults, any scene it entered). Exits 1 when the art or the
// tables are missing, a screen misses art, or a change does not reach its
// screen.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "DrawnFrames.h"
#include "ScenePlayer.h"
#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/2d/Scene.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/TempDir.h"
#include "ember/platform/UserDefault.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/renderer/TextureCache.h"
#include "game/app/DesignResolution.h"
#include "game/app/GameScreens.h"
#include "game/app/LaunchOptions.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/platform/StorePage.h"
#include "game/router/ScreenRouter.h"

#ifndef EMBER_BENCH_RESOURCES
#define EMBER_BENCH_RESOURCES ""
#endif

namespace {

// A change that has not reached its screen after this many frames failed.
constexpr int kMostFramesPerChange = 3000;
// Frames of main-thread CPU above this freeze the picture visibly.
constexpr double kFrozenMs = 100.0;

const char* const kArt[] = {"ui/ostrevan.png", "ui/title.plist", "ui/loading.png", "ui/worldMap.plist",
                            "ui/formation.plist", "ui/dungeonGate.plist", "ui/battleUI.plist",
                            "data/localString.json", "data/stageInfoData.json"};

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

// A page of the dungeon gate, opened from its hub and left again.
bool visitGatePage(ScenePlayer& run, const std::string& button, const std::string& page)
{
    return run.tapWhenListed(button, "gate -> " + page) && run.reachPage("gate.back", page) &&
           run.tapWhenListed("gate.back", page + " -> gate") && run.reachPage(button, "Dungeon Gate Scene");
}

// The scene changes of a new game's first hour, as a player makes them.
bool play(ScenePlayer& run)
{
    ember::Director* director = ember::Director::getInstance();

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

    // The world map's tutorial leads to the formation screen, whose own
    // places the party; its confirm button leads back.
    if (!run.followTutorial("worldmap.formation")) return false;
    if (!run.tapWhenListed("worldmap.formation", "world map -> formation")) return false;
    if (!run.reach("Formation Scene")) return false;
    if (!run.followTutorial()) return false;
    if (!run.tapWhenListed("formation.confirm", "formation -> world map")) return false;
    if (!run.reach("World Map Scene")) return false;

    // Region 1's map, and its first stage's dungeon gate.
    if (!run.tapWhenListed("worldmap.region.1", "world map -> region map")) return false;
    if (!run.reachPage("worldmap.stage.1", "region map")) return false;
    if (!run.tapWhenListed("worldmap.stage.1", "region map -> gate")) return false;
    if (!run.reach("Dungeon Gate Scene")) return false;

    // The gate's shops, then the formation from the gate and back.
    if (!visitGatePage(run, "gate.itemshop", "item shop") || !visitGatePage(run, "gate.macroshop", "macro shop") ||
        !visitGatePage(run, "gate.hire", "hiring"))
        return false;
    if (!run.tapWhenListed("gate.formation", "gate -> formation")) return false;
    if (!run.reach("Formation Scene")) return false;
    if (!run.tapWhenListed("formation.confirm", "formation -> gate")) return false;
    if (!run.reach("Dungeon Gate Scene")) return false;

    // Stage 1-1 through the loading screen, with the party the tutorial
    // placed.
    if (!run.tapWhenListed("gate.enter", "gate -> battle")) return false;
    if (!run.reach("Battle Scene")) return false;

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
    if (!run.framesUntil([&] { return ScenePlayer::isListed("result.worldmap") || (run.tap("result.screen"), false); },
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

// What a frame did beside drawing: the texture storage it made and the
// scene it entered, as ", storage 34.0 MiB, entered World Map Scene".
std::string frameEvents(const SceneChange& change, std::size_t at)
{
    std::string events;
    if (change.storageMiB[at] > 0) {
        char storage[48];
        std::snprintf(storage, sizeof storage, ", storage %.1f MiB", change.storageMiB[at]);
        events += storage;
    }
    if (!change.entered[at].empty()) events += ", entered " + change.entered[at];
    return events;
}

// Every frame that made a texture storage of at least 1 MiB: a driver may
// touch all of a new storage as it makes it, so where memory first touched
// is slow these are the dear frames, and each should do nothing else heavy.
void printStorageFrames(const std::vector<SceneChange>& changes)
{
    std::printf("the frames making a texture storage of 1 MiB or more:\n");
    for (const SceneChange& change : changes) {
        for (std::size_t at = 0; at < change.frames.size(); ++at) {
            if (change.storageMiB[at] < 1.0) continue;
            const drawnframes::Frame& frame = change.frames[at];
            std::printf("  %s, frame %zu: %.1f ms (kernel %.1f, %ld page faults%s)\n", change.name.c_str(), at,
                        frame.mainCpu, frame.mainSystem, frame.mainFaults, frameEvents(change, at).c_str());
        }
    }
}

// The worst frame of each change and the pictures it read on the main
// thread: what its screen did not have loaded ahead.
void printWorstFrames(const std::vector<SceneChange>& changes, const std::string& resources)
{
    std::printf("the worst frame of each change, and the pictures it read on the main thread:\n");
    for (const SceneChange& change : changes) {
        if (change.frames.empty()) continue;
        const auto worst = std::max_element(change.frames.begin(), change.frames.end(),
                                            [](const auto& a, const auto& b) { return a.mainCpu < b.mainCpu; });
        const std::size_t at = std::size_t(worst - change.frames.begin());
        std::printf("  %s, frame %zu: %.1f ms (kernel %.1f, %ld page faults, update %.1f, %lld draws%s), %zu files read",
                    change.name.c_str(), at, worst->mainCpu, worst->mainSystem, worst->mainFaults, worst->updateCpu,
                    (long long)worst->draws, frameEvents(change, at).c_str(), change.reads[at].size());
        const std::vector<std::string> pictures = picturesIn(change.reads[at]);
        for (const std::string& path : pictures) {
            const bool under = path.compare(0, resources.size(), resources) == 0;
            std::printf("%s %s", &path == &pictures.front() ? ":" : ",",
                        (under ? path.substr(resources.size() + 1) : path).c_str());
        }
        std::printf("\n");
    }
}

void printChanges(const std::vector<SceneChange>& changes)
{
    std::printf("%-24s %7s %10s %8s %8s %9s %9s %12s\n", "change", "frames", "worst ms", "at", "median", ">100 ms",
                "pictures", "resident MiB");
    std::vector<double> all;
    double mostResident = 0;
    for (const SceneChange& change : changes) {
        std::vector<double> main;
        for (const drawnframes::Frame& frame : change.frames) main.push_back(frame.mainCpu);
        if (main.empty()) continue;
        const auto worst = std::max_element(main.begin(), main.end());
        std::vector<double> sorted = main;
        std::sort(sorted.begin(), sorted.end());
        const long frozen = std::count_if(main.begin(), main.end(), [](double ms) { return ms > kFrozenMs; });
        std::size_t pictures = 0;
        for (const std::vector<std::string>& reads : change.reads) pictures += picturesIn(reads).size();
        const double resident = *std::max_element(change.residentMiB.begin(), change.residentMiB.end());
        mostResident = std::max(mostResident, resident);
        std::printf("%-24s %7zu %10.1f %8ld %8.2f %9ld %9zu %12.0f\n", change.name.c_str(), main.size(), *worst,
                    long(worst - main.begin()), sorted[sorted.size() / 2], frozen, pictures, resident);
        all.insert(all.end(), main.begin(), main.end());
    }
    if (all.empty()) return;
    std::sort(all.begin(), all.end());
    std::printf("%-24s %7zu %10.1f %8s %8.2f %9ld %9s %12.0f\n", "whole run", all.size(), all.back(), "",
                all[all.size() / 2],
                long(std::count_if(all.begin(), all.end(), [](double ms) { return ms > kFrozenMs; })), "",
                mostResident);
}

} // namespace

int main(int argc, char** argv)
{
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
    // Laid out as the game lays out a window of that size.
    const ember::Size design = designResolutionFor(ember::Size(float(options.width), float(options.height)));
    view->setDesignResolutionSize(design.width, design.height, ember::ResolutionPolicy::SHOW_ALL);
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
    std::vector<SceneChange> changes;
    std::vector<std::string> missing;
    {
        ScenePlayer run(view, options.frames, options.settle, clock);
        played = play(run);
        changes = run.changes();
        missing = run.missingLines();
    }
    std::printf("scene changes of a new game, %dx%d (design %.0fx%.0f), %s\n", options.width, options.height,
                design.width, design.height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("llvmpipe threads %s, cores %s, load before %s, after %s\n",
                options.frames.lpThreads >= 0 ? std::to_string(options.frames.lpThreads).c_str() : "default",
                cores.c_str(), loadBefore.c_str(), drawnframes::loadAverage().c_str());
    std::printf("main-thread CPU a frame:\n");
    printChanges(changes);
    printWorstFrames(changes, resources);
    printStorageFrames(changes);
    for (const std::string& line : missing) std::fprintf(stderr, "missing art: %s\n", line.c_str());

    director->end();
    director->mainLoop();
    if (!played) {
        std::fprintf(stderr, "scene_changes_bench: the play stopped short\n");
        return 1;
    }
    return missing.empty() ? 0 : 1;
}

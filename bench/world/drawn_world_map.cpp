// What a frame of the world map costs drawn: the screen of a player who has
// cleared every stage (all 15 region pictures, every region's button with
// its stars, the endless region's effect), with the real art and tables,
// every frame drawn by the director into an offscreen GL ES 2.0 surface of
// the design size and finished (glFinish), so that a software rasteriser's
// deferred work is charged to the frame that made it. The frame clock
// advances 16,667 us a frame, and a fixed script moves the map as a player
// does: the screen enters and its clouds part, a drag and its glide, the
// wheel zooms out as far as it goes, a drag pulls an edge of the map inside
// the screen and the map springs back, the wheel zooms in as far as it goes.
//
//   drawn_world_map_bench [--size WxH] [--before] [--lp-threads N] [--cores N] [--csv FILE]
//                         [--window N] [--most-frames N] [--resources DIR] [--no-coverage]
//                         [--breakdown] [--dump-frames N,N,... [--dump-dir DIR]]
//
// --size is the design size (and the surface's); --before draws the map as
// it was drawn before it drew only what shows (the same picture where the
// map covers the screen, at a higher cost). The other figures and options
// are the drawn battle's (bench/README.md); what the screen first used after
// frame 0 is listed too, though a game that comes to the world map from the
// title has drawn with most of those states before. Exits 1 when the art or
// the tables are missing or the screen cannot be built.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "DrawnFrames.h"
#include "FirstUses.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/base/EventCustom.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/TempDir.h"
#include "ember/platform/UserDefault.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/platform/linux/MouseWheel.h"
#include "ember/renderer/TextureCache.h"
#include "game/app/LaunchOptions.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/model/Stages.h"
#include "game/platform/StorePage.h"
#include "game/save/UserData.h"
#include "game/world/WorldMapAsBefore.h"
#include "game/world/WorldMapScene.h"

#ifndef EMBER_BENCH_RESOURCES
#define EMBER_BENCH_RESOURCES ""
#endif

namespace {

using drawnframes::Frame;

constexpr auto kFrame = std::chrono::microseconds(16667);
// Every stage's record: more waves than any stage has, so every region is
// cleared and the endless region is open.
constexpr std::int32_t kClearedRecord = 100;

// What the screen draws and reads: without any of it the screen draws
// stand-ins, and the figures would say nothing.
const char* const kArt[] = {"ui/worldMap.plist", "ui/worldMap-1.png", "ui/worldMapParts.plist", "ui/worldMapParts.png",
                            "ui/maskingBG.png", "ui/cloudSpr.png", "particle/titleParticle.plist",
                            "particle/stageEffect.plist", "data/localString.json"};

struct Options
{
    drawnframes::Options frames;
    int width = 960;
    int height = 640;
    bool before = false;
};

bool parse(int argc, char** argv, Options* options)
{
    options->frames.resources = EMBER_BENCH_RESOURCES;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options->frames.take(argc, argv, &i)) continue;
        if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options->width, &options->height) != 2) return false;
        } else if (arg == "--before") {
            options->before = true;
        } else {
            return false;
        }
    }
    return !options->frames.resources.empty() && options->width >= 16 && options->height >= 16;
}

// The first of the screen's files missing from the resources, or "".
std::string missingArt(const std::string& resources)
{
    for (const char* file : kArt) {
        if (!ember::FileUtils::getInstance()->isFileExist(resources + "/" + file)) return file;
    }
    return {};
}

// A player who has cleared every stage and finished the tutorial, on
// region 1, asked for a review already: the screen opens with no pop-up.
void setUpPlayer()
{
    GameData::destroyInstance();
    UserData::destroyInstance();
    GameRandom::shared().seed(1);
    UserData* user = UserData::getInstance();
    user->completeTutorial();
    for (std::int32_t& record : user->stageBestWave) record = kClearedRecord;
    GameData::getInstance()->currentMapIndex = 1;
    ember::UserDefault::getInstance()->setBoolForKey(kSettingReviewAsked, true);
}

// Touches and wheel notches sent through the view, as the window sends
// them; points in design coordinates (the view's pixels here).
class Player
{
public:
    Player(ember::HeadlessGLView* view, float height) : _view(view), _height(height) {}

    void down(float x, float y) { send(&ember::GLView::handleTouchesBegin, x, y); }
    void move(float x, float y) { send(&ember::GLView::handleTouchesMove, x, y); }
    void up(float x, float y) { send(&ember::GLView::handleTouchesEnd, x, y); }

    static void wheel(int notches)
    {
        ember::MouseWheelScroll scroll;
        scroll.notches = notches;
        ember::EventCustom event(ember::kMouseWheelEvent);
        event.setUserData(&scroll);
        ember::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

private:
    void send(void (ember::GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y)
    {
        intptr_t id = 1;
        float xs[] = {x};
        float ys[] = {_height - y};
        (_view->*handler)(1, &id, xs, ys);
    }

    ember::HeadlessGLView* _view;
    float _height;
};

// The script: what happens before frame n is drawn. Returns the frames it
// lasts.
int playScript(int frame, Player& player, float w, float h)
{
    // Frames 1-120: the clouds part, the buttons slide in.
    int at = 121;
    // A drag of 600 points up and to the left over 60 frames, then the glide.
    const float x0 = w / 2, y0 = h / 2;
    if (frame == at) player.down(x0, y0);
    if (frame > at && frame <= at + 60) player.move(x0 - 8.0f * float(frame - at), y0 + 6.0f * float(frame - at));
    if (frame == at + 61) player.up(x0 - 480.0f, y0 + 360.0f);
    at += 61 + 90;
    // Zoomed out a notch a frame, down to the smallest scale.
    if (frame >= at && frame < at + 17) Player::wheel(-1);
    at += 17 + 30;
    // A drag of 900 points to the right and down: the map's left edge comes
    // inside the screen; let go, it springs back.
    if (frame == at) player.down(w / 4, h / 2);
    if (frame > at && frame <= at + 45) player.move(w / 4 + 20.0f * float(frame - at), h / 2 - 8.0f * float(frame - at));
    if (frame == at + 46) player.up(w / 4 + 900.0f, h / 2 - 360.0f);
    at += 46 + 90;
    // Zoomed in a notch a frame, up to the largest scale.
    if (frame >= at && frame < at + 17) Player::wheel(1);
    at += 17 + 60;
    return at;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: drawn_world_map_bench [--size WxH] [--before] %s\n", drawnframes::kUsage);
        return 2;
    }
    const std::string& resources = options.frames.resources;
    if (const std::string missing = missingArt(resources); !missing.empty()) {
        std::fprintf(stderr, "drawn_world_map_bench: no %s in %s: build the content first\n", missing.c_str(),
                     resources.c_str());
        return 1;
    }
    std::string cores;
    if (!drawnframes::prepareProcess(options.frames, "drawn_world_map_bench", &cores)) return 2;
    // Saves, settings and caches in a folder of the run's own.
    ember::test::TempDir folder;
    useDataFolder(folder.path());
    ember::HeadlessGLView* view = drawnframes::openView(options.width, options.height, "drawn_world_map_bench");
    if (!view) return 1;
    ember::Director* director = ember::Director::getInstance();
    ember::FileUtils* files = ember::FileUtils::getInstance();
    files->setDefaultResourceRootPath(resources + "/");
    files->purgeCachedEntries();
    setUpPlayer();
    if (!GameData::getInstance()->dataTablesLoaded()) {
        std::fprintf(stderr, "drawn_world_map_bench: no data tables: %s\n",
                     GameData::getInstance()->dataTablesError().c_str());
        return 1;
    }

    auto clock = std::make_shared<ember::Director::Clock::time_point>(ember::Director::Clock::now());
    director->setTimeSource([clock] { return *clock; });
    const std::string loadBefore = drawnframes::loadAverage();
    FirstUses uses(director->getTextureCache(), resources);
    const auto buildStart = std::chrono::steady_clock::now();
    WorldMapScene* screen = WorldMapScene::create();
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
    if (!screen) {
        std::fprintf(stderr, "drawn_world_map_bench: the world map could not be built\n");
        return 1;
    }
    if (options.before) worldmapbefore::drawAsBefore(screen);
    ember::Scene* scene = ember::Scene::create();
    scene->addChild(screen);
    director->runWithScene(scene);

    std::vector<Frame> frames;
    {
        drawnframes::FrameMeter meter(director, options.frames);
        Player player(view, static_cast<float>(options.height));
        const float w = static_cast<float>(options.width), h = static_cast<float>(options.height);
        const int length = std::min(options.frames.mostFrames, playScript(-1, player, w, h));
        // Frame 0: the screen enters (the clock stands still).
        frames.push_back(meter.drawFrame(scene));
        uses.endFrame(0);
        for (int frame = 1; frame <= length; ++frame) {
            playScript(frame, player, w, h);
            *clock += kFrame;
            frames.push_back(meter.drawFrame(scene));
            uses.endFrame(frame);
        }
    }
    const drawnframes::RunFacts facts = drawnframes::factsAtEnd(cores, loadBefore, buildMs, director->getTextureCache());

    std::printf("drawn world map%s: every region cleared, %dx%d, %s\n", options.before ? ", drawn as before" : "",
                options.width, options.height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    drawnframes::printReport("whole run", frames, options.frames, facts,
                             double(options.width) * options.height, uses, director->getTextureCache());
    if (!options.frames.csv.empty()) drawnframes::writeCsv(options.frames.csv, frames);

    director->end();
    director->mainLoop();
    return 0;
}

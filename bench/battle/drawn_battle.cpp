// What a drawn battle frame costs: the full stage (25 classes against 20
// casters), or the same in three waves (--stage waves), with the real art,
// every frame drawn by the director into an offscreen 960 x 640 GL ES 2.0
// surface and finished (glFinish), so that a software rasteriser's deferred
// work is charged to the frame that made it.
// The frame clock advances 16,667 us a frame; the script's inputs come at
// their frames. Afterwards the same battle is stepped undrawn and the two
// state hashes must agree: drawing changes nothing in the battle.
//
//   drawn_battle_bench [--stage full|waves] [--lp-threads N] [--cores N] [--divisor D]
//                      [--csv FILE] [--window N] [--most-frames N] [--resources DIR]
//                      [--no-coverage] [--breakdown] [--dump-frames N,N,... [--dump-dir DIR]]
//                      [--rectangles]
//
// --lp-threads sets LP_NUM_THREADS (llvmpipe's rasteriser threads) and
// --cores pins the process to its first N allowed cores, both before the GL
// context exists. Prints the whole battle and its heaviest stretch (the
// `--window` frames with the most process CPU) as a table; the per-frame
// figures go to the CSV. --breakdown adds the textures that cover the most
// pixels in the heaviest stretch. --dump-frames prints a hash of each named
// frame's pixels (the battle is seeded, so a frame hashes the same in every
// run while nothing drawn changes) and, with --dump-dir, writes the frame as
// a binary PPM. --rectangles draws the effect sheets' frames and the map
// pieces as whole rectangles, as before they drew only what shows: the
// same pixels at a higher cost.
// Then what the battle first used after frame 0 (the frame its screen
// enters): textures, GL programs, files and draw states. Exits 1 when the
// hashes differ or nothing could be drawn, 4 when any of the battle's art
// was missing (a stand-in drawn in its place measures nothing), 3 when any
// of those was first used after frame 0.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "BenchStage.h"
#include "DrawnFrames.h"
#include "FirstUses.h"
#include "GLCounts.h"
#include "MissingArt.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/renderer/TextureCache.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/replay/BattleStateHash.h"
#include "game/battle/replay/BattleStepper.h"
#include "game/battle/RectangleFrames.h"
#include "game/battle/ReplayStage.h"
#include "game/model/GameRandom.h"

#ifndef EMBER_BENCH_RESOURCES
#define EMBER_BENCH_RESOURCES ""
#endif

namespace {

using drawnframes::Frame;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr double kScreenPixels = double(kWidth) * kHeight;
// The director counts whole microseconds; the stepper gets the same frame.
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr float kFrameSeconds = 16667.0f / 1000000.0f;

struct Options
{
    drawnframes::Options frames;
    float divisor = 1.0f;
    std::string stage = "full";
    bool rectangles = false;
};

bool parse(int argc, char** argv, Options* options)
{
    options->frames.resources = EMBER_BENCH_RESOURCES;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (options->frames.take(argc, argv, &i)) continue;
        if (arg == "--divisor" && value) options->divisor = static_cast<float>(std::atof(argv[++i]));
        else if (arg == "--stage" && value) options->stage = argv[++i];
        else if (arg == "--rectangles") options->rectangles = true;
        else return false;
    }
    return !options->frames.resources.empty() && (options->stage == "full" || options->stage == "waves");
}

// Fights the stage drawn, frame by frame; the per-frame figures (frame 0
// is the one the screen enters in) and the board's state hash at the end.
// `uses` learns what each frame used first (the screen's building counts
// as frame 0).
std::vector<Frame> fightDrawn(const Options& options, FirstUses& uses, std::uint64_t* hash, double* buildMs)
{
    ember::Director* director = ember::Director::getInstance();
    auto clock = std::make_shared<ember::Director::Clock::time_point>(ember::Director::Clock::now());
    director->setTimeSource([clock] { return *clock; });

    const auto buildStart = std::chrono::steady_clock::now();
    const std::string& resources = options.frames.resources;
    if (options.rectangles) rectangleframes::loadWithoutMeshes(rectangleframes::effectSheets(resources));
    GameRandom::shared().seed(replaystage::kSeed);
    BattleScene* screen = BattleScene::create(BoardArt::Mode::Full);
    *buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
    if (!screen || !screen->board) return {};
    if (options.rectangles) rectangleframes::drawMapWhole(screen);
    ember::Scene* scene = ember::Scene::create();
    scene->addChild(screen);
    director->runWithScene(scene);
    BattleBoard* board = screen->board;

    std::vector<Frame> frames;
    {
        drawnframes::FrameMeter meter(director, options.frames);
        replaystage::full::ScriptPlayer script;
        auto drawFrame = [&] {
            frames.push_back(meter.drawFrame(scene));
            uses.endFrame(static_cast<int>(frames.size()) - 1);
        };
        // Frame 0: the screen enters (the clock stands still), then the battle.
        drawFrame();
        for (int stepped = 0; stepped < options.frames.mostFrames; ++stepped) {
            script.play(stepped, *screen);
            if (board->state == kBoardEnded || director->isPaused()) break;
            *clock += kFrame;
            drawFrame();
        }
        *hash = hashBattleState(*board);
    }

    // Off the stage, so that nothing of it runs in the undrawn battle.
    director->replaceScene(ember::Scene::create());
    *clock += kFrame;
    director->mainLoop();
    director->setTimeSource({});
    return frames;
}

std::uint64_t fightUndrawn(const Options& options, int* frames)
{
    BattleStepper stepper(replaystage::kSeed, kFrameSeconds);
    BattleScene* screen = stepper.openBattle(BattleStart::New, BoardArt::Mode::Full);
    if (!screen) return 0;
    *frames = replaystage::full::fightToTheEnd(stepper, *screen, options.frames.mostFrames);
    return stepper.hash();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: drawn_battle_bench [--stage full|waves] [--divisor D] [--rectangles] %s\n",
                     drawnframes::kUsage);
        return 2;
    }
    std::string cores;
    if (!drawnframes::prepareProcess(options.frames, "drawn_battle_bench", &cores)) return 2;
    ember::HeadlessGLView* view = drawnframes::openView(kWidth, kHeight, "drawn_battle_bench");
    if (!view) return 1;
    ember::Director* director = ember::Director::getInstance();

    const bool waves = options.stage == "waves";
    const std::string& resources = options.frames.resources;
    benchstage::StageFolder folder(waves ? replaystage::full::waves::tables() : replaystage::full::tables(), resources);
    const auto setUpGame = [&](GameData& game) {
        if (waves) {
            replaystage::full::waves::setUpGame(game, options.divisor);
        } else {
            replaystage::full::setUpGame(game, options.divisor);
        }
    };

    const std::string loadBefore = drawnframes::loadAverage();
    MissingArt missingArt;
    folder.reset(setUpGame, replaystage::full::setUpParty);
    std::uint64_t drawnHash = 0;
    double buildMs = 0;
    FirstUses uses(director->getTextureCache(), resources);
    const std::vector<Frame> frames = fightDrawn(options, uses, &drawnHash, &buildMs);
    const drawnframes::RunFacts facts = drawnframes::factsAtEnd(cores, loadBefore, buildMs, director->getTextureCache());
    const std::vector<std::string> missing = missingArt.take();
    if (frames.size() < 2) {
        std::fprintf(stderr, "drawn_battle_bench: the battle screen could not be built\n");
        return 1;
    }

    folder.reset(setUpGame, replaystage::full::setUpParty);
    int undrawnFrames = 0;
    const std::uint64_t undrawnHash = fightUndrawn(options, &undrawnFrames);
    ember::PoolManager::getInstance()->getCurrentPool()->clear();

    std::printf("drawn battle: %s, divisor %.2f, %dx%d, %s\n",
                waves ? "full stage in three waves" : "full stage", options.divisor, kWidth, kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const size_t lateUses = drawnframes::printReport("whole battle", frames, options.frames, facts, kScreenPixels, uses,
                                                     director->getTextureCache());

    const int drawnFrames = static_cast<int>(frames.size()) - 1;
    const bool same = drawnHash == undrawnHash && drawnFrames == undrawnFrames;
    std::printf("battle hash drawn 0x%016" PRIx64 " (%d frames), undrawn 0x%016" PRIx64 " (%d frames): %s\n", drawnHash,
                drawnFrames, undrawnHash, undrawnFrames, same ? "same" : "DIFFERENT");
    if (!options.frames.csv.empty()) drawnframes::writeCsv(options.frames.csv, frames);

    if (!missing.empty()) {
        std::printf("\nart missing from %s: %zu pieces, a stand-in drawn for each; the first: %s",
                    resources.c_str(), missing.size(), missing.front().c_str());
    }

    director->end();
    director->mainLoop();
    if (!same) return 1;
    if (!missing.empty()) return 4;
    return lateUses == 0 ? 0 : 3;
}

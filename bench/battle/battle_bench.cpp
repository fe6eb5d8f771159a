// How fast a whole battle runs headless: the replay test's stage of 20
// against 20, and the full stage with every class and skill family from
// each starting speed, on the battle screen, stepped at 1/60 s frames on one
// thread with the same seed and inputs, effects and sounds switched on
// (sounds go to silent services), nothing drawn. An offscreen GL context is
// current, as in the tests, so the few textures the nodes want are made once
// and kept. Stand-in art: particles without emission, labels without
// layout, animations without frames; so this measures the rules and the
// actions, not what a drawn frame costs. Reports the battle's own seconds
// (each frame's 1/60 s over the speed divisor it ran at) per wall-clock
// second, frames per wall-clock second and per second of this thread's CPU
// time and, from one more run outside the timing, the most nodes alive in
// the scene at once.
//
//   battle_bench [--most-frames N] [Google Benchmark's options]
//
// --most-frames cuts every battle after N frames: the short run the test
// suite makes, which fights only the start of each battle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <time.h>

#include "BenchStage.h"
#include "DrawnFrames.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/renderer/Configuration.h"
#include "ember/platform/linux/HeadlessGLContext.h"
#include "game/battle/replay/BattleStepper.h"
#include "game/battle/ReplayStage.h"

namespace {

// This thread's CPU time in seconds: what a busy machine disturbs least.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Frames a battle may last; --most-frames lowers it.
int g_mostFrames = 40000;
constexpr double kFrameSeconds = 1.0 / 60.0;

// A current GL context when the machine has one, so that the textures the
// nodes want are made once and kept.
struct CurrentContext
{
    CurrentContext()
    {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        std::string error;
        context = ember::HeadlessGLContext::create(16, 16, &error);
        if (context && context->makeCurrent()) {
            ember::Configuration::getInstance()->gatherGPUInfo();
        } else {
            std::fprintf(stderr, "battle_bench: no GL context (%s); nodes go without textures\n",
                         error.c_str());
        }
    }

    std::unique_ptr<ember::HeadlessGLContext> context;
};

// The context first, then the stage's folder (stand-in art).
class StageFolder : private CurrentContext, public benchstage::StageFolder
{
public:
    explicit StageFolder(const gametest::FixtureTables& tables) : benchstage::StageFolder(tables) {}
};

using drawnframes::countNodes;

// One stage's battle: how its game and party are set up, and how it is
// fought to its end (with a call before each frame).
struct Stage
{
    std::function<void(GameData&)> setUpGame;
    std::function<void(UserData&)> setUpParty;
    std::function<int(BattleStepper&, BattleScene&, const std::function<void()>&)> fight;
};

// Fights the stage once per iteration, building and tearing down the screen
// outside the timing, and reports the counters; `countPeak` adds one more
// run outside the timing for the most nodes alive at once.
void runStage(benchmark::State& state, StageFolder& folder, const Stage& stage, bool countPeak)
{
    double simulated = 0.0;
    double steppedFrames = 0.0;
    double cpuSeconds = 0.0;
    int frames = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset(stage.setUpGame, stage.setUpParty);
        auto stepper = std::make_unique<BattleStepper>(replaystage::kSeed);
        BattleScene* screen = stepper->openBattle(BattleStart::New, BoardArt::Mode::StandIn);
        state.ResumeTiming();
        if (!screen) {
            state.SkipWithError("the battle screen could not be built");
            break;
        }
        // A frame at divisor d is 1/60 s of play and 1/60 / d s of the
        // battle's own time. The call before a frame sees the divisor it
        // runs at; the call after the last frame (the end test) adds none.
        double battleSeconds = 0.0;
        double lastFrameSeconds = 0.0;
        int calls = 0;
        const double cpuAtStart = threadCpuSeconds();
        frames = stage.fight(*stepper, *screen, [&] {
            lastFrameSeconds = kFrameSeconds / GameData::getInstance()->battleSpeed;
            battleSeconds += lastFrameSeconds;
            ++calls;
        });
        cpuSeconds += threadCpuSeconds() - cpuAtStart;
        if (calls > frames) battleSeconds -= lastFrameSeconds;
        state.PauseTiming();
        hash = stepper->hash();
        stepper.reset();
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
        steppedFrames += frames;
        simulated += battleSeconds;
    }
    if (countPeak) {
        int peak = 0;
        folder.reset(stage.setUpGame, stage.setUpParty);
        auto stepper = std::make_unique<BattleStepper>(replaystage::kSeed);
        if (BattleScene* screen = stepper->openBattle(BattleStart::New, BoardArt::Mode::StandIn)) {
            stage.fight(*stepper, *screen, [&] { peak = std::max(peak, countNodes(stepper->scene())); });
        }
        stepper.reset();
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        state.counters["peak_nodes"] = peak;
    }
    // The replay tests' recorded state, to compare across build types.
    char label[40];
    std::snprintf(label, sizeof label, "hash 0x%016" PRIx64, hash);
    state.SetLabel(label);
    state.counters["frames"] = frames;
    state.counters["simulated_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(steppedFrames, benchmark::Counter::kIsRate);
    if (cpuSeconds > 0.0) state.counters["frames_per_cpu_s"] = steppedFrames / cpuSeconds;
}

void BM_ReplayBattle(benchmark::State& state)
{
    static StageFolder folder(replaystage::tables());
    const Stage stage {replaystage::setUpGame, replaystage::setUpParty,
                       [](BattleStepper& stepper, BattleScene& screen, const std::function<void()>& eachFrame) {
                           return replaystage::fightToTheEnd(stepper, screen, g_mostFrames, eachFrame);
                       }};
    runStage(state, folder, stage, false);
}

BENCHMARK(BM_ReplayBattle)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr float kDivisors[] = {1.0f, 0.5f, 2.0f};

// The full stage from each starting speed (argument: 0 normal, 1 fast, 2
// slow).
void BM_FullBattle(benchmark::State& state)
{
    static StageFolder folder(replaystage::full::tables());
    const float divisor = kDivisors[state.range(0)];
    const Stage stage {
        [divisor](GameData& game) { replaystage::full::setUpGame(game, divisor); },
        replaystage::full::setUpParty,
        [](BattleStepper& stepper, BattleScene& screen, const std::function<void()>& eachFrame) {
            return replaystage::full::fightToTheEnd(stepper, screen, g_mostFrames, eachFrame);
        }};
    runStage(state, folder, stage, true);
}

BENCHMARK(BM_FullBattle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes --most-frames out of the arguments; false when its value is not a
// positive number.
bool takeMostFrames(int* argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--most-frames") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= *argc || (g_mostFrames = std::atoi(argv[i + 1])) < 1) return false;
        ++i;
    }
    *argc = kept;
    argv[kept] = nullptr;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!takeMostFrames(&argc, argv)) {
        std::fprintf(stderr, "battle_bench: --most-frames takes a number of frames above 0\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

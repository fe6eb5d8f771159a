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
//                      [--rectangles] [--whole-effects]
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
// same pixels at a higher cost. --whole-effects tells the battle its GL
// renderer is not a software one, so it draws every effect as on a GPU.
// Then what the battle first used after frame 0 (the frame its screen
// enters): textures, GL programs, files and draw states. Exits 1 when the
// hashes differ or nothing could be drawn, 4 when any of the battle's art
// was missing (a stand-in drawn in its place measures nothing), 3 when any
// of those was first used after frame 0.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <GLES2/gl2.h>

#include "BenchStage.h"
#include "FirstUses.h"
#include "GLCounts.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Console.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/TextureCache.h"
#include "ember/renderer/TrianglesCommand.h"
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

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr double kScreenPixels = double(kWidth) * kHeight;
// The director counts whole microseconds; the stepper gets the same frame.
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr float kFrameSeconds = 16667.0f / 1000000.0f;

struct Options
{
    int lpThreads = -1; // unset: llvmpipe's own choice
    int cores = 0;      // 0: as started
    float divisor = 1.0f;
    int window = 60;
    int mostFrames = 40000;
    std::string stage = "full";
    bool coverage = true;
    bool breakdown = false;
    bool rectangles = false;
    bool wholeEffects = false;
    std::string csv;
    std::string resources = EMBER_BENCH_RESOURCES;
    std::set<int> dumpFrames;
    std::string dumpDir;
};

// The art the battle did not find: the game logs each name it misses once,
// with a stand-in in its place.
class MissingArt
{
public:
    MissingArt()
    {
        _console.setSendDebugStrings(true);
        ember::Console::setLogConsole(&_console);
    }
    ~MissingArt() { ember::Console::setLogConsole(nullptr); }

    // The log lines naming art missing since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> missing;
        for (std::string& line : _console.takePendingStrings()) {
            if (line.find("; a stand-in is shown") != std::string::npos) missing.push_back(std::move(line));
        }
        return missing;
    }

private:
    ember::Console _console;
};

std::set<int> frameList(const char* text)
{
    std::set<int> frames;
    for (const char* at = text; *at;) {
        char* end = nullptr;
        const long frame = std::strtol(at, &end, 10);
        if (end == at) break;
        frames.insert(static_cast<int>(frame));
        at = *end == ',' ? end + 1 : end;
    }
    return frames;
}

bool parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto next = [&] { return value ? argv[++i] : nullptr; };
        if (arg == "--lp-threads" && value) options->lpThreads = std::atoi(next());
        else if (arg == "--cores" && value) options->cores = std::atoi(next());
        else if (arg == "--divisor" && value) options->divisor = static_cast<float>(std::atof(next()));
        else if (arg == "--window" && value) options->window = std::max(1, std::atoi(next()));
        else if (arg == "--most-frames" && value) options->mostFrames = std::max(1, std::atoi(next()));
        else if (arg == "--csv" && value) options->csv = next();
        else if (arg == "--stage" && value) options->stage = next();
        else if (arg == "--resources" && value) options->resources = next();
        else if (arg == "--no-coverage") options->coverage = false;
        else if (arg == "--breakdown") options->breakdown = true;
        else if (arg == "--rectangles") options->rectangles = true;
        else if (arg == "--whole-effects") options->wholeEffects = true;
        else if (arg == "--dump-frames" && value) options->dumpFrames = frameList(next());
        else if (arg == "--dump-dir" && value) options->dumpDir = next();
        else return false;
    }
    return !options->resources.empty() && (options->stage == "full" || options->stage == "waves");
}

// Keeps the process on the first `cores` cores it may use; threads made
// later (llvmpipe's) inherit that.
bool pinToCores(int cores, std::string* which)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &chosen);
        *which += (taken++ ? "," : "") + std::to_string(cpu);
    }
    return taken == cores && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// This thread's time in the kernel (ms) and its page faults so far.
struct KernelShare
{
    double systemMs = 0;
    long faults = 0;
};

KernelShare threadKernelShare()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3,
            usage.ru_minflt + usage.ru_majflt};
}

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Pixels and commands of one texture in one frame.
struct TextureShare
{
    double pixels = 0;
    int commands = 0;
    int draws = 0;
    int triangles = 0;
};
using Breakdown = std::map<GLuint, TextureShare>;

// One picture of a texture: the texel rectangle a one-quad command draws
// (a batch of many quads counts as one picture of its own).
struct Picture
{
    GLuint texture = 0;
    int u0 = 0, v0 = 0, u1 = 0, v1 = 0; // texture coordinates in 1/65536, all -1 for a batch
    bool operator<(const Picture& other) const
    {
        return std::tie(texture, u0, v0, u1, v1) < std::tie(other.texture, other.u0, other.v0, other.u1, other.v1);
    }
};
using PictureBreakdown = std::map<Picture, TextureShare>;

struct Frame
{
    double start = 0;      // ms, the steady clock as the frame begins
    double wall = 0;       // ms, the director's frame and the finish
    double processCpu = 0; // ms, every thread (llvmpipe's too)
    double mainCpu = 0;    // ms, this thread
    double updateCpu = 0;  // ms of mainCpu in the scheduler's update
    double mainSystem = 0; // ms of mainCpu in the kernel
    long mainFaults = 0;   // page faults of this thread (memory first touched)
    double finish = 0;     // ms of wall waiting in glFinish
    std::int64_t draws = 0;
    std::int64_t binds = 0;
    std::int64_t batches = 0; // the renderer's own count of its draw calls
    std::int64_t triangles = 0;
    std::int64_t skipped = 0;
    double blended = 0; // pixels
    double opaque = 0;
    int nodes = 0;
    Breakdown textures; // with --breakdown
    PictureBreakdown pictures;
    double faded = 0; // pixels of commands whose every vertex is fully transparent
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// The texture's file within the resources, or its GL name.
std::string textureName(const std::map<GLuint, std::string>& names, GLuint texture, const std::string& resources)
{
    const auto found = names.find(texture);
    std::string name = found != names.end() ? found->second : "texture " + std::to_string(texture);
    if (name.rfind(resources + "/", 0) == 0) name.erase(0, resources.size() + 1);
    return name;
}

// A table's rule under its header, for columns of these widths.
void printRule(std::initializer_list<int> widths)
{
    for (int width : widths) std::printf("|%s", std::string(static_cast<size_t>(width) + 2, '-').c_str());
    std::printf("|\n");
}

template <typename Field>
std::vector<double> column(const std::vector<Frame>& frames, size_t first, size_t last, Field field)
{
    std::vector<double> values;
    for (size_t i = first; i < last; ++i) values.push_back(double(field(frames[i])));
    return values;
}

void printRow(const char* name, const std::vector<double>& values, int decimals)
{
    const double mx = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    std::printf("| %-32s | %10.*f | %10.*f | %10.*f |\n", name, decimals, percentile(values, 0.5), decimals,
                percentile(values, 0.95), decimals, mx);
}

void printRange(const char* title, const std::vector<Frame>& frames, size_t first, size_t last)
{
    std::printf("\n%s: frames %zu-%zu (%zu)\n\n", title, first, last - 1, last - first);
    std::printf("| %-32s | %10s | %10s | %10s |\n", "per frame", "median", "p95", "max");
    printRule({32, 10, 10, 10});
    printRow("wall ms", column(frames, first, last, [](const Frame& f) { return f.wall; }), 1);
    printRow("CPU ms, all threads", column(frames, first, last, [](const Frame& f) { return f.processCpu; }), 1);
    printRow("CPU ms, main thread", column(frames, first, last, [](const Frame& f) { return f.mainCpu; }), 1);
    printRow("  of it in update", column(frames, first, last, [](const Frame& f) { return f.updateCpu; }), 1);
    printRow("wall ms in glFinish", column(frames, first, last, [](const Frame& f) { return f.finish; }), 1);
    printRow("draw calls", column(frames, first, last, [](const Frame& f) { return f.draws; }), 0);
    printRow("  of them batched by the renderer", column(frames, first, last, [](const Frame& f) { return f.batches; }),
             0);
    printRow("texture binds", column(frames, first, last, [](const Frame& f) { return f.binds; }), 0);
    printRow("triangles", column(frames, first, last, [](const Frame& f) { return f.triangles; }), 0);
    printRow("blended screens (overdraw)",
             column(frames, first, last, [](const Frame& f) { return f.blended / kScreenPixels; }), 2);
    printRow("opaque screens", column(frames, first, last, [](const Frame& f) { return f.opaque / kScreenPixels; }),
             2);
    printRow("drawables skipped", column(frames, first, last, [](const Frame& f) { return f.skipped; }), 0);
    printRow("live nodes", column(frames, first, last, [](const Frame& f) { return f.nodes; }), 0);
}

// The `window` consecutive frames (from frame 1) with the most process CPU.
size_t heaviestStart(const std::vector<Frame>& frames, size_t window)
{
    if (frames.size() <= window + 1) return 1;
    double sum = 0;
    for (size_t i = 1; i < 1 + window; ++i) sum += frames[i].processCpu;
    double best = sum;
    size_t start = 1;
    for (size_t i = 1 + window; i < frames.size(); ++i) {
        sum += frames[i].processCpu - frames[i - window].processCpu;
        if (sum > best) {
            best = sum;
            start = i - window + 1;
        }
    }
    return start;
}

Picture pictureOf(const ember::TrianglesCommand& command)
{
    Picture picture{command.getTextureID(), -1, -1, -1, -1};
    if (command.getVertexCount() != 4) return picture;
    const ember::V3F_C4B_T2F* vertices = command.getVertices();
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
        u0 = std::min(u0, vertices[i].texCoords.u);
        v0 = std::min(v0, vertices[i].texCoords.v);
        u1 = std::max(u1, vertices[i].texCoords.u);
        v1 = std::max(v1, vertices[i].texCoords.v);
    }
    auto fixed = [](float t) { return static_cast<int>(t * 65536.0f + 0.5f); };
    picture.u0 = fixed(u0);
    picture.v0 = fixed(v0);
    picture.u1 = fixed(u1);
    picture.v1 = fixed(v1);
    return picture;
}

void printBreakdown(const std::vector<Frame>& frames, size_t first, size_t last,
                    const std::map<GLuint, std::string>& names, const std::string& resources,
                    ember::TextureCache* textureCache)
{
    Breakdown total;
    for (size_t i = first; i < last; ++i) {
        for (const auto& [texture, share] : frames[i].textures) {
            total[texture].pixels += share.pixels;
            total[texture].commands += share.commands;
            total[texture].draws += share.draws;
            total[texture].triangles += share.triangles;
        }
    }
    // By pixels, then by draw calls (custom drawing counts no pixels).
    std::vector<std::pair<GLuint, TextureShare>> sorted(total.begin(), total.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.pixels != b.second.pixels ? a.second.pixels > b.second.pixels : a.second.draws > b.second.draws;
    });
    const double count = double(last - first);
    std::printf("\ntextures covering the most in the heaviest stretch (per frame: screens covered, commands, "
                "draw calls with the texture bound, triangles)\n\n");
    std::printf("| %-40s | %8s | %8s | %8s | %9s |\n", "texture", "screens", "commands", "draws", "triangles");
    printRule({40, 8, 8, 8, 9});
    for (size_t i = 0; i < sorted.size() && i < 30; ++i) {
        std::printf("| %-40s | %8.2f | %8.0f | %8.0f | %9.0f |\n", textureName(names, sorted[i].first, resources).c_str(),
                    sorted[i].second.pixels / count / kScreenPixels, sorted[i].second.commands / count,
                    sorted[i].second.draws / count, sorted[i].second.triangles / count);
    }

    PictureBreakdown pictures;
    double faded = 0;
    for (size_t i = first; i < last; ++i) {
        faded += frames[i].faded;
        for (const auto& [picture, share] : frames[i].pictures) {
            pictures[picture].pixels += share.pixels;
            pictures[picture].commands += share.commands;
        }
    }
    std::vector<std::pair<Picture, TextureShare>> byPixels(pictures.begin(), pictures.end());
    std::sort(byPixels.begin(), byPixels.end(),
              [](const auto& a, const auto& b) { return a.second.pixels > b.second.pixels; });
    std::printf("\npictures covering the most (texel rectangle of a one-quad command; \"batch\" for the rest; "
                "per frame)\n\n");
    std::printf("| %-40s | %-22s | %8s | %8s |\n", "texture", "texels", "screens", "commands");
    printRule({40, 22, 8, 8});
    for (size_t i = 0; i < byPixels.size() && i < 40; ++i) {
        const Picture& picture = byPixels[i].first;
        const std::string name = textureName(names, picture.texture, resources);
        const auto found = names.find(picture.texture);
        char texels[64] = "batch";
        const ember::Texture2D* texture = found != names.end() ? textureCache->getTextureForKey(found->second) : nullptr;
        if (picture.u0 >= 0) {
            const double w = texture ? texture->getPixelsWide() : 1, h = texture ? texture->getPixelsHigh() : 1;
            std::snprintf(texels, sizeof texels, "%.0f,%.0f %.0fx%.0f", picture.u0 * w / 65536, picture.v0 * h / 65536,
                          (picture.u1 - picture.u0) * w / 65536, (picture.v1 - picture.v0) * h / 65536);
        }
        std::printf("| %-40s | %-22s | %8.3f | %8.1f |\n", name.c_str(), texels,
                    byPixels[i].second.pixels / count / kScreenPixels, byPixels[i].second.commands / count);
    }
    std::printf("\nfully transparent commands (every vertex at alpha 0): %.3f screens a frame\n",
                faded / count / kScreenPixels);
}

void writeCsv(const std::string& path, const std::vector<Frame>& frames)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "drawn_battle_bench: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(out, "frame,start_ms,wall_ms,cpu_ms,main_cpu_ms,update_cpu_ms,main_system_ms,main_faults,"
                      "finish_ms,draw_calls,batches,texture_binds,blended_px,opaque_px,skipped,nodes,triangles\n");
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        std::fprintf(out,
                     "%zu,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%ld,%.3f,%" PRId64 ",%" PRId64 ",%" PRId64 ",%.0f,%.0f,%" PRId64
                     ",%d,%" PRId64 "\n",
                     i, f.start, f.wall, f.processCpu, f.mainCpu, f.updateCpu, f.mainSystem, f.mainFaults, f.finish, f.draws,
                     f.batches, f.binds, f.blended, f.opaque, f.skipped, f.nodes, f.triangles);
    }
    std::fclose(out);
}

// FNV-1a over the frame's bytes.
std::uint64_t pixelHash(const std::vector<std::uint8_t>& pixels)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t byte : pixels) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
}

// Reads the frame back, prints its hash and writes it (top row first, no
// alpha) when a folder is given.
void dumpFrame(const ember::HeadlessGLView& view, int frame, const std::string& folder)
{
    const std::vector<std::uint8_t> pixels = view.readPixels(0, 0, kWidth, kHeight);
    std::printf("frame %d pixels 0x%016" PRIx64 "\n", frame, pixelHash(pixels));
    if (folder.empty() || pixels.empty()) return;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/frame_%04d.ppm", folder.c_str(), frame);
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::fprintf(stderr, "drawn_battle_bench: cannot write %s\n", path);
        return;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) std::fwrite(&pixels[(static_cast<size_t>(y) * kWidth + x) * 4], 1, 3, out);
    }
    std::fclose(out);
}

std::string loadAverage()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
}

std::string lastLine(const std::string& text)
{
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Fights the stage drawn, frame by frame; the per-frame figures (frame 0
// is the one the screen enters in) and the board's state hash at the end.
// `uses` learns what each frame used first (the screen's building counts
// as frame 0).
std::vector<Frame> fightDrawn(const Options& options, FirstUses& uses, std::uint64_t* hash, double* buildMs)
{
    ember::Director* director = ember::Director::getInstance();
    ember::Renderer* renderer = director->getRenderer();
    renderer->setCountsCoverage(options.coverage);
    Breakdown textures;
    PictureBreakdown pictures;
    double faded = 0;
    std::map<GLuint, int> drawsByTexture;
    if (options.breakdown) {
        renderer->setCoverageListener([&](const ember::TrianglesCommand& command, double pixels) {
            TextureShare& share = textures[command.getTextureID()];
            share.pixels += pixels;
            share.triangles += command.getIndexCount() / 3;
            ++share.commands;
            TextureShare& picture = pictures[pictureOf(command)];
            picture.pixels += pixels;
            ++picture.commands;
            const ember::V3F_C4B_T2F* vertices = command.getVertices();
            if (std::all_of(vertices, vertices + command.getVertexCount(),
                            [](const ember::V3F_C4B_T2F& v) { return v.colors.a == 0; })) {
                faded += pixels;
            }
        });
        GLCounts::drawsByTexture = &drawsByTexture;
    }

    auto clock = std::make_shared<ember::Director::Clock::time_point>(ember::Director::Clock::now());
    director->setTimeSource([clock] { return *clock; });

    const double buildStart = wallMs();
    if (options.rectangles) rectangleframes::loadWithoutMeshes(rectangleframes::effectSheets(options.resources));
    // The battle asks the configuration which renderer draws.
    if (options.wholeEffects) ember::Configuration::getInstance()->setValue("gl.renderer", ember::Value("a GPU"));
    GameRandom::shared().seed(replaystage::kSeed);
    BattleScene* screen = BattleScene::create(BoardArt::Mode::Full);
    *buildMs = wallMs() - buildStart;
    if (!screen || !screen->board) return {};
    if (options.rectangles) rectangleframes::drawMapWhole(screen);
    ember::Scene* scene = ember::Scene::create();
    scene->addChild(screen);
    director->runWithScene(scene);
    BattleBoard* board = screen->board;

    // The main thread's CPU where the scheduler's update begins and ends.
    double updateStart = 0, updateEnd = 0;
    ember::EventDispatcher* events = director->getEventDispatcher();
    auto* before = events->addCustomEventListener(ember::Director::EVENT_BEFORE_UPDATE, [&](ember::EventCustom*) {
        updateStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    });
    auto* after = events->addCustomEventListener(ember::Director::EVENT_AFTER_UPDATE, [&](ember::EventCustom*) {
        updateEnd = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    });

    std::vector<Frame> frames;
    replaystage::full::ScriptPlayer script;
    auto drawFrame = [&] {
        Frame frame;
        updateStart = updateEnd = 0;
        const std::int64_t draws = GLCounts::draws, binds = GLCounts::binds;
        const double wall = wallMs(), process = cpuMs(CLOCK_PROCESS_CPUTIME_ID), main = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const KernelShare kernel = threadKernelShare();
        director->mainLoop();
        const double finishStart = wallMs();
        glFinish();
        frame.finish = wallMs() - finishStart;
        frame.start = wall;
        frame.wall = wallMs() - wall;
        frame.processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
        frame.mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - main;
        const KernelShare kernelAfter = threadKernelShare();
        frame.mainSystem = kernelAfter.systemMs - kernel.systemMs;
        frame.mainFaults = kernelAfter.faults - kernel.faults;
        frame.updateCpu = updateEnd - updateStart;
        frame.draws = GLCounts::draws - draws;
        frame.binds = GLCounts::binds - binds;
        frame.batches = renderer->getDrawnBatches();
        frame.triangles = renderer->getDrawnVertices() / 3;
        frame.skipped = renderer->getSkippedDrawables();
        frame.blended = renderer->getBlendedPixels();
        frame.opaque = renderer->getOpaquePixels();
        frame.nodes = benchstage::countNodes(scene) - 1;
        uses.endFrame(static_cast<int>(frames.size()));
        for (const auto& [texture, count] : drawsByTexture) textures[texture].draws += count;
        drawsByTexture.clear();
        frame.textures.swap(textures);
        textures.clear();
        frame.pictures.swap(pictures);
        pictures.clear();
        frame.faded = faded;
        faded = 0;
        frames.push_back(std::move(frame));
        // Outside the frame's figures.
        const int number = static_cast<int>(frames.size()) - 1;
        if (options.dumpFrames.count(number)) {
            dumpFrame(*static_cast<ember::HeadlessGLView*>(director->getOpenGLView()), number, options.dumpDir);
        }
    };

    // Frame 0: the screen enters (the clock stands still), then the battle.
    drawFrame();
    for (int stepped = 0; stepped < options.mostFrames; ++stepped) {
        script.play(stepped, *screen);
        if (board->state == kBoardEnded || director->isPaused()) break;
        *clock += kFrame;
        drawFrame();
    }
    *hash = hashBattleState(*board);

    events->removeEventListener(before);
    events->removeEventListener(after);
    renderer->setCoverageListener({});
    GLCounts::drawsByTexture = nullptr;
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
    *frames = replaystage::full::fightToTheEnd(stepper, *screen, options.mostFrames);
    return stepper.hash();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: drawn_battle_bench [--stage full|waves] [--lp-threads N] [--cores N] [--divisor D] "
                             "[--csv FILE] [--window N] [--most-frames N] [--resources DIR] [--no-coverage] "
                             "[--breakdown] [--dump-frames N,N,... [--dump-dir DIR]] [--rectangles] [--whole-effects]\n");
        return 2;
    }
    if (options.lpThreads >= 0) setenv("LP_NUM_THREADS", std::to_string(options.lpThreads).c_str(), 1);
    std::string cores = "all allowed";
    if (options.cores > 0) {
        cores.clear();
        if (!pinToCores(options.cores, &cores)) {
            std::fprintf(stderr, "drawn_battle_bench: cannot pin to %d cores\n", options.cores);
            return 2;
        }
    }
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);

    std::string error;
    ember::HeadlessGLView* view = ember::HeadlessGLView::create(kWidth, kHeight, &error);
    if (!view) {
        std::fprintf(stderr, "drawn_battle_bench: no offscreen GL view: %s\n", error.c_str());
        return 1;
    }
    ember::Director* director = ember::Director::getInstance();
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0f / 60.0f);
    view->setDesignResolutionSize(kWidth, kHeight, ember::ResolutionPolicy::SHOW_ALL);
    GLCounts::install();

    const bool waves = options.stage == "waves";
    benchstage::StageFolder folder(waves ? replaystage::full::waves::tables() : replaystage::full::tables(),
                                   options.resources);
    const auto setUpGame = [&](GameData& game) {
        if (waves) {
            replaystage::full::waves::setUpGame(game, options.divisor);
        } else {
            replaystage::full::setUpGame(game, options.divisor);
        }
    };

    const std::string loadBefore = loadAverage();
    MissingArt missingArt;
    folder.reset(setUpGame, replaystage::full::setUpParty);
    std::uint64_t drawnHash = 0;
    double buildMs = 0;
    FirstUses uses(director->getTextureCache(), options.resources);
    const std::vector<Frame> frames = fightDrawn(options, uses, &drawnHash, &buildMs);
    const std::string loadAfter = loadAverage();
    const std::vector<std::string> missing = missingArt.take();
    const std::string textureReport = director->getTextureCache()->getCachedTextureInfo();
    const std::string textures = lastLine(textureReport);
    if (frames.size() < 2) {
        std::fprintf(stderr, "drawn_battle_bench: the battle screen could not be built\n");
        return 1;
    }

    folder.reset(setUpGame, replaystage::full::setUpParty);
    int undrawnFrames = 0;
    const std::uint64_t undrawnHash = fightUndrawn(options, &undrawnFrames);
    ember::PoolManager::getInstance()->getCurrentPool()->clear();

    const char* lp = std::getenv("LP_NUM_THREADS");
    std::printf("drawn battle: %s, divisor %.2f, %dx%d, %s\n",
                waves ? "full stage in three waves" : "full stage", options.divisor, kWidth, kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("LP_NUM_THREADS %s, cores %s (of %ld online); load average %s before, %s after\n", lp ? lp : "unset",
                cores.c_str(), sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(), loadAfter.c_str());
    std::printf("screen built in %.0f ms; frame 0 (entering) %.1f ms wall, %.1f ms CPU; %s\n", buildMs, frames[0].wall,
                frames[0].processCpu, textures.c_str());
    if (!options.coverage) std::printf("coverage not counted (--no-coverage)\n");

    const size_t window = std::min(static_cast<size_t>(options.window), frames.size() - 1);
    const size_t heavy = heaviestStart(frames, window);
    printRange("whole battle", frames, 1, frames.size());
    printRange("heaviest stretch (most CPU)", frames, heavy, heavy + window);
    const auto worst = std::max_element(frames.begin() + 1, frames.end(),
                                        [](const Frame& a, const Frame& b) { return a.wall < b.wall; });
    if (options.breakdown) printBreakdown(frames, heavy, heavy + window, cachedTextureNames(director->getTextureCache()),
                                           options.resources, director->getTextureCache());
    std::printf("\n");
    size_t lateUses = FirstUses::print("textures", uses.texturesAfter(0));
    lateUses += FirstUses::print("GL programs", uses.programsAfter(0));
    lateUses += FirstUses::print("files", uses.filesAfter(0));
    lateUses += FirstUses::print("draw states", uses.statesAfter(0));
    std::printf("\nslowest frame after the first: %zu, %.1f ms wall, %.1f ms CPU\n",
                static_cast<size_t>(worst - frames.begin()), worst->wall, worst->processCpu);

    const int drawnFrames = static_cast<int>(frames.size()) - 1;
    const bool same = drawnHash == undrawnHash && drawnFrames == undrawnFrames;
    std::printf("battle hash drawn 0x%016" PRIx64 " (%d frames), undrawn 0x%016" PRIx64 " (%d frames): %s\n", drawnHash,
                drawnFrames, undrawnHash, undrawnFrames, same ? "same" : "DIFFERENT");
    if (!options.csv.empty()) writeCsv(options.csv, frames);

    if (!missing.empty()) {
        std::printf("\nart missing from %s: %zu pieces, a stand-in drawn for each; the first: %s",
                    options.resources.c_str(), missing.size(), missing.front().c_str());
    }

    director->end();
    director->mainLoop();
    if (!same) return 1;
    if (!missing.empty()) return 4;
    return lateUses == 0 ? 0 : 3;
}

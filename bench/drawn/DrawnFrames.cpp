/*
 * Measures drawn frames one at a time and turns the figures into tables and a CSV. A run goes
 * through prepareProcess, which sets environment variables and core affinity that must be in place
 * before a GL context exists, then openView, which makes the view and installs the GL call
 * counters. A FrameMeter then runs one director loop per drawFrame call, while its listeners
 * gather tallies that drawFrame moves into the returned Frame. The printing functions work on the
 * collected vector, where index 0 is the frame the screen enters in; printReport keeps that one
 * out of its ranges.
 */
#include "DrawnFrames.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "GLCounts.h"
#include "FirstUses.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Node.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"
#include "ember/renderer/TrianglesCommand.h"

namespace drawnframes {

namespace {

// Reads numbers separated by commas and stops at the first thing that is not a number, so "3,10,x"
// gives 3 and 10. The set drops duplicates, and the order given does not matter.
std::set<int> frameList(const char* text)
{
    std::set<int> frames;
    for (const char* at = text; *at;) {
        char* end = nullptr;
        const long frame = std::strtol(at, &end, 10);
        // strtol leaves end at the start when it finds no number; without this break the loop
        // would stay on the same character for ever.
        if (end == at) break;
        frames.insert(static_cast<int>(frame));
        at = *end == ',' ? end + 1 : end;
    }
    return frames;
}

// Keeps the process on the first `cores` cores it may use; threads made
// later (llvmpipe's) inherit that.
bool pinToCores(int cores, std::string* which)
{
    // Cores are picked from those the process may already use, so a narrower affinity set from
    // outside is respected. With 2, 3 and 6 allowed, asking for two gives "2,3".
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
    // With fewer allowed cores than asked for this returns false before the affinity is touched,
    // although `which` has been added to by then.
    return taken == cores && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

// A running total in milliseconds for the given CPU clock; drawFrame reads it before and after the
// work and keeps the difference.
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

// RUSAGE_THREAD counts the calling thread alone, so a rasteriser's worker threads do not show
// here. Minor and major faults are added together.
KernelShare threadKernelShare()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3,
            usage.ru_minflt + usage.ru_majflt};
}

// The steady clock never jumps when the system time is set, but its zero is arbitrary: the values
// mean something just as differences.
double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Takes the nearest rank, without interpolating, from a copy that it may sort. For ten values p
// 0.95 gives 0.95 * 9 + 0.5 = 9.05, so index 9, the largest; p 0.5 gives index 5, the upper of the
// two in the middle.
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
    // rfind limited to position 0 is a test for the prefix; names from outside the resources keep
    // their full path.
    if (name.rfind(resources + "/", 0) == 0) name.erase(0, resources.size() + 1);
    return name;
}

// A table's rule under its header, for columns of these widths.
void printRule(std::initializer_list<int> widths)
{
    // The two extra dashes cover the space that the rows print on either side of a cell.
    for (int width : widths) std::printf("|%s", std::string(static_cast<size_t>(width) + 2, '-').c_str());
    std::printf("|\n");
}

// One figure of the frames from first up to but not including last, as doubles, so that integer
// counts and times go through the same percentile code.
template <typename Field>
std::vector<double> column(const std::vector<Frame>& frames, size_t first, size_t last, Field field)
{
    std::vector<double> values;
    for (size_t i = first; i < last; ++i) values.push_back(double(field(frames[i])));
    return values;
}

// An empty column prints zeros, since max_element on an empty range gives nothing that may be
// read.
void printRow(const char* name, const std::vector<double>& values, int decimals)
{
    const double mx = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    std::printf("| %-32s | %10.*f | %10.*f | %10.*f |\n", name, decimals, percentile(values, 0.5), decimals,
                percentile(values, 0.95), decimals, mx);
}

// The key under which the breakdown adds commands up. Commands without exactly four vertices keep
// -1 in the rectangle, so those of one texture all fall under a single "batch" entry.
Picture pictureOf(const ember::TrianglesCommand& command)
{
    Picture picture{command.getTextureID(), -1, -1, -1, -1};
    if (command.getVertexCount() != 4) return picture;
    const ember::V3F_C4B_T2F* vertices = command.getVertices();
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    // Taking the least and greatest coordinates makes a mirrored quad count as the same picture as
    // the plain one.
    for (int i = 0; i < 4; ++i) {
        u0 = std::min(u0, vertices[i].texCoords.u);
        v0 = std::min(v0, vertices[i].texCoords.v);
        u1 = std::max(u1, vertices[i].texCoords.u);
        v1 = std::max(v1, vertices[i].texCoords.v);
    }
    // Coordinates become whole 65536ths (0.5 gives 32768, 1.0 gives 65536), because integers
    // compare exactly when the picture is used as a key.
    auto fixed = [](float t) { return static_cast<int>(t * 65536.0f + 0.5f); };
    picture.u0 = fixed(u0);
    picture.v0 = fixed(v0);
    picture.u1 = fixed(u1);
    picture.v1 = fixed(v1);
    return picture;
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
    const ember::Size size = view.getFrameSize();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    const std::vector<std::uint8_t> pixels = view.readPixels(0, 0, width, height);
    std::printf("frame %d pixels 0x%016" PRIx64 "\n", frame, pixelHash(pixels));
    // The hash is printed in any case; the file is written just when a folder was named and there
    // are pixels to write.
    if (folder.empty() || pixels.empty()) return;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/frame_%04d.ppm", folder.c_str(), frame);
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    // GL returns the bottom row first and a PPM starts at the top, so the rows are walked
    // downwards. At 960 x 640 the first pixel written lies at byte 639 * 960 * 4 = 2,453,760.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) std::fwrite(&pixels[(static_cast<size_t>(y) * width + x) * 4], 1, 3, out);
    }
    std::fclose(out);
}

} // namespace

// Spells out by hand what Options::take accepts; the two have to be changed together.
const char* const kUsage = "[--lp-threads N] [--cores N] [--window N] [--most-frames N] [--csv FILE] [--resources DIR] "
                           "[--no-coverage] [--breakdown] [--dump-frames N,N,... [--dump-dir DIR]]";

// Tries the argument at *i and moves *i onto the option's value when it takes one, so the caller's
// own ++i lands on the next option: "--window" at 3 with its value at 4 leaves *i at 4. On false
// *i is unchanged, and the caller can test its own options. An option that lacks its value also
// ends in false.
bool Options::take(int argc, char** argv, int* i)
{
    const std::string arg = argv[*i];
    const char* value = *i + 1 < argc ? argv[*i + 1] : nullptr;
    auto next = [&] { return argv[++*i]; };
    // atoi turns text into 0. The window is held at 1 or more because printBreakdown divides by
    // the number of frames in it.
    if (arg == "--lp-threads" && value) lpThreads = std::atoi(next());
    else if (arg == "--cores" && value) cores = std::atoi(next());
    else if (arg == "--window" && value) window = std::max(1, std::atoi(next()));
    else if (arg == "--most-frames" && value) mostFrames = std::max(1, std::atoi(next()));
    else if (arg == "--csv" && value) csv = next();
    else if (arg == "--resources" && value) resources = next();
    else if (arg == "--no-coverage") coverage = false;
    else if (arg == "--breakdown") breakdown = true;
    else if (arg == "--dump-frames" && value) dumpFrames = frameList(next());
    else if (arg == "--dump-dir" && value) dumpDir = next();
    else return false;
    return true;
}

// Has to run before the GL context is made: llvmpipe takes its thread count from the environment,
// and its threads inherit the affinity in force when they start. `which` receives the text the
// report shows for the cores. A failed pinning is the one cause of false.
bool prepareProcess(const Options& options, const char* program, std::string* which)
{
    // The option overrides a value inherited from the shell; a negative count leaves the
    // environment as it was.
    if (options.lpThreads >= 0) setenv("LP_NUM_THREADS", std::to_string(options.lpThreads).c_str(), 1);
    *which = "all allowed";
    if (options.cores > 0) {
        // pinToCores appends to the string, so the default text has to go first.
        which->clear();
        if (!pinToCores(options.cores, which)) {
            std::fprintf(stderr, "%s: cannot pin to %d cores\n", program, options.cores);
            return false;
        }
    }
    // With 0 as the last argument setenv keeps a value that the caller's environment already has.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    // A run keeps its saves in a folder of its own, and the game puts Mesa's
    // shader cache beside them; a player's game finds its shaders compiled
    // by the runs before. Measured in a fresh folder, every first draw of a
    // screen would compile them again, so the account's own cache is kept.
    if (!std::getenv("MESA_SHADER_CACHE_DIR") && !std::getenv("MESA_GLSL_CACHE_DIR")) {
        // Follows the usual cache rule: XDG_CACHE_HOME, else .cache under HOME. A variable set to
        // nothing counts as unset, and with neither the environment is left alone.
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        if (cache && *cache) setenv("MESA_SHADER_CACHE_DIR", cache, 0);
        else if (home && *home) setenv("MESA_SHADER_CACHE_DIR", (std::string(home) + "/.cache").c_str(), 0);
    }
    return true;
}

// Returns null after printing the reason when no context can be made. Otherwise the director holds
// the view from here on, and the GL counters go in once the context exists.
ember::HeadlessGLView* openView(int width, int height, const char* program)
{
    std::string error;
    ember::HeadlessGLView* view = ember::HeadlessGLView::create(width, height, &error);
    if (!view) {
        std::fprintf(stderr, "%s: no offscreen GL view: %s\n", program, error.c_str());
        return nullptr;
    }
    ember::Director* director = ember::Director::getInstance();
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0f / 60.0f);
    // The design size equals the surface size, so a 960 x 640 view maps one design unit to one
    // pixel without borders.
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  ember::ResolutionPolicy::SHOW_ALL);
    GLCounts::install();
    return view;
}

// The listeners hold `this`, and GLCounts has one shared pointer for draws by texture, so the
// meter must stay where it is and two meters with a breakdown must not overlap.
FrameMeter::FrameMeter(ember::Director* director, const Options& options) : _director(director), _options(options)
{
    ember::Renderer* renderer = director->getRenderer();
    renderer->setCountsCoverage(options.coverage);
    if (options.breakdown) {
        // Books a command twice, under its texture and under its picture, until drawFrame hands
        // both tallies over. Three indices make a triangle, so a quad with six adds two.
        renderer->setCoverageListener([this](const ember::TrianglesCommand& command, double pixels) {
            TextureShare& share = _textures[command.getTextureID()];
            share.pixels += pixels;
            share.triangles += command.getIndexCount() / 3;
            ++share.commands;
            TextureShare& picture = _pictures[pictureOf(command)];
            picture.pixels += pixels;
            ++picture.commands;
            const ember::V3F_C4B_T2F* vertices = command.getVertices();
            // One vertex with alpha above 0 is enough to keep the command out of this sum, so
            // quads that fade towards an edge are not counted.
            if (std::all_of(vertices, vertices + command.getVertexCount(),
                            [](const ember::V3F_C4B_T2F& v) { return v.colors.a == 0; })) {
                _faded += pixels;
            }
        });
        // This tally comes from the GL calls themselves, so it also catches drawing that bypasses
        // the renderer's triangle commands.
        GLCounts::drawsByTexture = &_drawsByTexture;
    }
    // The main thread's CPU where the scheduler's update begins and ends.
    ember::EventDispatcher* events = director->getEventDispatcher();
    // The two listeners bracket the scheduler's update on the main thread; drawFrame subtracts one
    // reading from the other.
    _beforeUpdate = events->addCustomEventListener(ember::Director::EVENT_BEFORE_UPDATE, [this](ember::EventCustom*) {
        _updateStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    });
    _afterUpdate = events->addCustomEventListener(ember::Director::EVENT_AFTER_UPDATE, [this](ember::EventCustom*) {
        _updateEnd = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    });
}

// Takes back every pointer to this object. fightDrawn runs the director once more after its meter
// is gone, and a listener left behind would then write into a dead object.
FrameMeter::~FrameMeter()
{
    ember::EventDispatcher* events = _director->getEventDispatcher();
    events->removeEventListener(_beforeUpdate);
    events->removeEventListener(_afterUpdate);
    _director->getRenderer()->setCoverageListener({});
    GLCounts::drawsByTexture = nullptr;
}

// Reads clocks and counters, runs one director loop, waits for GL and reads them again. The order
// matters: whatever stands between the two readings is charged to the frame.
Frame FrameMeter::drawFrame(const ember::Node* scene)
{
    ember::Renderer* renderer = _director->getRenderer();
    Frame frame;
    // If no update event comes during the loop, updateCpu is 0 instead of a figure left from the
    // frame before.
    _updateStart = _updateEnd = 0;
    // GLCounts keeps running totals, so the frame's share is the difference taken further down.
    const std::int64_t draws = GLCounts::draws, binds = GLCounts::binds;
    const double wall = wallMs(), process = cpuMs(CLOCK_PROCESS_CPUTIME_ID), main = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const KernelShare kernel = threadKernelShare();
    _director->mainLoop();
    // The wait is timed on its own but is also part of wall: a 9 ms loop followed by a 4 ms wait
    // gives wall 13 and finish 4.
    const double finishStart = wallMs();
    glFinish();
    frame.finish = wallMs() - finishStart;
    frame.start = wall;
    frame.wall = wallMs() - wall;
    // Sums the time of all threads and can exceed wall: four threads busy for 5 ms make 20 ms.
    frame.processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
    frame.mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - main;
    const KernelShare kernelAfter = threadKernelShare();
    frame.mainSystem = kernelAfter.systemMs - kernel.systemMs;
    frame.mainFaults = kernelAfter.faults - kernel.faults;
    frame.updateCpu = _updateEnd - _updateStart;
    frame.draws = GLCounts::draws - draws;
    frame.binds = GLCounts::binds - binds;
    // The renderer's figures are taken as they stand, not as differences, so they must be read
    // before another loop runs.
    frame.batches = renderer->getDrawnBatches();
    frame.triangles = renderer->getDrawnVertices() / 3;
    frame.skipped = renderer->getSkippedDrawables();
    frame.blended = renderer->getBlendedPixels();
    frame.opaque = renderer->getOpaquePixels();
    // Outside the frame's figures.
    frame.nodes = countNodes(scene) - 1;
    // Joins the GL draw counts to the coverage tally; a texture drawn by custom code alone gets an
    // entry with draws but no pixels.
    for (const auto& [texture, count] : _drawsByTexture) _textures[texture].draws += count;
    _drawsByTexture.clear();
    // Swapping with the new frame's empty map hands the tally over without copying it and leaves
    // the meter ready for the next frame.
    frame.textures.swap(_textures);
    _textures.clear();
    frame.pictures.swap(_pictures);
    _pictures.clear();
    frame.faded = _faded;
    _faded = 0;
    const int number = _frames++;
    // Reading pixels back is slow, so it waits until the frame's figures are complete. The cast
    // relies on the director's view being the one openView gave it.
    if (_options.dumpFrames.count(number)) {
        dumpFrame(*static_cast<ember::HeadlessGLView*>(_director->getOpenGLView()), number, _options.dumpDir);
    }
    return frame;
}

// Counts the node itself too: a parent with two children, one of which has a child, gives 4. That
// is why drawFrame takes one off for the scene.
int countNodes(const ember::Node* node)
{
    int count = 1;
    for (const ember::Node* child : node->getChildren()) count += countNodes(child);
    return count;
}

// The averages over 1, 5 and 15 minutes; a busy machine shows here and puts the wall times in
// doubt.
std::string loadAverage()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
}

// Covers first up to but not including last and needs at least one frame, as last - 1 is printed.
// Rows are ranked separately, so the maxima of two rows may come from different frames.
void printRange(const char* title, const std::vector<Frame>& frames, size_t first, size_t last, double screenPixels)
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
    // Pixels are given as full screens: 1,536,000 blended pixels on a 960 x 640 surface (614,400)
    // print as 2.50.
    printRow("blended screens (overdraw)",
             column(frames, first, last, [&](const Frame& f) { return f.blended / screenPixels; }), 2);
    printRow("opaque screens", column(frames, first, last, [&](const Frame& f) { return f.opaque / screenPixels; }), 2);
    printRow("drawables skipped", column(frames, first, last, [](const Frame& f) { return f.skipped; }), 0);
    printRow("live nodes", column(frames, first, last, [](const Frame& f) { return f.nodes; }), 0);
}

// Slides a window over the frames after frame 0 and returns where the sum of process CPU is
// greatest. With window 2 and 5, 9, 8, 3 ms in frames 1 to 4 the sums are 14, 17 and 11, so it
// returns 2.
size_t heaviestStart(const std::vector<Frame>& frames, size_t window)
{
    // The window fills or exceeds the frames after frame 0, so there is nothing to slide.
    if (frames.size() <= window + 1) return 1;
    double sum = 0;
    for (size_t i = 1; i < 1 + window; ++i) sum += frames[i].processCpu;
    double best = sum;
    size_t start = 1;
    for (size_t i = 1 + window; i < frames.size(); ++i) {
        // Adds the frame that enters the window and drops the one that leaves it, which saves
        // summing the whole window again.
        sum += frames[i].processCpu - frames[i - window].processCpu;
        // A strict comparison keeps the earliest of equally heavy stretches.
        if (sum > best) {
            best = sum;
            start = i - window + 1;
        }
    }
    return start;
}

// Adds up the tallies of frames first to last - 1 and prints averages per frame. The tallies are
// filled when the breakdown option was on while the frames were drawn.
void printBreakdown(const std::vector<Frame>& frames, size_t first, size_t last, double screenPixels,
                    ember::TextureCache* textureCache, const std::string& resources)
{
    // Names come from the cache as it is now; a texture it does not list is shown by its GL
    // number.
    const std::map<GLuint, std::string> names = cachedTextureNames(textureCache);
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
    // The divisor for the averages: 36,864,000 pixels over 120 frames are 307,200 a frame, or 0.5
    // screens at 960 x 640.
    const double count = double(last - first);
    std::printf("\ntextures covering the most in the heaviest stretch (per frame: screens covered, commands, "
                "draw calls with the texture bound, triangles)\n\n");
    std::printf("| %-40s | %8s | %8s | %8s | %9s |\n", "texture", "screens", "commands", "draws", "triangles");
    printRule({40, 8, 8, 8, 9});
    for (size_t i = 0; i < sorted.size() && i < 30; ++i) {
        std::printf("| %-40s | %8.2f | %8.0f | %8.0f | %9.0f |\n", textureName(names, sorted[i].first, resources).c_str(),
                    sorted[i].second.pixels / count / screenPixels, sorted[i].second.commands / count,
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
            // Turns 65536ths back into texels: on a texture 512 wide, u0 16384 and u1 32768 print
            // as x 128 and width 128. Without a known size the factor 1 leaves fractions of the
            // texture, rounded to whole numbers.
            const double w = texture ? texture->getPixelsWide() : 1, h = texture ? texture->getPixelsHigh() : 1;
            std::snprintf(texels, sizeof texels, "%.0f,%.0f %.0fx%.0f", picture.u0 * w / 65536, picture.v0 * h / 65536,
                          (picture.u1 - picture.u0) * w / 65536, (picture.v1 - picture.v0) * h / 65536);
        }
        std::printf("| %-40s | %-22s | %8.3f | %8.1f |\n", name.c_str(), texels,
                    byPixels[i].second.pixels / count / screenPixels, byPixels[i].second.commands / count);
    }
    std::printf("\nfully transparent commands (every vertex at alpha 0): %.3f screens a frame\n",
                faded / count / screenPixels);
}

// Reads the load average and the texture cache at the moment of the call, so it belongs right
// after the measured run, before other work changes either.
RunFacts factsAtEnd(const std::string& cores, const std::string& loadBefore, double buildMs,
                    const ember::TextureCache* textureCache)
{
    return {cores, loadBefore, loadAverage(), buildMs, lastLine(textureCache->getCachedTextureInfo())};
}

// Needs at least two frames: the window is cut to frames.size() - 1, and the slowest frame is
// sought from index 1. Returns how many things were first used after frame 0, which
// drawn_battle_bench turns into its exit code.
size_t printReport(const char* whole, const std::vector<Frame>& frames, const Options& options,
                   const RunFacts& facts, double screenPixels, const FirstUses& uses,
                   ember::TextureCache* textureCache)
{
    const char* lp = std::getenv("LP_NUM_THREADS");
    std::printf("LP_NUM_THREADS %s, cores %s (of %ld online); load average %s before, %s after\n", lp ? lp : "unset",
                facts.cores.c_str(), sysconf(_SC_NPROCESSORS_ONLN), facts.loadBefore.c_str(), facts.loadAfter.c_str());
    std::printf("screen built in %.0f ms; frame 0 (entering) %.1f ms wall, %.1f ms CPU; %s\n", facts.buildMs,
                frames[0].wall, frames[0].processCpu, facts.textureMemory.c_str());
    if (!options.coverage) std::printf("coverage not counted (--no-coverage)\n");

    // A short run shrinks the window: 51 frames with a window of 120 leave 50.
    const size_t window = std::min(static_cast<size_t>(options.window), frames.size() - 1);
    const size_t heavy = heaviestStart(frames, window);
    printRange(whole, frames, 1, frames.size(), screenPixels);
    printRange("heaviest stretch (most CPU)", frames, heavy, heavy + window, screenPixels);
    if (options.breakdown) printBreakdown(frames, heavy, heavy + window, screenPixels, textureCache, options.resources);
    std::printf("\n");
    size_t lateUses = FirstUses::print("textures", uses.texturesAfter(0));
    lateUses += FirstUses::print("GL programs", uses.programsAfter(0));
    lateUses += FirstUses::print("files", uses.filesAfter(0));
    lateUses += FirstUses::print("draw states", uses.statesAfter(0));
    // Ranked by wall time, whereas the heaviest stretch goes by process CPU, so this frame may lie
    // outside that stretch.
    const auto worst = std::max_element(frames.begin() + 1, frames.end(),
                                        [](const Frame& a, const Frame& b) { return a.wall < b.wall; });
    std::printf("\nslowest frame after the first: %zu, %.1f ms wall, %.1f ms CPU\n",
                static_cast<size_t>(worst - frames.begin()), worst->wall, worst->processCpu);
    return lateUses;
}

// Writes every frame, frame 0 included. False means the file could not be opened.
bool writeCsv(const std::string& path, const std::vector<Frame>& frames)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(out, "frame,start_ms,wall_ms,cpu_ms,main_cpu_ms,update_cpu_ms,main_system_ms,main_faults,"
                      "finish_ms,draw_calls,batches,texture_binds,blended_px,opaque_px,skipped,nodes,triangles\n");
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // The values must stay in the order of the header line above, as nothing but position ties
        // them to their column names.
        std::fprintf(out,
                     "%zu,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%ld,%.3f,%" PRId64 ",%" PRId64 ",%" PRId64 ",%.0f,%.0f,%" PRId64
                     ",%d,%" PRId64 "\n",
                     i, f.start, f.wall, f.processCpu, f.mainCpu, f.updateCpu, f.mainSystem, f.mainFaults, f.finish, f.draws,
                     f.batches, f.binds, f.blended, f.opaque, f.skipped, f.nodes, f.triangles);
    }
    std::fclose(out);
    return true;
}

// Trailing newlines are skipped first, so "a", "bc" and an empty line give "bc". Text that is
// empty or all newlines gives an empty string.
std::string lastLine(const std::string& text)
{
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

} // namespace drawnframes

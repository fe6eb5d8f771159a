// What the drawn-frame benchmarks share: the options every one takes, the
// process set up before the GL context exists (llvmpipe's threads, the
// cores), the offscreen view, one director frame measured (CPU, draw calls,
// binds, the pixels filled with and without blending, by texture if asked),
// and the tables printed afterwards. A screen a benchmark draws is its own;
// how a frame is measured and reported is the same for all.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class FirstUses;

namespace ember {
class Director;
class HeadlessGLView;
class Node;
class TextureCache;
class EventListenerCustom;
}

namespace drawnframes {

// The options of every drawn-frame benchmark.
struct Options
{
    int lpThreads = -1; // unset: llvmpipe's own choice
    int cores = 0;      // 0: as started
    int window = 60;
    int mostFrames = 40000;
    bool coverage = true;
    bool breakdown = false;
    std::string csv;
    std::string resources;
    std::set<int> dumpFrames;
    std::string dumpDir;

    // Takes the option at argv[*i] (and its value, moving *i past it);
    // false when it is none of these.
    bool take(int argc, char** argv, int* i);
};

// The usage text of the options above.
extern const char* const kUsage;

// Sets LP_NUM_THREADS and pins the process to its first `cores` allowed
// cores, as the options say, before the GL context exists (llvmpipe's
// threads inherit both), and keeps Mesa's shader cache in the account's own
// cache folder. False (said on stderr) when the pinning failed.
// `which` names the cores used.
bool prepareProcess(const Options& options, const char* program, std::string* which);

// An offscreen view of `width` x `height` pixels made current and given to
// the director at that design size, with the GL calls counted; null (said
// on stderr) when none can be had.
ember::HeadlessGLView* openView(int width, int height, const char* program);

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

// Runs and measures director frames: update, visit and render, then a
// glFinish, so that a software rasteriser's deferred work is charged to the
// frame that made it. Counts coverage (and its breakdown) as the options
// say while it lives.
class FrameMeter
{
public:
    FrameMeter(ember::Director* director, const Options& options);
    ~FrameMeter();

    FrameMeter(const FrameMeter&) = delete;
    FrameMeter& operator=(const FrameMeter&) = delete;

    // One frame of the director; `scene`'s nodes are counted after it,
    // outside the figures. A frame the options name is hashed (and written)
    // after it.
    Frame drawFrame(const ember::Node* scene);
    int framesDrawn() const { return _frames; }

private:
    ember::Director* _director;
    const Options& _options;
    int _frames = 0;
    double _updateStart = 0;
    double _updateEnd = 0;
    ember::EventListenerCustom* _beforeUpdate = nullptr;
    ember::EventListenerCustom* _afterUpdate = nullptr;
    Breakdown _textures;
    PictureBreakdown _pictures;
    double _faded = 0;
    std::map<GLuint, int> _drawsByTexture;
};

// Nodes in a tree, the root included.
int countNodes(const ember::Node* node);

// "1.2 3.4 5.6", or "unknown".
std::string loadAverage();

// The figures of frames [first, last) as median, p95 and maximum, in
// screens of `screenPixels` for the pixel rows.
void printRange(const char* title, const std::vector<Frame>& frames, size_t first, size_t last, double screenPixels);

// The `window` consecutive frames (from frame 1) with the most process CPU.
size_t heaviestStart(const std::vector<Frame>& frames, size_t window);

// The textures and pictures covering the most in frames [first, last).
void printBreakdown(const std::vector<Frame>& frames, size_t first, size_t last, double screenPixels,
                    ember::TextureCache* textureCache, const std::string& resources);

// What a run's report says of where and how it ran.
struct RunFacts
{
    std::string cores;
    std::string loadBefore;
    std::string loadAfter;
    double buildMs = 0;        // building the screen
    std::string textureMemory; // the texture cache's summary after the run
};

// The facts of a run that ends now.
RunFacts factsAtEnd(const std::string& cores, const std::string& loadBefore, double buildMs,
                    const ember::TextureCache* textureCache);

// Prints how the run went (threads, cores, load, the screen's building and
// frame 0), the figures of the whole run (titled `whole`) and of its
// heaviest stretch, the breakdown where asked, what was first used after
// frame 0 and the slowest frame after it. Returns the number of those
// first uses.
size_t printReport(const char* whole, const std::vector<Frame>& frames, const Options& options,
                   const RunFacts& facts, double screenPixels, const FirstUses& uses,
                   ember::TextureCache* textureCache);

// One line a frame with every figure; false (said on stderr) when the file
// cannot be written.
bool writeCsv(const std::string& path, const std::vector<Frame>& frames);

// The last line of a text.
std::string lastLine(const std::string& text);

} // namespace drawnframes

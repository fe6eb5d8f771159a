// The scenario every sprite program runs, so their figures compare like with
// like: the same sprites, moved the same way, drawn from the same textures, timed
// the same way and reported in the same one-line JSON. Header-only and free of
// any engine or windowing library; each program supplies only its drawing.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SPRITES_CALLGRIND_ZERO() CALLGRIND_ZERO_STATS
#define SPRITES_CALLGRIND_DUMP() CALLGRIND_DUMP_STATS_AT("measured frames")
#else
#define SPRITES_CALLGRIND_ZERO() ((void)0)
#define SPRITES_CALLGRIND_DUMP() ((void)0)
#endif

namespace sprites {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kTextureCount = 4;

// Numerical Recipes' 32-bit LCG: tiny, and identical on every compiler, so
// every program sees the very same sprites.
struct Lcg {
    uint32_t state;

    explicit Lcg(uint32_t seed) : state(seed) {}

    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state;
    }

    // The low bits of an LCG are weak; floats come from the top 24.
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    uint8_t byteIn(int lo, int hi) { return static_cast<uint8_t>(lo + static_cast<int>(next() >> 24) * (hi - lo + 1) / 256); }
};

// single: one texture. multi: four textures, sprite i uses texture i % 4, so
// neighbours never share one. atlas: the four in one texture, sprite i uses
// region i % 4.
enum class Variant { Single, Multi, Atlas };

inline const char* variantName(Variant v) {
    switch (v) {
    case Variant::Single: return "single";
    case Variant::Multi: return "multi";
    case Variant::Atlas: return "atlas";
    }
    return "?";
}

struct Options {
    int n = 1000;
    int size = 32;  // texture side in pixels; sprites are drawn at that size
    Variant variant = Variant::Single;
    int warmup = 20;
    int frames = 200;
    uint32_t seed = 0x5eed1234u;
    std::vector<std::string> flags;  // program-specific switches that were given

    bool has(const char* flag) const { return std::find(flags.begin(), flags.end(), flag) != flags.end(); }
};

inline void printUsage(const char* program, const std::vector<std::string>& programFlags) {
    std::fprintf(stderr,
                 "usage: %s [--n N] [--size 2|32] [--variant single|multi|atlas]\n"
                 "          [--warmup W] [--frames F] [--seed S]",
                 program);
    for (const auto& f : programFlags) std::fprintf(stderr, " [%s]", f.c_str());
    std::fprintf(stderr, "\n");
}

// Returns false (after printing why) on anything it does not understand.
inline bool parseOptions(int argc, char** argv, Options& out, const std::vector<std::string>& programFlags = {}) {
    auto number = [](const char* text, long lo, long hi, long& value) {
        char* end = nullptr;
        value = std::strtol(text, &end, 10);
        return end != text && *end == '\0' && value >= lo && value <= hi;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (std::find(programFlags.begin(), programFlags.end(), arg) != programFlags.end()) {
            out.flags.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: unknown option or missing value: %s\n", argv[0], arg.c_str());
            printUsage(argv[0], programFlags);
            return false;
        }
        const char* value = argv[++i];
        long v = 0;
        bool ok = true;
        if (arg == "--n") ok = number(value, 1, 10000000, v), out.n = static_cast<int>(v);
        else if (arg == "--size") ok = number(value, 1, 1024, v), out.size = static_cast<int>(v);
        else if (arg == "--warmup") ok = number(value, 0, 100000, v), out.warmup = static_cast<int>(v);
        else if (arg == "--frames") ok = number(value, 1, 100000, v), out.frames = static_cast<int>(v);
        else if (arg == "--seed") ok = number(value, 0, 0xffffffffL, v), out.seed = static_cast<uint32_t>(v);
        else if (arg == "--variant") {
            const std::string name = value;
            if (name == "single") out.variant = Variant::Single;
            else if (name == "multi") out.variant = Variant::Multi;
            else if (name == "atlas") out.variant = Variant::Atlas;
            else ok = false;
        } else ok = false;
        if (!ok) {
            std::fprintf(stderr, "%s: bad option: %s %s\n", argv[0], arg.c_str(), value);
            printUsage(argv[0], programFlags);
            return false;
        }
    }
    return true;
}

struct Rgba {
    uint8_t r, g, b, a;
};

// Pixels of texture k (0..3), RGBA row-major: a tinted checker with a
// translucent rim, so both sampling and blending do real work.
inline std::vector<uint8_t> texturePixels(int size, int k) {
    static const Rgba palette[kTextureCount] = {
        {255, 255, 255, 255}, {255, 160, 120, 255}, {140, 255, 160, 255}, {150, 170, 255, 255}};
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool dark = ((x / std::max(1, size / 8)) + (y / std::max(1, size / 8))) % 2 != 0;
            const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            const Rgba& c = palette[k % kTextureCount];
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(dark ? c.r * 3 / 4 : c.r);
            p[1] = static_cast<uint8_t>(dark ? c.g * 3 / 4 : c.g);
            p[2] = static_cast<uint8_t>(dark ? c.b * 3 / 4 : c.b);
            p[3] = rim ? 160 : 255;
        }
    }
    return pixels;
}

// Where texture k sits in the atlas: a 2x2 grid of the four, side 2 * size.
struct Region {
    int x, y, w, h;
};

inline Region atlasRegion(int size, int k) {
    return {(k % 2) * size, (k / 2) * size, size, size};
}

inline std::vector<uint8_t> atlasPixels(int size) {
    const int side = 2 * size;
    std::vector<uint8_t> atlas(static_cast<size_t>(side) * side * 4);
    for (int k = 0; k < kTextureCount; ++k) {
        const std::vector<uint8_t> tile = texturePixels(size, k);
        const Region r = atlasRegion(size, k);
        for (int y = 0; y < size; ++y)
            std::memcpy(&atlas[(static_cast<size_t>(r.y + y) * side + r.x) * 4], &tile[static_cast<size_t>(y) * size * 4],
                        static_cast<size_t>(size) * 4);
    }
    return atlas;
}

struct Sprite {
    float x, y;    // top-left corner, window pixels, y down
    float vx, vy;  // pixels per frame
    Rgba tint;
    int texture;   // 0..3: which texture (multi) or atlas region (atlas); 0 for single
};

// The sprites and their motion. Motion is per frame, not per second, so the
// work of frame k is the same in every program however fast it runs.
struct Scene {
    int size;
    std::vector<Sprite> sprites;

    explicit Scene(const Options& o) : size(o.size) {
        Lcg lcg(o.seed);
        const float maxX = static_cast<float>(kWindowWidth - size);
        const float maxY = static_cast<float>(kWindowHeight - size);
        sprites.reserve(static_cast<size_t>(o.n));
        for (int i = 0; i < o.n; ++i) {
            Sprite s;
            s.x = lcg.range(0.0f, std::max(0.0f, maxX));
            s.y = lcg.range(0.0f, std::max(0.0f, maxY));
            s.vx = lcg.range(0.5f, 3.0f) * ((lcg.next() >> 31) ? 1.0f : -1.0f);
            s.vy = lcg.range(0.5f, 3.0f) * ((lcg.next() >> 31) ? 1.0f : -1.0f);
            s.tint = {lcg.byteIn(128, 255), lcg.byteIn(128, 255), lcg.byteIn(128, 255), lcg.byteIn(96, 255)};
            s.texture = o.variant == Variant::Single ? 0 : i % kTextureCount;
            sprites.push_back(s);
        }
    }

    static void bounce(float& p, float& v, float max) {
        p += v;
        if (p < 0.0f) {
            p = -p;
            v = -v;
        } else if (p > max) {
            p = 2.0f * max - p;
            v = -v;
        }
        p = std::clamp(p, 0.0f, std::max(0.0f, max));
    }

    void step() {
        const float maxX = static_cast<float>(kWindowWidth - size);
        const float maxY = static_cast<float>(kWindowHeight - size);
        for (Sprite& s : sprites) {
            bounce(s.x, s.vx, maxX);
            bounce(s.y, s.vy, maxY);
        }
    }
};

// The draw-call counter (gl_draw_counter.so), when preloaded, exports these;
// found at run time so the programs need no link against it.
struct DrawCounter {
    void (*reset)() = nullptr;
    double (*perFrame)() = nullptr;

    DrawCounter() {
        reset = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "gl_draw_counter_reset"));
        perFrame = reinterpret_cast<double (*)()>(dlsym(RTLD_DEFAULT, "gl_draw_counter_per_frame"));
    }
};

struct Result {
    double medianMs = 0;
    double p95Ms = 0;
    double drawCallsPerFrame = -1;  // < 0: unknown
};

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Nearest rank: the smallest sample with at least 95% of samples at or below.
inline double percentile95(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t rank = (v.size() * 95 + 99) / 100;
    return v[std::max<size_t>(rank, 1) - 1];
}

// Runs warm-up then measured frames. `frame` must draw every sprite, present,
// and wait for the GL to finish (glFinish or a pixel read) so that deferred
// rendering lands in the frame that caused it. The scene moves before each frame.
template <typename Frame>
Result run(const Options& o, Scene& scene, Frame&& frame) {
    using Clock = std::chrono::steady_clock;
    DrawCounter counter;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(o.frames));
    for (int i = 0; i < o.warmup + o.frames; ++i) {
        if (i == o.warmup) {
            if (counter.reset) counter.reset();
            SPRITES_CALLGRIND_ZERO();
        }
        const auto start = Clock::now();
        scene.step();
        frame();
        const auto end = Clock::now();
        if (i >= o.warmup) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    SPRITES_CALLGRIND_DUMP();
    Result r;
    r.medianMs = median(ms);
    r.p95Ms = percentile95(ms);
    if (counter.perFrame) r.drawCallsPerFrame = counter.perFrame();
    return r;
}

// `variantLabel` names a case of one program's own in place of the variant.
inline void printResult(const char* program, const Options& o, const Result& r, const char* variantLabel = nullptr) {
    char calls[32];
    if (r.drawCallsPerFrame < 0) std::snprintf(calls, sizeof calls, "null");
    else std::snprintf(calls, sizeof calls, "%.2f", r.drawCallsPerFrame);
    std::printf(
        "{\"program\":\"%s\",\"n\":%d,\"size\":%d,\"variant\":\"%s\",\"frames\":%d,"
        "\"median_ms\":%.4f,\"p95_ms\":%.4f,\"draw_calls_per_frame\":%s}\n",
        program, o.n, o.size, variantLabel ? variantLabel : variantName(o.variant), o.frames, r.medianMs, r.p95Ms, calls);
    std::fflush(stdout);
}

}  // namespace sprites

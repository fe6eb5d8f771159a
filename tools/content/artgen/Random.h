// Deterministic pseudo-random numbers: every picture seeds its own stream
// from its name, so output never depends on generation order or threads.
#pragma once

#include <cstdint>
#include <string>

namespace artgen {

inline uint64_t hashText(const std::string& text, uint64_t seed = 1469598103934665603ull)
{
    uint64_t h = seed;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

class Random
{
public:
    explicit Random(uint64_t seed) : _state(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    explicit Random(const std::string& name) : Random(hashText(name)) {}

    uint64_t next()
    {
        uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint64_t>(n)) : 0; }

private:
    uint64_t _state;
};

} // namespace artgen

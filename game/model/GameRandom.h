// The game's one source of randomness: shop rolls, rewards and every battle
// draw come from here, so a fixed seed replays a game exactly. The numbers
// are our own arithmetic over a Mersenne twister's 32-bit output (whose
// sequence the C++ standard fixes), not the library's distributions, whose
// results differ between standard-library versions. The engine's own random
// engine is separate, so particles and other engine draws never shift the
// game's sequence. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <utility>

class GameRandom
{
public:
    // The process-wide source, seeded from the system's random device on
    // first use.
    static GameRandom& shared();

    explicit GameRandom(std::uint32_t seed) : _engine(seed) {}

    void seed(std::uint32_t value) { _engine.seed(value); }

    // The next raw 32-bit output.
    std::uint32_t next() { return static_cast<std::uint32_t>(_engine()); }

    // A seed for a source of its own (the engine's particles, say), taken
    // from the state without drawing: the game's sequence stays as it was.
    std::uint32_t forkSeed() const
    {
        std::mt19937 copy = _engine;
        return static_cast<std::uint32_t>(copy());
    }

    // Uniform in [low, high], both included; low when high <= low. A range
    // of one value draws nothing.
    int intInRange(int low, int high);

    // Uniform in [0, 1).
    double real();

    // Fisher-Yates, from the back.
    template <typename RandomIt>
    void shuffle(RandomIt first, RandomIt last)
    {
        const auto count = std::distance(first, last);
        for (auto i = count - 1; i > 0; --i) {
            const auto j = intInRange(0, static_cast<int>(i));
            using std::swap;
            swap(first[i], first[j]);
        }
    }

private:
    std::mt19937 _engine;
};

// One uniform draw in [low, high], both included: what rules that draw take,
// so that tests can script the draws.
using UniformDraw = std::function<int(int low, int high)>;

// Draws from GameRandom::shared().
UniformDraw sharedUniformDraw();

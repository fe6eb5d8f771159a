// The process-wide random engine; the game draws all its random numbers from it.
#pragma once

#include <cstdint>
#include <random>

namespace ember {

class RandomHelper
{
public:
    // Seeded once from the system's random device on first use (thread-safe);
    // the engine itself is not locked and belongs to the main thread.
    static std::mt19937& getEngine();

    // Reseeds the engine, for reproducible runs and tests.
    static void seed(std::uint32_t value);
};

} // namespace ember

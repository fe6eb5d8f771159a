#include "ember/base/RandomHelper.h"

#include <chrono>

namespace ember {

namespace {

std::uint32_t drawInitialSeed()
{
    try
    {
        std::random_device device("/dev/urandom");
        return device();
    }
    catch (...)
    {
        // No random device (a sandbox without /dev): the clock still differs
        // from run to run.
        return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
}

} // namespace

std::mt19937& RandomHelper::getEngine()
{
    static std::mt19937 engine(drawInitialSeed());
    return engine;
}

void RandomHelper::seed(std::uint32_t value)
{
    getEngine().seed(value);
}

} // namespace ember

#include "ember/base/Utils.h"

#include <sys/time.h>

#include <ctype.h>
#include <cstdlib>
#include <cstring>

namespace ember {

std::uint32_t emNextPOT(std::uint32_t x)
{
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    return x + 1;
}

namespace utils {

namespace {

constexpr std::size_t kAtofBufferSize = 256;
constexpr std::size_t kKeptFractionDigits = 7;

} // namespace

double atof(const char* text)
{
    if (text == nullptr) return 0.0;

    char buffer[kAtofBufferSize];
    std::strncpy(buffer, text, kAtofBufferSize - 1);
    buffer[kAtofBufferSize - 1] = '\0';

    // Keep at most 7 digits after the point, so that values read from data
    // files round the same way everywhere; whatever follows the dropped
    // digits (an exponent) is kept.
    char* point = std::strchr(buffer, '.');
    if (point != nullptr)
    {
        char* digit = point + 1;
        std::size_t kept = 0;
        while (kept < kKeptFractionDigits && isdigit(static_cast<unsigned char>(*digit)))
        {
            ++digit;
            ++kept;
        }
        char* rest = digit;
        while (isdigit(static_cast<unsigned char>(*rest))) ++rest;
        if (rest != digit) std::memmove(digit, rest, std::strlen(rest) + 1);
    }
    return std::atof(buffer);
}

std::int64_t getTimeInMilliseconds()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

} // namespace utils
} // namespace ember

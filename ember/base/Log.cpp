#include "ember/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ember/base/Console.h"

namespace ember {

namespace {

// A formatting error that no buffer size cures (a bad wide character, say)
// must not double the buffer until memory runs out.
constexpr std::size_t kLogBufferLimit = kLogBufferSize * 64;

} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logWithArgs(format, args);
    va_end(args);
}

void logWithArgs(const char* format, va_list args)
{
    if (format == nullptr) return;

    std::size_t size = kLogBufferSize;
    char* buffer = static_cast<char*>(std::malloc(size));
    if (buffer == nullptr) return;

    for (;;)
    {
        // Each attempt formats from the first argument again, so it needs
        // its own copy of the list.
        va_list attempt;
        va_copy(attempt, args);
        const int written = std::vsnprintf(buffer, size - 3, format, attempt);
        va_end(attempt);
        if (written >= 0) break;

        size *= 2;
        char* larger = size <= kLogBufferLimit ? static_cast<char*>(std::realloc(buffer, size)) : nullptr;
        if (larger == nullptr)
        {
            std::free(buffer);
            return;
        }
        buffer = larger;
    }

    std::strcat(buffer, "\n");
    std::fputs(buffer, stdout);
    std::fflush(stdout);

    // Never reaches for the director: any thread may log, and logging before
    // start-up must not create anything.
    Console::forwardToLogConsole(buffer);

    std::free(buffer);
}

} // namespace ember

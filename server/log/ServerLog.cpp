#include "server/log/ServerLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "server/log/RepeatedLines.h"

namespace ranking::server {

namespace {

std::atomic<bool> gEnabled {true};

// Longer lines are cut.
constexpr std::size_t kLongestLine = 1024;

void writeLine(const char* message) noexcept
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    // One call per line, so lines of concurrent requests do not interleave.
    std::fprintf(stderr, "%s %s\n", stamp, message);
}

RepeatedLines& failures()
{
    static RepeatedLines lines(
        std::chrono::seconds(10), [] { return std::chrono::steady_clock::now(); },
        [](const std::string& line) { writeLine(line.c_str()); });
    return lines;
}

// Writes a line at once, or as a failure that may be repeated. The line is
// made on the stack: it is logged when memory has run out too.
void logLine(bool failure, const char* format, va_list args) noexcept
{
    if (!gEnabled.load(std::memory_order_relaxed)) return;
    char message[kLongestLine];
    std::vsnprintf(message, sizeof message, format, args);
    if (!failure) return writeLine(message);
    // Counting takes memory; without it the line is written as it comes.
    try {
        failures().add(message);
    } catch (...) {
        writeLine(message);
    }
}

} // namespace

void serverLog(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    logLine(false, format, args);
    va_end(args);
}

void serverLogFailure(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    logLine(true, format, args);
    va_end(args);
}

void serverLogRefusal(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    logLine(true, format, args);
    va_end(args);
}

void serverLogFrequent(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    logLine(true, format, args);
    va_end(args);
}

void flushFailureLog(bool everything)
{
    failures().flush(everything);
}

void setServerLogEnabled(bool enabled)
{
    gEnabled.store(enabled, std::memory_order_relaxed);
}

} // namespace ranking::server

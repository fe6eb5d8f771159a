#include "server/log/ServerLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace ranking::server {

namespace {

std::atomic<bool> gEnabled {true};

} // namespace

void serverLog(const char* format, ...)
{
    if (!gEnabled.load(std::memory_order_relaxed)) return;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    // One call per line, so lines of concurrent requests do not interleave.
    std::fprintf(stderr, "%s %s\n", stamp, message);
}

void setServerLogEnabled(bool enabled)
{
    gEnabled.store(enabled, std::memory_order_relaxed);
}

} // namespace ranking::server

// The engine's log line: standard output plus the installed debug console.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace ember {

inline constexpr std::size_t kLogBufferSize = 16 * 1024;
// Messages longer than this are cut (room is kept for the newline).
inline constexpr std::size_t kLogMaxMessageLength = kLogBufferSize - 4;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWithArgs(const char* format, va_list args);

} // namespace ember

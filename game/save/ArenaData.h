// The arena's view of the save slot: the clock the arena entries refill by
// (one entry every 600 seconds, 8 at most). The lists that describe the
// player's formation to the ranking server are built by UserData and
// turned into text by the ranking protocol (server/protocol/IntText.h).
#pragma once

#include <cstdint>
#include <functional>

inline constexpr std::int32_t kMaxArenaEntries = 8;
inline constexpr std::int32_t kArenaEntrySeconds = 600;
// Arena time stamps count seconds from this Unix time.
inline constexpr std::int64_t kArenaEpoch = 1'473'000'000;

// Seconds of Unix time from the installed clock (the system's by default).
std::int64_t unixTimeNow();
// Installs a clock; an empty function restores the system's. For tests.
void setUnixClock(std::function<std::int64_t()> clock);
// The current arena time stamp.
std::int32_t arenaTimeStamp();

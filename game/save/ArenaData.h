// The arena's view of the save slot: the lists that describe the player's
// current formation to the ranking server, their text form, and the clock
// the arena entries refill by (one entry every 600 seconds, 8 at most).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr std::int32_t kMaxArenaEntries = 8;
inline constexpr std::int32_t kArenaEntrySeconds = 600;
// Arena time stamps count seconds from this Unix time.
inline constexpr std::int64_t kArenaEpoch = 1'473'000'000;

// The values in decimal, separated by single spaces ("" for none).
std::string intsToString(const std::vector<std::int32_t>& values);

// Appends the text's integers: each read skips leading white space, a
// failed read appends 0 and stops, and so does reaching the end. So an
// empty text appends a single 0 (a count of zero for the readers), "5 x 6"
// appends 5 and 0, and a text ending in a space appends a final 0.
void stringToInts(const std::string& text, std::vector<std::int32_t>& out);

// Seconds of Unix time from the installed clock (the system's by default).
std::int64_t unixTimeNow();
// Installs a clock; an empty function restores the system's. For tests.
void setUnixClock(std::function<std::int64_t()> clock);
// The current arena time stamp.
std::int32_t arenaTimeStamp();

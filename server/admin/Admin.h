// The operator's commands. Each opens the database file and changes it in
// one transaction, so they also reach a server running on that file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ranking::server {

// Bans (or lets back) the player of that nickname: a banned player is told
// so by my_info_get, leaves the ranking and starts no match.
bool setBanned(const std::string& databasePath, std::string_view nickname, bool banned, std::string& error);

// Closes (or opens) the arena: server_info_get then answers closed and no
// match starts; matches already started can still be ended.
bool setClosed(const std::string& databasePath, bool closed, std::string& error);

// Registers `count` players with small random parties and points, to have
// opponents on a fresh server (tests, demos, load runs), named and
// introduced as players would be (SeededPlayers). Their account keys are
// thrown away. The same seed gives the same players.
bool seedOpponents(const std::string& databasePath, int count, std::uint64_t seed, std::string& error);

// For a player alone on their own machine, whose arena would otherwise have
// no one to fight: when there is no file at `databasePath` yet, makes it
// with `count` practice opponents, a ladder of parties from one unit of the
// first levels up (SeededParties), named "CPU " and a seeded player's name,
// and notes their count in the setting below (they are the file's first
// players). A file that exists is left as it is, however few players it
// holds: a server's players are never joined by practice ones; none when
// `count` is 0. True when done or left alone; false (with `error` set) when
// the file could not be made whole, and then nothing is left at the path.
// It is made whole under the name with kMakingSuffix beside it and then
// renamed into place: a make cut short (a kill, a crash, a power cut)
// leaves no file at the path, and the next start throws the unfinished one
// away and makes it again.
inline constexpr const char* kMakingSuffix = ".making";
bool makePracticeArena(const std::string& databasePath, int count, std::string& error);

// The setting that marks a file made with practice opponents: their count.
inline constexpr std::string_view kPracticeOpponentsSetting = "practice_opponents";

} // namespace ranking::server

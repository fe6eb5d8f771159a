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

} // namespace ranking::server

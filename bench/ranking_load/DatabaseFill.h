// Rows written straight into a ranking database, to put a server in the
// state a long season leaves (the server's own commands would take hours
// to: its limits are what is measured).
#pragma once

#include <cstdint>
#include <string>

namespace ranking::load {

// `count` registrations made in the last hour, each from an address of its
// own. False (with `error`) on failure.
bool addRecentRegistrations(const std::string& database, long count, std::string& error);

// `count` recorded matches of the player `nickname` against the first
// ranked players, attacking and defending in turn, the newest a minute
// ago. Each is numbered in both players' histories as the server numbers
// them.
bool addHistory(const std::string& database, const std::string& nickname, long count, std::string& error);

} // namespace ranking::load

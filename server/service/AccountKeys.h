// Account keys: 128 random bits, handed to the player once as 32 hex digits
// and kept by the server only as their SHA-256, so the database alone lets
// no one act as a player. Keys are never logged.
#pragma once

#include <optional>
#include <string>

#include "server/protocol/Account.h"
#include "server/storage/Players.h"

namespace ranking::server {

// A fresh key; nullopt when the system's random source fails.
std::optional<std::string> newAccountKey();

AccountHash hashAccount(const Account& account);

} // namespace ranking::server

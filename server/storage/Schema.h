// The ranking database's tables and the options every connection runs with.
#pragma once

#include <string>

#include "server/storage/Sqlite.h"

namespace ranking::server {

// Per-connection options (foreign keys, durability).
bool prepareConnection(Connection& connection, std::string& error);

// prepareConnection, then creates the tables of a new file or checks that
// an existing file has the version this program writes.
bool prepareDatabase(Connection& connection, std::string& error);

} // namespace ranking::server

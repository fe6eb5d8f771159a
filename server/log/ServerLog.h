// The server's log: one line per event on standard error, with the UTC time.
// Nothing secret goes in: no account identifiers and no request bodies.
#pragma once

namespace ranking::server {

void serverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests and tools that expect failures turn the log off.
void setServerLogEnabled(bool enabled);

} // namespace ranking::server

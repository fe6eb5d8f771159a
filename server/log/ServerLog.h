// The server's log: one line per event on standard error, with the UTC time.
// Nothing secret goes in: no account identifiers and no request bodies.
#pragma once

namespace ranking::server {

void serverLog(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// A failure that may come many times a second while it lasts (every change
// on a full disk): logged the first time, then counted for ten seconds,
// and the count logged with its next coming after them or at the next
// flush (see RepeatedLines).
void serverLogFailure(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
// A client's request refused (past a limit or a budget), or a connection
// closed unanswered: counted as failures are, so a flood of them is a line
// and a count every ten seconds, not a line per request.
void serverLogRefusal(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
// An event that may come many times a second under a flood (a player
// registered): counted as failures are, so the log stays a few lines a
// minute whatever comes.
void serverLogFrequent(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
// Logs the counts of failures whose ten seconds have passed (of all of
// them when `everything`). The server calls it once a second, and for
// everything when it stops.
void flushFailureLog(bool everything = false);

// Tests and tools that expect failures turn the log off.
void setServerLogEnabled(bool enabled);

} // namespace ranking::server

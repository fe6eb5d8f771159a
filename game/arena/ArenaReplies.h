// The one handler every ranking-server reply reaches, on the main thread and
// in the order the requests were sent. It tells replies apart by the tag of
// their request, stores what a reply carries in UserData and GameData, and
// then calls the registered screen (ArenaListeners.h), if any.
//
// A reply is read whole or not at all: a body that is not one JSON object,
// lacks "error", or whose success is missing a member, holds a member of
// another type, an integer outside int32, a short row, or a party that does
// not decode or does not stand on the 3 by 4 board, is dropped with a log
// line and changes nothing. So is a base address other than http(s) ending
// in "/" and an account other than 1 to 64 of [0-9A-Za-z_-].
#pragma once

#include <string_view>

void handleArenaReply(std::string_view tag, std::string_view body);

// A request that got no reply to read (no answer, a failed status, an empty
// or oversized body): only the two that a screen waits on are told, so that
// the arena's loading screen gives the arena back when no opponent comes
// (the notice that the match cannot start) and the battle screen of a
// ranking match stops waiting for the points.
void handleArenaFailure(std::string_view tag);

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
// or oversized body, a reply dropped as unreadable, or a refusal where the
// request could not do without its answer): the screen that asked says so
// rather than show its placeholders as the answer. The arena's loading
// screen gives the arena back when no opponent comes (the notice that the
// match cannot start); the hub keeps what the device knows and says the
// server is not answering; a page of a list, or another player's details,
// says it could not be loaded; the battle screen of a ranking match says
// the match was not counted and stops waiting for the points. The replies
// that need no answer (the upload, the away acknowledgement) tell nobody.
void handleArenaFailure(std::string_view tag);

// Posting the arena's requests to the ranking server and taking their
// replies back. Every request is built by the ranking protocol's body
// builders (server/protocol/RequestBodies.h); this only addresses and posts
// it through the engine's HTTP client, which answers on the main thread in
// the order of sending.
#pragma once

#include <cstddef>
#include <string>

#include "server/protocol/RequestBodies.h"

namespace ember::network {
class HttpClient;
class HttpResponse;
} // namespace ember::network

// The first address, where only "server_info_get" goes: the setting of this
// key, unless the environment variable names another (a launcher that
// starts a server of its own hands its address over that way).
inline constexpr const char* kSettingArenaServer = "arenaServerAddress";
inline constexpr const char* kArenaServerEnvironment = "OSTREVAN_ARENA_SERVER";
inline constexpr const char* kDefaultArenaServer = "http://127.0.0.1:81/";

// The longest reply the arena reads; the largest the server sends (a player
// with a full party) is a small fraction of it.
inline constexpr std::size_t kMaxArenaReplyBytes = 1 << 20;

std::string arenaFirstAddress();

// Posts the request to `base` followed directly by its command, under its
// tag, with onArenaHttpResponse as its callback. Nothing is sent, with a log
// line, when `base` is not an http(s) address ending in "/" (before the
// server gave its base address, say).
bool sendArenaRequest(const std::string& base, const ranking::ArenaRequest& request);

// The same to the base address the server gave (GameData).
bool sendToArenaServer(const ranking::ArenaRequest& request);

// The callback of every arena request: drops failed exchanges, statuses
// outside 200-299, empty and oversized bodies, and hands the rest to
// handleArenaReply (ArenaReplies.h).
void onArenaHttpResponse(ember::network::HttpClient* client, ember::network::HttpResponse* response);

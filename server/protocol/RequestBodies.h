// Every request the arena posts, built in one place. The bodies are written
// byte for byte as the server expects them (member order, spacing and all),
// and every value spliced into them is safe by construction: decimal digits,
// integer lists, percent-encoded nicknames and checked accounts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/protocol/Account.h"
#include "server/protocol/IntText.h"

namespace ranking {

// One request: POST `body` to the base address followed directly by
// `command`; the reply is told apart by `tag`.
struct ArenaRequest
{
    std::string_view command;
    std::string_view tag;
    std::string body;
};

enum class BattleResult
{
    Won = 1,
    Lost = 2
};

inline constexpr std::int32_t kBestListCount = 20;
inline constexpr std::int32_t kFullListPageSize = 25;
inline constexpr std::int32_t kHistoryCount = 20;

namespace request {

// Sent to the fixed first address; its body is empty.
ArenaRequest serverInfoGet();
// `nickname` as typed (already cut); it is percent-encoded here.
ArenaRequest accountCreate(std::string_view nickname);
ArenaRequest myInfoGet(const Account& account);
ArenaRequest myInfoModify(const Account& account, const IntList& rankData, const IntList& saveData);
ArenaRequest myAwayInfoModify(const Account& account);
ArenaRequest rankListOfBest();
ArenaRequest rankListFull(std::int32_t firstRank);
ArenaRequest battleHistoryList(const Account& account);
ArenaRequest playerInfoGet(std::string_view nickname);
ArenaRequest battleStart(const Account& account);
// The end of a ranking match, with the player's totals from before it.
ArenaRequest battleEndModify(const Account& account, BattleResult result, std::string_view opponentNickname,
                             std::int32_t oldWin, std::int32_t oldDefeat, std::int32_t oldPoint);

} // namespace request

} // namespace ranking

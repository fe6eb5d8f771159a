// The members the arena reads from each successful reply, read whole or not
// at all: a member that is missing, not a string or out of int32 range, a row
// that is too short, or a party text that does not decode refuses the reply,
// which the caller then drops without changing anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "server/protocol/Account.h"
#include "server/protocol/PartyCodec.h"

namespace ranking {

// The reply's "error" member; nullopt when it is missing or not a string.
std::optional<std::string> readError(const rapidjson::Value& reply);

struct ServerInfo
{
    bool closed = false;
    // Only when open: checked with isValidBaseAddress.
    std::string baseAddress;
};
std::optional<ServerInfo> parseServerInfo(const rapidjson::Value& reply);

struct AccountCreated
{
    Account account;
    std::string nickname;
};
std::optional<AccountCreated> parseAccountCreated(const rapidjson::Value& reply);

struct MyInfo
{
    std::int32_t serverTime = 0;
    std::string nickname;
    std::int32_t win = 0;
    std::int32_t defeat = 0;
    std::int32_t point = 0;
    std::int32_t ranking = 0;
    std::int32_t rankTotal = 0;
    std::int32_t awayBattleCount = 0;
    std::int32_t awayWin = 0;
    std::int32_t awayDefeat = 0;
    std::int32_t awayGainPoint = 0;
    bool banned = false;
};
std::optional<MyInfo> parseMyInfo(const rapidjson::Value& reply);

// One row of the best list, the full ranking or the match history. Rank rows
// fill ranking, win, defeat and point; history rows fill ranking (the other
// player's place), result (1 = the player won) and historyText.
struct ArenaRankEntry
{
    bool hidden = false;
    std::int32_t ranking = 0;
    std::int32_t result = 0;
    std::int32_t win = 0;
    std::int32_t defeat = 0;
    std::int32_t point = 0;
    std::string historyText;
    std::string nickname;
    std::string comment;
    std::string nation;
    std::vector<ArenaFormationSlot> formation;
};

// A list reply: `ended` when the list member is null (no more rows).
struct RankRows
{
    bool ended = false;
    std::vector<ArenaRankEntry> rows;
};
std::optional<ArenaRankEntry> parseRankRow(const rapidjson::Value& row);
std::optional<ArenaRankEntry> parseHistoryRow(const rapidjson::Value& row);
// "rank_list" of a rank-list reply, "history_list" of a history reply.
std::optional<RankRows> parseRankList(const rapidjson::Value& reply);
std::optional<RankRows> parseHistoryList(const rapidjson::Value& reply);

// Another player's arena data: a player_info_get reply or the opponent of a
// battle_start reply.
struct PlayerInfo
{
    std::int32_t ranking = 0;
    std::int32_t win = 0;
    std::int32_t defeat = 0;
    std::int32_t point = 0;
    std::string nickname;
    RankData rankData;
    std::vector<UnitBlock> units;
};
std::optional<PlayerInfo> parsePlayerInfo(const rapidjson::Value& reply);

// The player's new totals after a ranking match.
struct BattleEnd
{
    std::int32_t win = 0;
    std::int32_t defeat = 0;
    std::int32_t point = 0;
    std::int32_t gainPoint = 0;
};
std::optional<BattleEnd> parseBattleEnd(const rapidjson::Value& reply);

// A country code the flag sprites can be named by: two ASCII letters.
bool isCountryCode(std::string_view code);

} // namespace ranking

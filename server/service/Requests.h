// The members each command reads from its request body. A body that lacks
// one, holds it with another JSON type, or holds an account or number that
// does not check out, is malformed: its command answers "1".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <rapidjson/document.h>

#include "server/protocol/Account.h"

namespace ranking::server {

struct AccountCreateRequest
{
    std::string encodedNickname; // judged by the command (a bad one is refused with "100")
};

struct AccountRequest
{
    Account account;
};

struct UploadRequest
{
    Account account;
    std::string rankData;
    std::string saveData;
};

struct RankListRequest
{
    std::int32_t firstRank = 1;
    std::int32_t count = 0;
};

struct HistoryRequest
{
    Account account;
    std::int32_t first = 1;
    std::int32_t count = 0;
};

struct PlayerInfoRequest
{
    std::string nickname; // decoded
};

struct BattleEndRequest
{
    Account account;
    bool won = false;
    std::string opponentNickname; // decoded
};

std::optional<AccountCreateRequest> parseAccountCreate(const rapidjson::Value& body);
std::optional<AccountRequest> parseAccountRequest(const rapidjson::Value& body);
std::optional<UploadRequest> parseUpload(const rapidjson::Value& body);
std::optional<RankListRequest> parseRankList(const rapidjson::Value& body);
std::optional<HistoryRequest> parseHistory(const rapidjson::Value& body);
std::optional<PlayerInfoRequest> parsePlayerInfo(const rapidjson::Value& body);
std::optional<BattleEndRequest> parseBattleEnd(const rapidjson::Value& body);

} // namespace ranking::server

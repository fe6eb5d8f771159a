// What every command handler gets, and the replies they share.
#pragma once

#include <cstdint>
#include <optional>

#include <rapidjson/document.h>

#include "server/protocol/Account.h"
#include "server/service/RankingService.h"
#include "server/service/ReplyWriter.h"
#include "server/storage/Players.h"
#include "server/storage/RankingIndex.h"

namespace ranking::server {

struct CommandContext
{
    Connection& db;
    const ServiceOptions& options;
    std::int64_t now; // Unix seconds
    RandomSource& random;
    const Requester& requester;
    RegistrationRate& registrationRate;
    RankingIndex& ranking;
    // Logged, after the command's name, once its change is committed; a
    // change undone or lost is not logged as done.
    std::string_view logOnCommit {};
};

ServiceReply okReply(ReplyWriter& writer);
// A reply of the error code alone.
ServiceReply errorReply(std::string_view code);
// A body the command cannot read.
ServiceReply malformedReply();

// The player the account names; `failure` gets the reply otherwise ("2").
std::optional<Player> findPlayer(CommandContext& context, const Account& account, ServiceReply& failure);

// The ranking's places for a command; they agree with what its
// transaction reads.
const RankingIndex& currentRanking(CommandContext& context);

// The seven members that describe another player (player_info_get, the
// opponent of battle_start).
void writePlayerInfo(ReplyWriter& writer, const RankingIndex& ranking, const Player& player);

// The server's clock as the arena keeps time stamps: seconds since
// 1,473,000,000 seconds after the Unix epoch.
std::int64_t serverTime(std::int64_t unixSeconds);

// Handlers, grouped by file. Each gets the parsed body (an object; ignored
// by server_info_get).
ServiceReply serverInfoGet(CommandContext& context, const rapidjson::Value& body);
ServiceReply accountCreate(CommandContext& context, const rapidjson::Value& body);
ServiceReply myInfoGet(CommandContext& context, const rapidjson::Value& body);
ServiceReply myInfoModify(CommandContext& context, const rapidjson::Value& body);
ServiceReply myAwayInfoModify(CommandContext& context, const rapidjson::Value& body);
ServiceReply rankList(CommandContext& context, const rapidjson::Value& body);
ServiceReply battleHistoryList(CommandContext& context, const rapidjson::Value& body);
ServiceReply playerInfoGet(CommandContext& context, const rapidjson::Value& body);
ServiceReply battleStart(CommandContext& context, const rapidjson::Value& body);
ServiceReply battleEndModify(CommandContext& context, const rapidjson::Value& body);

} // namespace ranking::server

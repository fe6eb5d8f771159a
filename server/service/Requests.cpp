/*
 * Turns each command's JSON body into a typed request, or nullopt when a member is missing or
 * unusable. Each parser wraps the body in JsonFields, reads its members through it, and returns a
 * request only if all of them check out, so a command never sees a half-read one. Numbers are not
 * held to a range here.
 */
#include "server/service/Requests.h"

#include "server/protocol/JsonFields.h"
#include "server/protocol/PercentCoding.h"

namespace ranking::server {

namespace {

std::optional<Account> accountOf(const JsonFields& fields)
{
    std::string text;
    if (!fields.text("account", text)) return std::nullopt;
    return Account::parse(text);
}

// False both when the member is absent and when its percent coding does not decode.
bool nicknameOf(const JsonFields& fields, const char* name, std::string& decoded)
{
    std::string encoded;
    return fields.text(name, encoded) && urlDecode(encoded, decoded);
}

} // namespace

std::optional<AccountCreateRequest> parseAccountCreate(const rapidjson::Value& body)
{
    // "create_type" and "account" carry nothing for this server, but a body
    // without them is not one the arena sends.
    const JsonFields fields(body);
    AccountCreateRequest request;
    std::string unused;
    // Both reads go to the same string because only their presence as text counts. The nickname
    // stays encoded, so a badly coded one still parses and reaches the command.
    if (!fields.text("create_type", unused) || !fields.text("account", unused)
        || !fields.text("nickname", request.encodedNickname)) {
        return std::nullopt;
    }
    return request;
}

std::optional<AccountRequest> parseAccountRequest(const rapidjson::Value& body)
{
    auto account = accountOf(JsonFields(body));
    if (!account) return std::nullopt;
    return AccountRequest {std::move(*account)};
}

std::optional<UploadRequest> parseUpload(const rapidjson::Value& body)
{
    const JsonFields fields(body);
    auto account = accountOf(fields);
    std::string rankData;
    std::string saveData;
    if (!account || !fields.text("rank_data", rankData) || !fields.text("save_data", saveData))
        return std::nullopt;
    return UploadRequest {std::move(*account), std::move(rankData), std::move(saveData)};
}

std::optional<RankListRequest> parseRankList(const rapidjson::Value& body)
{
    const JsonFields fields(body);
    RankListRequest request;
    // Zero or negative numbers parse too; what they mean is left to the command.
    if (!fields.integer("first_rank", request.firstRank) || !fields.integer("count", request.count)) {
        return std::nullopt;
    }
    return request;
}

std::optional<HistoryRequest> parseHistory(const rapidjson::Value& body)
{
    const JsonFields fields(body);
    auto account = accountOf(fields);
    std::int32_t first = 0;
    std::int32_t count = 0;
    if (!account || !fields.integer("history_first", first) || !fields.integer("history_count", count)) {
        return std::nullopt;
    }
    return HistoryRequest {std::move(*account), first, count};
}

std::optional<PlayerInfoRequest> parsePlayerInfo(const rapidjson::Value& body)
{
    PlayerInfoRequest request;
    // Decoded here, unlike in parseAccountCreate: a nickname that does not decode makes the body
    // malformed.
    if (!nicknameOf(JsonFields(body), "nickname", request.nickname)) return std::nullopt;
    return request;
}

std::optional<BattleEndRequest> parseBattleEnd(const rapidjson::Value& body)
{
    // The old totals must be there, but the server keeps the totals itself.
    const JsonFields fields(body);
    auto account = accountOf(fields);
    std::string result;
    std::string opponent;
    std::int32_t oldValue = 0;
    // Only "1" (won) and "2" (lost) pass, so a value such as "3" is malformed rather than taken as
    // a loss by the comparison below. The old totals overwrite one another in oldValue, which is
    // not read.
    if (!account || !fields.text("battle_result", result) || (result != "1" && result != "2")
        || !nicknameOf(fields, "opponent_nickname", opponent) || !fields.integer("old_win", oldValue)
        || !fields.integer("old_defeat", oldValue) || !fields.integer("old_point", oldValue)) {
        return std::nullopt;
    }
    return BattleEndRequest {std::move(*account), result == "1", std::move(opponent)};
}

} // namespace ranking::server

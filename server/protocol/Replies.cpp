/*
 * Turns parsed server replies into typed results, with nullopt for a reply that lacks a needed
 * member or holds a bad one. The parsers read scalars through JsonFields or by position in a row;
 * party texts then pass the decoder and fitsBoard before they are stored. The two lists share
 * parseRows, which takes the row parser as an argument. Apart from readError, the parsers do not
 * look at the reply's error code, so a caller has to check it separately.
 */
#include "server/protocol/Replies.h"

#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"

namespace ranking {

namespace {

// Least lengths: longer rows pass, and their extra elements are not read.
constexpr unsigned kRankRowLength = 6;
constexpr unsigned kHistoryRowLength = 7;

void takeRankData(RankData&& data, ArenaRankEntry& entry)
{
    entry.formation = std::move(data.formation);
    entry.comment = std::move(data.comment);
    entry.nation = std::move(data.nation);
}

// A text that does not decode and a party that does not fit the board fail alike, and the entry's
// formation, comment and nation stay untouched then.
bool rankDataAt(const rapidjson::Value& row, unsigned index, ArenaRankEntry& entry)
{
    std::string text;
    if (!textAt(row, index, text)) return false;
    auto data = decodeRankDataText(text);
    if (!data || !fitsBoard(*data)) return false;
    takeRankData(std::move(*data), entry);
    return true;
}

// Reads an array of rows, or null for the end of the list.
template <typename ParseRow>
std::optional<RankRows> parseRows(const rapidjson::Value& reply, const char* member, ParseRow parseRow)
{
    if (!reply.IsObject()) return std::nullopt;
    const rapidjson::Value* list = JsonFields(reply).find(member);
    if (list == nullptr) return std::nullopt;
    RankRows rows;
    // Null marks the end of the list, while an absent member or another type refuses the reply. An
    // empty array is neither: it gives no rows without setting ended.
    if (list->IsNull()) {
        rows.ended = true;
        return rows;
    }
    if (!list->IsArray()) return std::nullopt;
    rows.rows.reserve(list->Size());
    for (const auto& row : list->GetArray()) {
        auto entry = parseRow(row);
        if (!entry) return std::nullopt;
        rows.rows.push_back(std::move(*entry));
    }
    return rows;
}

} // namespace

// The code stays text, in the same form as the strings in namespace error; a JSON number 0 in
// place of "0" gives nullopt.
std::optional<std::string> readError(const rapidjson::Value& reply)
{
    std::string error;
    if (!reply.IsObject() || !JsonFields(reply).text("error", error)) return std::nullopt;
    return error;
}

std::optional<ServerInfo> parseServerInfo(const rapidjson::Value& reply)
{
    if (!reply.IsObject()) return std::nullopt;
    const JsonFields fields(reply);
    ServerInfo info;
    std::string status;
    if (!fields.text("server_status", status)) return std::nullopt;
    info.closed = status == kServerClosed;
    // A closed server ends the read here, so its reply needs no server_addr, and one that is there
    // is not looked at.
    if (info.closed) return info;
    if (!fields.text("server_addr", info.baseAddress) || !isValidBaseAddress(info.baseAddress))
        return std::nullopt;
    return info;
}

std::optional<AccountCreated> parseAccountCreated(const rapidjson::Value& reply)
{
    if (!reply.IsObject()) return std::nullopt;
    const JsonFields fields(reply);
    std::string accountText;
    std::string nickname;
    if (!fields.text("account", accountText) || !fields.text("nickname", nickname)) return std::nullopt;
    // Only the account is checked for length and characters; the nickname is passed on as it came,
    // with no percent decoding.
    auto account = Account::parse(accountText);
    if (!account) return std::nullopt;
    return AccountCreated {std::move(*account), std::move(nickname)};
}

std::optional<MyInfo> parseMyInfo(const rapidjson::Value& reply)
{
    if (!reply.IsObject()) return std::nullopt;
    const JsonFields fields(reply);
    MyInfo info;
    std::int32_t banned = 0;
    if (!fields.integer("current_server_time", info.serverTime) || !fields.text("nickname", info.nickname)
        || !fields.integer("win", info.win) || !fields.integer("defeat", info.defeat)
        || !fields.integer("point", info.point) || !fields.integer("ranking", info.ranking)
        || !fields.integer("rank_total", info.rankTotal)
        || !fields.integer("away_battle_count", info.awayBattleCount)
        || !fields.integer("away_win", info.awayWin) || !fields.integer("away_defeat", info.awayDefeat)
        || !fields.integer("away_gain_point", info.awayGainPoint) || !fields.integer("is_ban", banned)) {
        return std::nullopt;
    }
    // Read as an integer, so "1" and " 1" both mean banned, while "0", "2" and a text without
    // digits do not.
    info.banned = banned == 1;
    return info;
}

std::optional<ArenaRankEntry> parseRankRow(const rapidjson::Value& row)
{
    ArenaRankEntry entry;
    if (!row.IsArray() || row.Size() < kRankRowLength || !integerAt(row, 0, entry.ranking)
        || !textAt(row, 1, entry.nickname) || !integerAt(row, 2, entry.win)
        || !integerAt(row, 3, entry.defeat) || !integerAt(row, 4, entry.point)
        || !rankDataAt(row, 5, entry)) {
        return std::nullopt;
    }
    return entry;
}

// Elements 3 and 4 are not read, so their type does not matter, but they must be there for the row
// to reach 7 elements.
std::optional<ArenaRankEntry> parseHistoryRow(const rapidjson::Value& row)
{
    ArenaRankEntry entry;
    std::string result;
    if (!row.IsArray() || row.Size() < kHistoryRowLength || !textAt(row, 0, entry.nickname)
        || !textAt(row, 1, entry.historyText) || !textAt(row, 2, result) || !integerAt(row, 5, entry.ranking)
        || !rankDataAt(row, 6, entry)) {
        return std::nullopt;
    }
    // Anything but "1" is a loss.
    entry.result = result == "1" ? 1 : 0;
    return entry;
}

std::optional<RankRows> parseRankList(const rapidjson::Value& reply)
{
    return parseRows(reply, "rank_list", parseRankRow);
}

std::optional<RankRows> parseHistoryList(const rapidjson::Value& reply)
{
    return parseRows(reply, "history_list", parseHistoryRow);
}

std::optional<PlayerInfo> parsePlayerInfo(const rapidjson::Value& reply)
{
    if (!reply.IsObject()) return std::nullopt;
    const JsonFields fields(reply);
    PlayerInfo info;
    std::string rankText;
    std::string saveText;
    if (!fields.text("nickname", info.nickname) || !fields.integer("ranking", info.ranking)
        || !fields.integer("win", info.win) || !fields.integer("defeat", info.defeat)
        || !fields.integer("point", info.point) || !fields.text("rank_data", rankText)
        || !fields.text("save_data", saveText)) {
        return std::nullopt;
    }
    auto rankData = decodeRankDataText(rankText);
    auto units = decodeSaveDataText(saveText);
    // Units that decodeSaveData left out for their level are gone by now, so their class and place
    // are not checked.
    if (!rankData || !units || !fitsBoard(*rankData) || !fitsBoard(*units)) return std::nullopt;
    info.rankData = std::move(*rankData);
    info.units = std::move(*units);
    return info;
}

std::optional<BattleEnd> parseBattleEnd(const rapidjson::Value& reply)
{
    if (!reply.IsObject()) return std::nullopt;
    const JsonFields fields(reply);
    BattleEnd end;
    if (!fields.integer("win", end.win) || !fields.integer("defeat", end.defeat)
        || !fields.integer("point", end.point) || !fields.integer("gain_point", end.gainPoint)) {
        return std::nullopt;
    }
    return end;
}

// Two ASCII letters of either case, tested without the locale; the size test comes first so that
// the indexing stays in range. "KR" and "kr" pass, "k1" does not, and no list of real countries is
// consulted.
bool isCountryCode(std::string_view code)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

} // namespace ranking

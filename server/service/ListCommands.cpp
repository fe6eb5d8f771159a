// The ranking, a player's match history and another player's details.
#include <algorithm>
#include <ctime>

#include "server/protocol/Commands.h"
#include "server/service/CommandContext.h"
#include "server/service/Requests.h"
#include "server/storage/Matches.h"

namespace ranking::server {

namespace {

// No page is longer than this, whatever count was asked for.
constexpr std::int32_t kMaxPageRows = 100;

// The corner text of a history row: when the match ended, UTC.
std::string matchTimeText(std::int64_t unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc {};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%m-%d %H:%M", &utc);
    return text;
}

} // namespace

ServiceReply rankList(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseRankList(body);
    if (!request) return malformedReply();
    if (request->firstRank < 1 || request->count < 1) return errorReply(error::kFailed);

    // The index gives the key at the first place asked for; the rows come
    // from there on along the database's own index.
    const std::int32_t count = std::min(request->count, kMaxPageRows);
    std::vector<Player> players;
    if (const auto first = currentRanking(context).keyAt(request->firstRank))
        players = Players(context.db).rankedFrom(*first, count);
    std::vector<ReplyRow> rows;
    std::int64_t place = request->firstRank;
    for (const auto& player : players) {
        rows.push_back({int32Text(place++), player.nickname, int32Text(player.win), int32Text(player.defeat),
                        int32Text(player.point), player.rankData});
    }
    ReplyWriter writer(error::kOk);
    writer.rows("rank_list", rows);
    return okReply(writer);
}

ServiceReply battleHistoryList(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseHistory(body);
    if (!request) return malformedReply();
    ServiceReply failure;
    const auto player = findPlayer(context, request->account, failure);
    if (!player) return failure;
    if (request->first < 1 || request->count < 1) return errorReply(error::kFailed);

    // Each row: the other player, the time, the result for this player
    // ("1" won, "2" lost), "1" when this player attacked and "2" when it
    // defended, the points this player gained, the other's place and party.
    const auto& ranking = currentRanking(context);
    std::vector<ReplyRow> rows;
    const auto entries
        = Matches(context.db).history(player->id, request->first, std::min(request->count, kMaxPageRows));
    for (const auto& entry : entries) {
        rows.push_back({entry.other.nickname, matchTimeText(entry.endedAt), entry.won ? "1" : "2",
                        entry.attacked ? "1" : "2", int32Text(entry.gain),
                        int32Text(ranking.place(entry.other)), entry.other.rankData});
    }
    ReplyWriter writer(error::kOk);
    writer.rows("history_list", rows);
    return okReply(writer);
}

ServiceReply playerInfoGet(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parsePlayerInfo(body);
    if (!request) return malformedReply();
    const auto player = Players(context.db).byNickname(request->nickname);
    // Only ranked players are listed, so only they are asked about.
    if (!player || !player->ranked()) return errorReply(error::kFailed);

    ReplyWriter writer(error::kOk);
    writePlayerInfo(writer, currentRanking(context), *player);
    return okReply(writer);
}

} // namespace ranking::server

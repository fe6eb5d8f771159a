// Ranking matches: drawing an opponent, and recording the end once.
#include <algorithm>
#include <limits>
#include <optional>

#include "server/protocol/Commands.h"
#include "server/service/CommandContext.h"
#include "server/service/Points.h"
#include "server/service/Requests.h"
#include "server/storage/Matches.h"

namespace ranking::server {

namespace {

// The opponent is drawn from this many players nearest in points.
constexpr std::int64_t kOpponentChoices = 5;

std::int64_t capped(std::int64_t value)
{
    return std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max());
}

// One side's totals after a match; the defender's away figures grow too.
void countMatch(Player& player, bool won, std::int64_t gain, bool defended)
{
    (won ? player.win : player.defeat) = capped((won ? player.win : player.defeat) + 1);
    player.point = capped(player.point + gain);
    if (!defended) return;
    player.awayBattleCount = capped(player.awayBattleCount + 1);
    (won ? player.awayWin : player.awayDefeat) = capped((won ? player.awayWin : player.awayDefeat) + 1);
    player.awayGainPoint
        = std::clamp<std::int64_t>(player.awayGainPoint + gain, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
}

// Records the end of a player's open match, once, and both players' totals;
// the points the player gained, none when it had already ended. Both players
// are brought up to date.
std::optional<std::int64_t> recordEnd(CommandContext& context, Player& player, Player& opponent,
                                      const OpenMatch& match, bool won)
{
    const auto score = won ? scoreMatch(player.point, opponent.point) : scoreMatch(opponent.point, player.point);
    const std::int64_t playerGain = won ? score.winnerGain : -score.loserLoss;
    const std::int64_t opponentGain = won ? -score.loserLoss : score.winnerGain;
    if (!Matches(context.db).record(match.id, won, context.now, playerGain, opponentGain)) return std::nullopt;
    countMatch(player, won, playerGain, false);
    countMatch(opponent, !won, opponentGain, true);
    Players players(context.db);
    players.saveStanding(player);
    players.saveStanding(opponent);
    return playerGain;
}

// A match left open is lost: quitting a battle must not dodge its result.
void recordAsLost(CommandContext& context, Player& player, const OpenMatch& match)
{
    auto opponent = Players(context.db).byId(match.opponentId);
    if (opponent) recordEnd(context, player, *opponent, match, false);
}

} // namespace

ServiceReply battleStart(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseAccountRequest(body);
    if (!request) return malformedReply();
    ServiceReply failure;
    auto player = findPlayer(context, request->account, failure);
    if (!player) return failure;
    // A closed arena or a banned player starts no match; "101" is what the
    // arena shows a notice for.
    if (player->banned || Settings(context.db).closed()) return errorReply(error::kNoOpponent);

    Matches matches(context.db);
    if (const auto open = matches.open(player->id)) recordAsLost(context, *player, *open);

    // Entries are not counted here: the arena spends them on the device,
    // where a refill bought with gold happens out of this server's sight,
    // so a count of its own would refuse a player who has paid for one.
    Players players(context.db);
    const auto candidates = players.nearest(*player, kOpponentChoices);
    if (candidates.empty()) return errorReply(error::kNoOpponent);
    const Player& opponent = candidates[context.random.below(candidates.size())];
    matches.start(player->id, opponent.id, context.now);

    ReplyWriter writer(error::kOk);
    // The opponent's place as last committed: a change to it in the same
    // shared transaction shows once that commits.
    writePlayerInfo(writer, context.ranking, opponent);
    return okReply(writer);
}

ServiceReply battleEndModify(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseBattleEnd(body);
    if (!request) return malformedReply();
    ServiceReply failure;
    auto player = findPlayer(context, request->account, failure);
    if (!player) return failure;
    if (player->banned) return errorReply(error::kBanned);

    // Only the match that battle_start recorded, against the opponent it
    // drew, no sooner than a battle can end and within its time, and only
    // once; the totals come from the server's own records.
    Matches matches(context.db);
    Players players(context.db);
    const auto match = matches.open(player->id);
    if (!match) return errorReply(error::kNoOpenMatch);
    const std::int64_t lasted = context.now - match->startedAt;
    if (lasted > context.options.matchTimeLimit) {
        recordAsLost(context, *player, *match);
        return errorReply(error::kNoOpenMatch);
    }
    auto opponent = players.byId(match->opponentId);
    if (!opponent || opponent->nickname != request->opponentNickname || lasted < context.options.shortestMatch) {
        return errorReply(error::kNoOpenMatch);
    }
    const auto gain = recordEnd(context, *player, *opponent, *match, request->won);
    if (!gain) return errorReply(error::kNoOpenMatch);

    ReplyWriter writer(error::kOk);
    writer.number("win", player->win)
        .number("defeat", player->defeat)
        .number("point", player->point)
        .number("gain_point", *gain);
    return okReply(writer);
}

} // namespace ranking::server

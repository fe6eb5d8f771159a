// Registration, the player's own standing and the party upload.
#include <cctype>

#include "server/protocol/Commands.h"
#include "server/protocol/PartyCodec.h"
#include "server/protocol/PercentCoding.h"
#include "server/protocol/Replies.h"
#include "server/protocol/Utf8Text.h"
#include "server/service/AccountKeys.h"
#include "server/service/CommandContext.h"
#include "server/service/Nicknames.h"
#include "server/service/Requests.h"
#include "server/storage/Registrations.h"

namespace ranking::server {

namespace {

// An uploaded party as the server keeps it: on the board, texts well-formed, the comment
// cut as the arena cuts it, a country code of two lower-case letters or
// none, and re-encoded so that every reader gets the canonical text.
bool normaliseParty(RankData& rankData, std::vector<UnitBlock>& units)
{
    if (!fitsBoard(rankData) || !fitsBoard(units) || !isValidUtf8(rankData.comment)) return false;
    for (const auto& unit : units) {
        if (!isValidUtf8(unit.name)) return false;
    }
    rankData.comment = cutToUtf16Units(rankData.comment, kCommentUnitLimit);
    if (isCountryCode(rankData.nation)) {
        for (auto& c : rankData.nation) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
        rankData.nation.clear();
    }
    return true;
}

} // namespace

ServiceReply accountCreate(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseAccountCreate(body);
    if (!request) return malformedReply();
    // The limits come first, so a flood of registrations is turned away
    // for the price of a few index lookups (a registration failure, not a
    // refused nickname: the arena says so and lets the player try again
    // later).
    Registrations registrations(context.db);
    constexpr std::int64_t kHour = 60 * 60;
    // Each attempt forgets a few more registrations than one adds, so the
    // table holds about the last hour's and no attempt waits for many.
    constexpr std::int64_t kForgottenPerAttempt = 16;
    registrations.forgetUpTo(context.now - kHour, kForgottenPerAttempt);
    const Requester& requester = context.requester;
    if (!context.registrationRate.allows(requester.network)) return errorReply(error::kFailed);
    if (registrations.countOfSubscriber(requester.subscriber, context.now - kHour, context.now)
            >= context.options.registrationsPerHour
        || registrations.countOfSite(requester.site, context.now - kHour, context.now)
            >= context.options.registrationsPerSitePerHour) {
        return errorReply(error::kFailed);
    }

    std::string decoded;
    if (!urlDecode(request->encodedNickname, decoded)) return errorReply(error::kNicknameRefused);
    const auto nickname = keptNickname(decoded);
    if (!nickname) return errorReply(error::kNicknameRefused);
    Players players(context.db);
    if (players.nicknameTaken(*nickname)) return errorReply(error::kNicknameRefused);

    const auto key = newAccountKey();
    if (!key) {
        context.db.fail("no random bits for a new account");
        return errorReply(error::kFailed);
    }
    const auto account = Account::parse(*key);
    players.add(hashAccount(*account), *nickname, context.now);
    registrations.add(requester.subscriber, requester.site, context.now);
    // Counted now, though the commit may yet fail: a second's bound errs
    // on the side of one registration too few.
    context.registrationRate.count(requester.network);
    context.logOnCommit = "a player registered";

    ReplyWriter writer(error::kOk);
    writer.text("account", *key).text("nickname", *nickname);
    return okReply(writer);
}

ServiceReply myInfoGet(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseAccountRequest(body);
    if (!request) return malformedReply();
    ServiceReply failure;
    const auto player = findPlayer(context, request->account, failure);
    if (!player) return failure;

    const auto& ranking = currentRanking(context);
    ReplyWriter writer(error::kOk);
    writer.number("current_server_time", serverTime(context.now))
        .text("nickname", player->nickname)
        .number("win", player->win)
        .number("defeat", player->defeat)
        .number("point", player->point)
        .number("ranking", ranking.place(*player))
        .number("rank_total", ranking.count())
        .number("away_battle_count", player->awayBattleCount)
        .number("away_win", player->awayWin)
        .number("away_defeat", player->awayDefeat)
        .number("away_gain_point", player->awayGainPoint)
        .text("is_ban", player->banned ? "1" : "0");
    return okReply(writer);
}

ServiceReply myInfoModify(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseUpload(body);
    if (!request) return malformedReply();
    ServiceReply failure;
    const auto player = findPlayer(context, request->account, failure);
    if (!player) return failure;
    if (player->banned) return errorReply(error::kBanned);

    auto rankData = decodeRankDataText(request->rankData);
    auto units = decodeSaveDataText(request->saveData);
    if (!rankData || !units || !normaliseParty(*rankData, *units)) return errorReply(error::kFailed);
    Players(context.db)
        .saveParty(player->id, intsToString(encodeRankData(*rankData)), intsToString(encodeSaveData(*units)));
    return errorReply(error::kOk);
}

ServiceReply myAwayInfoModify(CommandContext& context, const rapidjson::Value& body)
{
    const auto request = parseAccountRequest(body);
    if (!request) return malformedReply();
    ServiceReply failure;
    const auto player = findPlayer(context, request->account, failure);
    if (!player) return failure;
    Players(context.db).clearAway(player->id);
    return errorReply(error::kOk);
}

} // namespace ranking::server

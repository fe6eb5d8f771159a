/*
 * Turns each ranking-server reply into stored state and a screen update. handleArenaReply matches
 * the request's tag in a table, parses the body and passes its error text and JSON to one handler.
 * A handler judges the error first, then parses the whole reply, then writes GameData or UserData,
 * and calls the screen last, so the screen can read the new state. Whatever cannot be used ends in
 * handleArenaFailure, which picks the screen's message by the same tag. The screens are looked up
 * anew for each reply and may be gone, so results are stored without one.
 */
#include "game/arena/ArenaReplies.h"

#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "ember/2d/Layer.h"
#include "ember/base/Log.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaListeners.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaSender.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"
#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/RequestBodies.h"

namespace {

using ranking::error::kOk;

// The screens registered with GameData, when they take arena replies.
ArenaScreenListener* arenaScreen()
{
    // Null both when no scene is registered and when the registered one does not implement the
    // listener, so callers must check it. ArenaScene takes itself out of GameData in its
    // destructor, which keeps this from finding a dead screen.
    return dynamic_cast<ArenaScreenListener*>(GameData::getInstance()->getArenaScene());
}

ArenaBattleListener* battleScreen()
{
    // Null under the same two conditions as arenaScreen; a battle scene that does not listen for
    // arena results is passed over.
    return dynamic_cast<ArenaBattleListener*>(GameData::getInstance()->getBattleScene());
}

void dropped(std::string_view tag, const char* why)
{
    // A string_view need not end in a null character, so the length goes along as the precision,
    // which printf formats require to be an int.
    ember::log("arena: the reply to %.*s %s; dropped", static_cast<int>(tag.size()), tag.data(), why);
}

// Rows keep only flag names the sprites can be named by.
std::vector<ArenaRankEntry> takeRows(std::vector<ArenaRankEntry>&& rows)
{
    // The names are replaced in place, so the caller's vector must be one it is ready to give up.
    for (ArenaRankEntry& row : rows) row.nation = flagNation(row.nation);
    // The storage moves into the result; the rows and their strings are not copied.
    return std::move(rows);
}

void onServerInfo(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    // Without the base address nothing else can be asked: as good as no
    // reply.
    if (error != kOk) return handleArenaFailure(tag);
    const auto info = ranking::parseServerInfo(reply);
    if (!info) {
        dropped(tag, "has no open or closed state, or no http(s) base address ending in \"/\"");
        return handleArenaFailure(tag);
    }
    ArenaScreenListener* screen = arenaScreen();
    // A closed server ends the visit here, before the address is stored or anything further is
    // asked.
    if (info->closed) {
        if (screen) screen->showServerClosed();
        return;
    }
    // The address has to be in place before the visit continues, since the requests that follow
    // depend on it. It is kept even when the screen has gone.
    GameData::getInstance()->arenaServerAddress = info->baseAddress;
    if (screen) continueArenaVisit(*screen);
}

void onAccountCreated(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    ArenaScreenListener* screen = arenaScreen();
    // A refused nickname is an answer of its own and gets its own screen call; every other error
    // takes the general failure call below.
    if (error == ranking::error::kNicknameRefused) {
        if (screen) screen->onNicknameTaken();
        return;
    }
    if (error != kOk) {
        if (screen) screen->onAccountCreateFailed();
        return;
    }
    auto created = ranking::parseAccountCreated(reply);
    if (!created) {
        dropped(tag, "lacks a usable account or nickname");
        return handleArenaFailure(tag);
    }
    UserData* user = UserData::getInstance();
    // The account and nickname are set before the screen is called and the party uploaded, so both
    // work with the new identity.
    user->arenaAccountId = created->account.text();
    user->nickname = std::move(created->nickname);
    if (screen) {
        screen->onAccountCreated();
        uploadArenaParty();
    }
    // Outside the screen check: the account now exists on the server, so it is saved even if the
    // player has left the arena.
    user->save(kSaveKindSlot);
}

void onMyInfo(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    ArenaScreenListener* screen = arenaScreen();
    UserData* user = UserData::getInstance();
    if (error == ranking::error::kNoAccount) {
        // Kept in memory only: the next save writes it.
        user->arenaAccountId = kNoArenaAccount;
        if (screen) screen->showErrorAndLeave(kTextArenaNoAccount);
        return;
    }
    // Any other refusal sends the player out of the arena, whereas an unreadable reply goes to
    // handleArenaFailure, which only reports the server as unanswered.
    if (error != kOk) {
        if (screen) screen->showErrorAndLeave(kTextArenaFailure);
        return;
    }
    auto info = ranking::parseMyInfo(reply);
    if (!info) {
        dropped(tag, "lacks a member of the standing");
        return handleArenaFailure(tag);
    }
    // A reference into UserData: the writes below take effect at once, ahead of the screen, ban
    // and account checks, so the standing is kept whichever of them returns.
    ArenaStanding& standing = user->arenaStanding;
    standing.received = true;
    standing.serverTime = info->serverTime;
    user->nickname = std::move(info->nickname);
    standing.wins = info->win;
    standing.defeats = info->defeat;
    standing.points = info->point;
    standing.ranking = info->ranking;
    standing.rankTotal = info->rankTotal;
    standing.awayBattleCount = info->awayBattleCount;
    standing.awayWins = info->awayWin;
    standing.awayDefeats = info->awayDefeat;
    standing.awayGainedPoints = info->awayGainPoint;
    if (!screen) return;
    // Leaves before the acknowledgement, so a banned player's away results stay unacknowledged and
    // their count stays as received.
    if (info->banned) return screen->showErrorAndLeave(kTextArenaBanned);
    const auto account = arenaAccount();
    if (!account) return;
    // The view is never built from a total of 0: a reply with 0 ranked players is shown as 1,
    // while 250 stays 250.
    if (standing.rankTotal == 0) standing.rankTotal = 1;
    screen->showStanding(makeArenaStandingView(user->nickname, standing));
    // The away results are acknowledged as soon as they are shown.
    sendToArenaServer(ranking::request::myAwayInfoModify(*account));
    // Cleared only after the view was built from it. Clearing it earlier would show no away
    // battles; leaving it would count the same ones again in a later view.
    standing.awayBattleCount = 0;
}

void onBestList(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    if (error != kOk) return handleArenaFailure(tag);
    auto rows = ranking::parseRankList(reply);
    if (!rows) {
        dropped(tag, "has a malformed rank list");
        return handleArenaFailure(tag);
    }
    GameData* game = GameData::getInstance();
    // The best list is replaced whole by each reply, unlike the full list, which grows page by
    // page.
    game->arenaBestList = takeRows(std::move(rows->rows));
    if (rows->ended) return;
    if (ArenaScreenListener* screen = arenaScreen()) screen->showBestList();
}

void onFullList(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    if (error != kOk) return handleArenaFailure(tag);
    auto rows = ranking::parseRankList(reply);
    if (!rows) {
        dropped(tag, "has a malformed rank list");
        return handleArenaFailure(tag);
    }
    GameData* game = GameData::getInstance();
    ArenaScreenListener* screen = arenaScreen();
    if (rows->ended) {
        // The page stays pending: the list has no more to give this visit.
        if (screen) screen->hideLoadingLabel();
        return;
    }
    // Pages are appended in the order they arrive: 40 rows held and 20 received make 60. takeRows
    // returns by value, and the loop keeps that temporary alive while its rows are moved out.
    for (ArenaRankEntry& row : takeRows(std::move(rows->rows))) game->arenaRankList.push_back(std::move(row));
    // Cleared after the rows are in and before the screen is called, so appendRankRows finds the
    // page complete.
    game->arenaRankPagePending = false;
    if (screen) screen->appendRankRows();
}

void onHistory(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    if (error != kOk) return handleArenaFailure(tag);
    auto rows = ranking::parseHistoryList(reply);
    if (!rows) {
        dropped(tag, "has a malformed history");
        return handleArenaFailure(tag);
    }
    GameData::getInstance()->arenaHistoryList = takeRows(std::move(rows->rows));
    // A null list ends there: nothing more is drawn.
    if (rows->ended) return;
    if (ArenaScreenListener* screen = arenaScreen()) screen->showHistory();
}

// Reads another player's party into GameData's player record.
bool storePlayer(std::string_view tag, const rapidjson::Value& reply)
{
    // Parsing comes before any write, so a bad reply leaves the player stored earlier untouched.
    auto info = ranking::parsePlayerInfo(reply);
    if (!info) {
        dropped(tag, "lacks a member of the player or carries a party that does not decode");
        return false;
    }
    GameData* game = GameData::getInstance();
    auto player = makeArenaPlayerInfo(std::move(*info));
    // An existing record is overwritten in place rather than replaced by a new object, so anything
    // sharing the pointer sees the new player.
    if (game->arenaOpponent) {
        *game->arenaOpponent = std::move(player);
    } else {
        game->arenaOpponent = std::make_shared<ArenaPlayerInfo>(std::move(player));
    }
    return true;
}

void onPlayerInfo(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    // The error is tested first, so a refusal is never parsed as a player. The record filled here
    // is the same one a battle start fills.
    if (error != kOk || !storePlayer(tag, reply)) return handleArenaFailure(tag);
    if (ArenaScreenListener* screen = arenaScreen()) screen->showPlayerInfo();
}

void onBattleStart(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    // No opponent, another error or an opponent that does not decode: the
    // match cannot start. A bad opponent leaves the match kind as it was.
    if (error != kOk || !storePlayer(tag, reply)) return handleArenaFailure(tag);
    // Set before the screen hears of the opponent, so whatever it starts in onOpponentReady
    // already sees a ranking match.
    GameData::getInstance()->arenaMatchMode = kArenaRankingMatch;
    if (ArenaScreenListener* screen = arenaScreen()) screen->onOpponentReady();
}

void onBattleEnd(std::string_view tag, const std::string& error, const rapidjson::Value& reply)
{
    if (error != kOk) return handleArenaFailure(tag);
    const auto end = ranking::parseBattleEnd(reply);
    if (!end) {
        dropped(tag, "lacks a member of the new totals");
        return handleArenaFailure(tag);
    }
    ArenaStanding& standing = UserData::getInstance()->arenaStanding;
    // Must come before the new total is written. With 1200 points held and a reply of 1215 points
    // and a gain of 15, this keeps 1200, points becomes 1215 and gainedPoints 15; the gain is
    // taken from the reply, not computed.
    standing.pointsBeforeLastBattle = standing.points;
    standing.wins = end->win;
    standing.defeats = end->defeat;
    standing.points = end->point;
    standing.gainedPoints = end->gainPoint;
    if (ArenaBattleListener* battle = battleScreen()) battle->showBattleArenaPoint();
}

using ReplyHandler = void (*)(std::string_view tag, const std::string& error, const rapidjson::Value& reply);

// Pairs a request tag with its handler; supporting another reply means adding one entry to the
// table below.
struct TagHandler
{
    std::string_view tag;
    ReplyHandler handle;
};

// The replies to my_info_modify and my_away_info_modify carry nothing the
// arena uses.
constexpr TagHandler kHandlers[] = {
    {ranking::tag::kServerInfoGet, onServerInfo},     {ranking::tag::kAccountCreate, onAccountCreated},
    {ranking::tag::kMyInfoGet, onMyInfo},             {ranking::tag::kRankListOfBest, onBestList},
    {ranking::tag::kRankListFull, onFullList},        {ranking::tag::kBattleHistoryList, onHistory},
    {ranking::tag::kPlayerInfoGet, onPlayerInfo},     {ranking::tag::kBattleStart, onBattleStart},
    {ranking::tag::kBattleEndModify, onBattleEnd},
};

} // namespace

void handleArenaReply(std::string_view tag, std::string_view body)
{
    const TagHandler* handler = nullptr;
    for (const TagHandler& entry : kHandlers) {
        // The search runs through the whole table, so if two entries shared a tag the later one
        // would win.
        if (entry.tag == tag) handler = &entry;
    }
    // Tags without a handler end here before the body is parsed, so even an unreadable reply to
    // them causes no log line or failure notice.
    if (!handler) return;
    rapidjson::Document reply;
    if (!ranking::parseJsonObject(body, reply)) {
        dropped(tag, "is not a JSON object");
        return handleArenaFailure(tag);
    }
    const auto error = ranking::readError(reply);
    if (!error) {
        dropped(tag, "has no \"error\" text");
        return handleArenaFailure(tag);
    }
    // Error texts other than success are passed on too, as some of them have a meaning of their
    // own. The document lives only for this call, so a handler must keep no reference into it.
    handler->handle(tag, *error, reply);
}

void handleArenaFailure(std::string_view tag)
{
    // Handled ahead of the arena screen lookup, because its early return would otherwise swallow
    // the notice when only the battle screen is registered.
    if (tag == ranking::tag::kBattleEndModify) {
        // The battle screen would wait for points that will not come, and
        // the player would take the match for counted.
        ember::Layer* battle = GameData::getInstance()->getBattleScene();
        // The notice needs only the layer, so it appears even if that layer is not a listener.
        if (battle) showMatchNotCounted(battle);
        if (ArenaBattleListener* listener = battleScreen()) listener->onBattleEndUnanswered();
        return;
    }
    ArenaScreenListener* screen = arenaScreen();
    if (!screen) return;
    if (tag == ranking::tag::kBattleStart) {
        // The loading screen waits for an opponent that will not come.
        screen->onBattleStartFailed();
    } else if (tag == ranking::tag::kAccountCreate) {
        // As a refusal: the nickname pop-up comes back to try again.
        screen->onAccountCreateFailed();
    } else if (tag == ranking::tag::kServerInfoGet) {
        // A missing server address does not end the visit; it continues along its unanswered path.
        continueArenaVisitUnanswered(*screen);
    } else if (tag == ranking::tag::kMyInfoGet || tag == ranking::tag::kRankListOfBest) {
        // Both requests share one notice, so a visit in which both fail calls this twice.
        screen->showServerUnanswered();
    } else if (tag == ranking::tag::kRankListFull) {
        screen->showRankPageUnanswered();
    } else if (tag == ranking::tag::kBattleHistoryList) {
        screen->showHistoryUnanswered();
    } else if (tag == ranking::tag::kPlayerInfoGet) {
        // Any tag not named in this chain falls through without a notice.
        screen->showPlayerInfoUnanswered();
    }
}

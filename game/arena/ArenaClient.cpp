/*
 * Makes the arena's requests and applies the rules on account, formation, paging and entries
 * around them. A visit starts with beginArenaVisit and goes on with one of the two continue
 * functions, depending on whether the server gave its base address; only the first request goes to
 * the fixed first address. Where a function returns the outcome of a send, true means that the
 * request went out, not that the server agreed. The state lives in the shared GameData and
 * UserData, so the order of changing, sending and saving matters.
 */
#include "game/arena/ArenaClient.h"

#include <algorithm>

#include "ember/base/Log.h"
#include "game/arena/ArenaListeners.h"
#include "game/arena/ArenaReplies.h"
#include "game/arena/ArenaSender.h"
#include "game/model/ArenaMatchReport.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"
#include "game/save/ArenaData.h"
#include "game/save/UserData.h"
#include "server/protocol/RequestBodies.h"
#include "server/protocol/Utf8Text.h"

namespace {

constexpr std::int32_t kTextEmptyFormation = 21297;
constexpr std::int32_t kTextOverCapacity = 21345;

} // namespace

std::optional<ranking::Account> arenaAccount()
{
    const std::string& account = UserData::getInstance()->arenaAccountId;
    if (account == kNoArenaAccount) return std::nullopt;
    return ranking::Account::parse(account);
}

void beginArenaVisit()
{
    GameData* game = GameData::getInstance();
    game->arenaRankList.clear();
    game->arenaBestList.clear();
    game->arenaHistoryList.clear();
    // Cleared with the lists: a page still unanswered from the last visit would otherwise keep
    // requestMoreArenaRanks from asking again.
    game->arenaRankPagePending = false;
    const ranking::ArenaRequest request = ranking::request::serverInfoGet();
    if (!sendArenaRequest(arenaFirstAddress(), request)) handleArenaFailure(request.tag);
}

void continueArenaVisit(ArenaScreenListener& screen)
{
    UserData* user = UserData::getInstance();
    if (const auto account = arenaAccount()) {
        screen.showIdentity();
        sendToArenaServer(ranking::request::myInfoGet(*account));
        // The party goes up on every visit, before the standing comes back.
        uploadArenaParty();
    } else {
        screen.startRegistration();
    }
    // Outside the branch, so the entries are brought up to date for a player without an account
    // too, and before the drawing, which would otherwise show the old count.
    user->updateArenaEnterCount();
    screen.drawArenaEnterCount();
    sendToArenaServer(ranking::request::rankListOfBest());
}

void continueArenaVisitUnanswered(ArenaScreenListener& screen)
{
    UserData* user = UserData::getInstance();
    if (arenaAccount()) screen.showIdentity();
    // The entries are the device's own: they count without the server.
    user->updateArenaEnterCount();
    screen.drawArenaEnterCount();
    screen.showServerUnanswered();
}

bool requestArenaAccount(std::string_view typedNickname)
{
    const std::string nickname = ranking::cutNickname(typedNickname);
    if (nickname.empty()) return false;
    return sendToArenaServer(ranking::request::accountCreate(nickname));
}

bool uploadArenaParty()
{
    const auto account = arenaAccount();
    if (!account) return false;
    const UserData* user = UserData::getInstance();
    return sendToArenaServer(ranking::request::myInfoModify(*account, user->buildRankData(), user->buildSaveData()));
}

bool changeArenaComment(std::string_view typedComment)
{
    UserData* user = UserData::getInstance();
    if (std::string comment = ranking::cutToUtf16Units(typedComment, ranking::kCommentUnitLimit); !comment.empty()) {
        user->arenaComment = std::move(comment);
    }
    // The upload is built from UserData, so the new comment has to be stored before this call. Its
    // result is not passed on: the return value tells only about the save.
    uploadArenaParty();
    return user->save(kSaveKindSlot);
}

bool requestArenaHistory()
{
    const auto account = arenaAccount();
    return account && sendToArenaServer(ranking::request::battleHistoryList(*account));
}

bool requestMoreArenaRanks()
{
    GameData* game = GameData::getInstance();
    if (game->arenaRankPagePending || game->arenaRankList.size() >= kMaxFullRankRows) return false;
    // Ranks count from 1, so with 20 rows held the next page starts at rank 21.
    const auto firstRank = static_cast<std::int32_t>(game->arenaRankList.size()) + 1;
    if (!sendToArenaServer(ranking::request::rankListFull(firstRank))) return false;
    // Raised only after the request went out, so a failed send can be tried again at once. While
    // it is up, further calls send nothing.
    game->arenaRankPagePending = true;
    return true;
}

bool requestArenaPlayerInfo(std::string_view nickname)
{
    return !nickname.empty() && sendToArenaServer(ranking::request::playerInfoGet(nickname));
}

// The order of the checks decides which refusal the player gets: an empty formation is named even
// when no entries are left. A cost equal to the capacity passes.
RankingMatchEntry requestRankingMatch()
{
    const auto account = arenaAccount();
    if (!account) return RankingMatchEntry::NoAccount;
    const UserData* user = UserData::getInstance();
    if (user->currentFormationEntries().empty()) return RankingMatchEntry::EmptyFormation;
    if (user->currentFormationCost() > user->formationCapacity) return RankingMatchEntry::OverCapacity;
    if (user->arenaEnterCount < 1) return RankingMatchEntry::NoEntries;
    if (!sendToArenaServer(ranking::request::battleStart(*account))) return RankingMatchEntry::Unsent;
    return RankingMatchEntry::Requested;
}

void spendArenaEntry()
{
    UserData* user = UserData::getInstance();
    // Tested before the count drops. Going from 8 to 7 starts the wait; going from 5 to 4 leaves
    // the clock alone, as restarting it would throw away the time already waited.
    if (user->arenaEnterCount >= kMaxArenaEntries) {
        user->arenaEnterWait = kArenaEntrySeconds;
        user->resetArenaEnterTime();
    }
    user->arenaEnterCount = std::max(user->arenaEnterCount - 1, 0);
}

std::int32_t rankingMatchRefusalText(RankingMatchEntry entry)
{
    switch (entry) {
    case RankingMatchEntry::EmptyFormation:
        return kTextEmptyFormation;
    case RankingMatchEntry::OverCapacity:
        return kTextOverCapacity;
    // Requested and Unsent end here as well, so 0 does not mean that the match was granted; the
    // caller has to look at the entry itself.
    default:
        return 0;
    }
}

ArenaRefill refillArenaEntries()
{
    UserData* user = UserData::getInstance();
    if (user->getGold() < kArenaRefillPrice) return ArenaRefill::NotEnoughGold;
    // A copy of the slot from before the purchase, taken ahead of the first change, so that a
    // failed save can put the gold and the entries back together.
    const SaveSlot before = *user;
    user->addGold(-kArenaRefillPrice);
    user->arenaEnterCount = kMaxArenaEntries;
    user->resetArenaEnterTime();
    if (!user->saveOrRestore(before)) return ArenaRefill::NotSaved;
    // Reached only once the save went through, so a failed refill does not clear the wait here.
    user->arenaEnterWait = 0;
    return ArenaRefill::Refilled;
}

bool reportArenaBattleEnd(bool won)
{
    const GameData* game = GameData::getInstance();
    const auto account = arenaAccount();
    if (game->arenaMatchMode != kArenaRankingMatch || !account || !game->arenaOpponent) {
        ember::log("arena: the end of the battle is not reported: no ranking match under way");
        return false;
    }
    // The request carries the totals from before the match beside its result, so the match must
    // not be added to arenaStanding before this call.
    const ArenaStanding& before = UserData::getInstance()->arenaStanding;
    return sendToArenaServer(ranking::request::battleEndModify(
        *account, won ? ranking::BattleResult::Won : ranking::BattleResult::Lost, game->arenaOpponent->nickname,
        before.wins, before.defeats, before.points));
}

void installArenaMatchReporter()
{
    struct ClientReporter final : ArenaMatchReporter
    {
        bool reportMatchEnd(bool won) override { return reportArenaBattleEnd(won); }
    };
    // Only a pointer is handed over, so the reporter has to outlive this function; being static,
    // it does, and installing again passes the same object.
    static ClientReporter reporter;
    setArenaMatchReporter(&reporter);
}

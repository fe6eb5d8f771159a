// What the screens show of the ranking server's replies. The arena screen
// and the battle screen register themselves with GameData as layers; the
// one registered when a reply arrives is called back when it implements the
// interface here, or the battle's (ArenaBattleListener, beside the battle's
// report in game/model/ArenaMatchReport.h). Every call comes on the main
// thread, after the reply's data is stored in UserData and GameData, where
// the screen reads it. With no such screen registered the data is stored
// and nothing is called.
#pragma once

#include <cstdint>

#include "game/arena/ArenaStandingView.h"
#include "game/model/ArenaMatchReport.h"

class ArenaScreenListener
{
public:
    virtual ~ArenaScreenListener() = default;

    // The arena is closed; the notice leads back to the world map.
    virtual void showServerClosed() = 0;
    // The server is reached and the player has no account: ask for a
    // nickname (see requestArenaAccount).
    virtual void startRegistration() = 0;
    // The server is reached and the player has an account: show the stored
    // nickname and flag while the standing is on its way.
    virtual void showIdentity() = 0;
    // The arena entries were brought up to date (UserData).
    virtual void drawArenaEnterCount() = 0;

    // Registration: the new account and nickname are stored (and saved).
    virtual void onAccountCreated() = 0;
    // The nickname is taken or refused: ask again.
    virtual void onNicknameTaken() = 0;
    // Registration failed otherwise: ask again.
    virtual void onAccountCreateFailed() = 0;

    virtual void showStanding(const ArenaStandingView& standing) = 0;
    // A notice with the text id whose button leaves the arena (banned,
    // unknown account, failure).
    virtual void showErrorAndLeave(std::int32_t textId) = 0;

    // GameData's best list was replaced.
    virtual void showBestList() = 0;
    // A page of rows was appended to GameData's full ranking.
    virtual void appendRankRows() = 0;
    // The full ranking has no more rows; no further page is asked for this
    // visit.
    virtual void hideLoadingLabel() = 0;
    // GameData's history was replaced.
    virtual void showHistory() = 0;
    // GameData's player record holds the player looked up.
    virtual void showPlayerInfo() = 0;
    // GameData's player record holds the opponent of the ranking match that
    // was asked for; the match kind is set to a ranking match.
    virtual void onOpponentReady() = 0;
    // The ranking match cannot start.
    virtual void onBattleStartFailed() = 0;

    // What the visit asks of the server got no reply (none came, a failure,
    // or one that could not be read): its address, the player's standing or
    // the best list. The hub says so and keeps what the device knows: the
    // standing last received, or none. May come more than once a visit.
    virtual void showServerUnanswered() = 0;
    // A page of the full ranking, the history or another player's details
    // got no reply: that page says it could not be loaded.
    virtual void showRankPageUnanswered() = 0;
    virtual void showHistoryUnanswered() = 0;
    virtual void showPlayerInfoUnanswered() = 0;
};

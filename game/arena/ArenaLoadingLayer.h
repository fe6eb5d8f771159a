// The versus screen between the arena and an arena battle: both players'
// nicknames, flags and rankings, both parties on two formation boards, the
// VS sign with the kind of match on it. It saves the slot and,
// five seconds later, opens the battle through the loading screen.
// A ranking match spends an arena entry as it starts; a friendly one none.
//
// The battle learns from GameData that it is an arena battle (the arena
// screen set the flag), of which kind, and against whom (the opponent
// record).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/arena/ArenaBoard.h"

class ArenaLoadingLayer : public ArenaBoardLayer
{
public:
    static ArenaLoadingLayer* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    bool init() override;

    // Builds the versus screen and starts the count-down to the battle. The
    // screen inspector lists it as "Arena Versus" until the layer leaves.
    void reloadImageAndStart();
    void onExit() override;
    // Five seconds after the start: to the battle, through the loading
    // screen. The arena screen stays when that screen cannot be built.
    void startBattle(float dt);

    // The boards' origins: a unit stands at its tile's centre plus these.
    ember::Vec2 playerBoardOrigin() const;
    ember::Vec2 opponentBoardOrigin() const;

    ember::Node* playerNicknameLabel = nullptr;
    ember::Node* opponentNicknameLabel = nullptr;
    ember::Node* playerRankLabel = nullptr;
    ember::Node* opponentRankLabel = nullptr;
    // The VS sign, once the versus screen is built, and the match kind on
    // it once it has landed.
    ember::Node* versusSign = nullptr;
    ember::Node* matchKindSprite = nullptr;
    bool started = false;

protected:
    explicit ArenaLoadingLayer(BoardArt::Mode artMode) : ArenaBoardLayer(artMode) {}

private:
    // One side's nickname bar, flag, nickname and rank sprite; returns the
    // nickname and rank labels.
    std::pair<ember::Node*, ember::Node*> addPlayerPlate(float barX, float rankX, const std::string& nation,
                                                         const std::string& nickname, std::int32_t ranking);
    // The sign has landed: the match kind and the loading word fade in.
    void landSign();
};

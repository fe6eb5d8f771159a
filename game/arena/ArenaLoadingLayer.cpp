/*
 * Builds the versus screen in two stages and hands over to the battle. init lays out only the two
 * boards; reloadImageAndStart, which needs an opponent in gameData, adds the plates, units and
 * sign, settles the entry, saves and schedules startBattle. The sign's actions end by calling
 * landSign, well before the count-down is over. startBattle then switches gameState and leaves
 * through ownerScene, which has to be set by then.
 */
#include "game/arena/ArenaLoadingLayer.h"

#include <new>
#include <tuple>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "ember/ui/UiInspector.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaScene.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"

namespace {

constexpr float kSecondsToBattle = 5.0f;
constexpr float kBattleFadeSeconds = 0.3f;
// What the screen inspector calls the versus screen, a layer of the arena's.
constexpr const char* kVersusScreenName = "Arena Versus";

} // namespace

ArenaLoadingLayer* ArenaLoadingLayer::create(BoardArt::Mode artMode)
{
    auto* layer = new (std::nothrow) ArenaLoadingLayer(artMode);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // A layer whose init failed was not yet handed to autorelease, so it is deleted directly.
    delete layer;
    return nullptr;
}

bool ArenaLoadingLayer::init()
{
    if (!initBoard()) return false;
    _art.loadSheet(kArenaSheet);
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    for (const float x : {w / 2.0f - 270.0f, w / 2.0f + 270.0f}) {
        ember::Sprite* board = _art.frameSprite("formationBoard.png");
        board->setPosition(x, h / 2.0f - 100.0f);
        addChild(board, 2);
    }
    return true;
}

ember::Vec2 ArenaLoadingLayer::playerBoardOrigin() const
{
    // Both origins lie 30 right of and 10 below their board's centre in init (-270 + 30 = -240
    // here, 270 + 30 = 300 for the opponent), so a board and its origin have to be moved together.
    return {visibleSize.width / 2.0f - 240.0f, visibleSize.height / 2.0f - 110.0f};
}

ember::Vec2 ArenaLoadingLayer::opponentBoardOrigin() const
{
    return {visibleSize.width / 2.0f + 300.0f, visibleSize.height / 2.0f - 110.0f};
}

void ArenaLoadingLayer::reloadImageAndStart()
{
    const ArenaPlayerInfo* opponent = gameData->arenaOpponent.get();
    if (started || !opponent) {
        ember::log("arena: the versus screen has %s; no battle starts", started ? "started already" : "no opponent");
        return;
    }
    // Set before anything is built or spent, so a repeated call adds no second set of nodes and
    // spends no second entry.
    started = true;
    _art.loadSheet(kArenaSheet);
    // The rank plate's and the match kind's words are the player's language's.
    _art.loadSheet(gameData->captionSheet());
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    ember::Sprite* sign = _art.frameSprite("arena_vsSpr.png");
    sign->setName("arena.versus.sign");
    versusSign = sign;
    sign->setPosition(w / 2.0f, h + 100.0f);
    addChild(sign, 3);
    // The sign waits 0.5 seconds, drops for 0.5 to 20 points below its place and springs back in
    // 0.1, so landSign runs about 1.1 seconds after the start.
    sign->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.5f), ember::MoveTo::create(0.5f, ember::Vec2(w / 2.0f, h / 2.0f + 80.0f)),
        ember::MoveTo::create(0.1f, ember::Vec2(w / 2.0f, h / 2.0f + 100.0f)),
        ember::CallFunc::create([this] { landSign(); })));

    std::tie(playerNicknameLabel, playerRankLabel) = addPlayerPlate(
        w / 2.0f - 270.0f, w / 2.0f - 380.0f, userData->nation, userData->nickname, userData->arenaStanding.ranking);
    std::tie(opponentNicknameLabel, opponentRankLabel) =
        addPlayerPlate(w / 2.0f + 270.0f, w / 2.0f + 166.0f, opponent->nation, opponent->nickname, opponent->ranking);

    for (const FormationEntry& entry : userData->currentFormationEntries()) {
        // The formation entry gives the tile and the class, the roster the unit's record. A unit
        // missing there is skipped alone; the others are still placed.
        const UnitRecord record = userData->getUnitRecord(entry.unitId);
        if (record.unitId == kMissingUnitId) {
            ember::log("arena: the formation names unit %d, which the roster lacks; not shown", entry.unitId);
            continue;
        }
        placeUnit(record, entry.classId, entry.unitId, entry.tileX, entry.tileY, playerBoardOrigin());
    }
    // The opponent's records bring their own tile, x and y in the first two memoryOnly values, so
    // no roster is asked.
    for (const UnitRecord& record : opponent->units) {
        placeUnit(record, record.classId, record.unitId, record.memoryOnly[0], record.memoryOnly[1],
                  opponentBoardOrigin());
    }

    // A ranking match the server granted spends its entry here, in the
    // same save as the versus screen's; a friendly match spends none.
    if (gameData->arenaMatchMode == kArenaRankingMatch) spendArenaEntry();
    userData->save(kSaveKindSlot);
    // The sign's 1.1 seconds and the match kind's fade of 0.4 fit into this wait and leave about
    // 3.5 seconds with the full picture.
    scheduleOnce(ember::schedule_selector(&ArenaLoadingLayer::startBattle), kSecondsToBattle);
    ember::ui::inspector::setScreenName(kVersusScreenName);
}

void ArenaLoadingLayer::onExit()
{
    // Cleared only while it is still this layer's name, so that a name another screen has set in
    // the meantime stays.
    if (started && ember::ui::inspector::getScreenName() == kVersusScreenName) ember::ui::inspector::setScreenName("");
    ArenaBoardLayer::onExit();
}

std::pair<ember::Node*, ember::Node*> ArenaLoadingLayer::addPlayerPlate(float barX, float rankX,
                                                                        const std::string& nation,
                                                                        const std::string& nickname,
                                                                        std::int32_t ranking)
{
    const float h = visibleSize.height;
    ember::Sprite* bar = _art.frameSprite("arena_nickNameBar.png");
    bar->setPosition(barX, h / 2.0f + 200.0f);
    addChild(bar, 2);
    ember::Sprite* flag = makeFlagSprite(_art, nation);
    // The flag and the nickname are children of the bar, so their positions count from the bar's
    // corner. The rank plate below hangs on the layer itself, at z-order 1000, in front of the
    // boards and bars at 2.
    flag->setPosition(kBarFlagX, 32.0f);
    bar->addChild(flag, 2);
    ember::Node* name = languageLabel(_art, nickname, arenaShadowStyle(22.0f));
    name->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    name->setPosition(kBarNicknameX, 30.0f + arenaFontOffset());
    bar->addChild(name, 2);

    ember::Sprite* rankPlate = _art.frameSprite("arena_rankSpr.png");
    rankPlate->setPosition(rankX, h / 2.0f + 160.0f);
    addChild(rankPlate, 1000);
    ember::Node* rank = arenaRankLabel(_art, ranking, arenaRankStyle(32.0f));
    rank->setColor(kArenaRankColor);
    // Anchored at its bottom left, so a longer figure grows to the right.
    rank->setAnchorPoint(ember::Vec2::ZERO);
    rank->setPosition(70.0f, -6.0f);
    rankPlate->addChild(rank, 2);
    return {name, rank};
}

void ArenaLoadingLayer::landSign()
{
    // Read when the sign lands, not when the screen is built. A mode other than friendly shows the
    // ranking picture.
    const bool friendly = gameData->arenaMatchMode == kArenaFriendlyMatch;
    ember::Sprite* kind = _art.frameSprite(friendly ? "arena_friendlySpr.png" : "arena_rankingSpr.png");
    kind->setName(friendly ? "arena_friendlySpr.png" : "arena_rankingSpr.png");
    // On the sign that just landed.
    kind->setPosition(150.0f, 68.0f);
    kind->setOpacity(0);
    versusSign->addChild(kind, 2);
    kind->runAction(ember::FadeIn::create(0.4f));
    matchKindSprite = kind;
    GameData::getInstance()->playEffect("sound/se_title.wav");

    ember::Sprite* loading = _art.frameSprite("arena_loading.png");
    loading->setPosition(visibleSize.width / 2.0f, visibleSize.height / 2.0f - 240.0f);
    loading->setOpacity(0);
    addChild(loading, 2);
    // The first fade rises from 0; after that the word swings between 220 and 50, one second a
    // round.
    loading->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(0.5f, 220), ember::FadeTo::create(0.5f, 50))));
}

void ArenaLoadingLayer::startBattle(float)
{
    if (!ownerScene) {
        ember::log("arena: the versus screen has no arena screen to leave; no battle starts");
        return;
    }
    const std::int32_t previousState = gameData->gameState;
    // Set before leaveTo, so that what is built on the way already finds the battle state. When
    // leaveTo fails the old state comes back, since the arena screen stays.
    gameData->gameState = kGameStateBattle;
    if (!ownerScene->leaveTo(ScreenId::Loading, kBattleFadeSeconds)) gameData->gameState = previousState;
}

/*
 * Bridges two screens: init works out the destination from the game state and starts loading its
 * pictures, and a timer then calls goNextScene. That waits for the pictures before openNextScreen
 * frees the caches, starts the music and fades over. Both ends use loadingDestination, so the
 * pictures, the music and the screen follow one rule.
 */
#include "game/shell/LoadingScene.h"

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Stages.h"
#include "game/router/ScreenChange.h"
#include "game/shell/ShellLayer.h"
#include "game/shell/ShellTimings.h"
#include "game/ui/BoardArt.h"

namespace {

// Whether the stage is its region's last, by the stage numbering: region
// 15 (the endless one) works out as holding none, so it has no last stage.
bool isLastStageOfRegion(std::int32_t region, std::int32_t stage)
{
    // The difference between the first stages of two neighbouring regions is the number of stages
    // in the first: with indexes 21 and 41 it is 20, and only stage 20 counts as the last.
    const int stages = getStageIndex(region + 1, 1) - getStageIndex(region, 1);
    return stages > 0 && stages == stage;
}

} // namespace

LoadingDestination loadingDestination(std::int32_t gameState, std::int32_t region, std::int32_t stage)
{
    switch (gameState) {
    case kGameStateTitle:
        return {ScreenId::Title, "sound/bgm_title.mp3"};
    case kGameStateBattle:
        return {ScreenId::Battle,
                isLastStageOfRegion(region, stage) ? "sound/bgm_battle2.mp3" : "sound/bgm_battle.mp3"};
    case kGameStateArena:
        return {ScreenId::Arena, "sound/bgm_gate.mp3"};
    // Any state without a case of its own goes to the world map.
    default:
        return {ScreenId::WorldMap, "sound/bgm_world.mp3"};
    }
}

ember::Scene* LoadingScene::createScene()
{
    return createSceneWithLayer<LoadingScene>();
}

LoadingScene* LoadingScene::create()
{
    return createScreenLayer<LoadingScene>();
}

LoadingScene::~LoadingScene()
{
    // Runs before the members are destroyed, so the children are removed while _nextArt still
    // exists.
    removeAllChildrenWithCleanup(true);
}

bool LoadingScene::init()
{
    if (!initWithColor(ember::Color4B(255, 255, 255, 255))) return false;
    gameData = GameData::getInstance();
    BoardArt art(BoardArt::Mode::Full, "loading");
    ember::Sprite* picture = art.sprite("ui/loading.png");
    const ember::Size visible = ember::Director::getInstance()->getVisibleSize();
    picture->setPosition(visible.width / 2.0f, visible.height / 2.0f);
    addChild(picture, 0);
    _nextArt.load(loadingDestination(gameData->gameState, gameData->currentMapIndex, gameData->currentStage).screen);
    scheduleOnce(schedule_selector(&LoadingScene::goNextScene), kLoadingSeconds);
    return true;
}

void LoadingScene::goNextScene(float)
{
    _nextArt.whenReady([this] { openNextScreen(); });
}

void LoadingScene::openNextScreen()
{
    // The pictures loaded ahead stay: the next screen holds them.
    gameData->purgeUnusedCaches();
    // Worked out afresh, not kept from init: the state, region and stage must not change while
    // this screen shows, or the pictures loaded ahead may belong to another screen.
    const LoadingDestination next
        = loadingDestination(gameData->gameState, gameData->currentMapIndex, gameData->currentStage);
    playLoopingMusic(next.music);
    // A battle always starts uncleared, whatever the last one left.
    if (next.screen == ScreenId::Battle) gameData->stageCleared = false;
    fadeToScreen(next.screen, kLoadingFadeSeconds);
}

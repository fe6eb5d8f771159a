// The ways off the world map: the formation screen, the arena, the title
// (the back key's question) and the world map again after skipping the
// tutorial. Every way leaves through the screen's input and stays, with
// every button working, when the next screen cannot be built.
#include "ember/2d/ActionMotion.h"
#include "ember/2d/menu/Menu.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/platform/GameKitWrapper.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenChange.h"
#include "game/save/UserData.h"
#include "game/ui/FormationTutorial.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapScene.h"

namespace {

constexpr float kScreenFadeSeconds = 0.5f;
constexpr float kGateFadeSeconds = 0.5f;
constexpr float kRestartFadeSeconds = 0.3f;
// The formation button works from the tutorial's first stop on.
constexpr std::int32_t kFormationOpensAt = 2;
constexpr float kServicePanelSlide = 0.1f;

// Undoes disableSender after a leave that failed. The cast gives null for a sender that is null or
// no MenuItem, and such a sender is passed over.
void enableSender(ember::Ref* sender)
{
    if (auto* item = dynamic_cast<ember::MenuItem*>(sender)) item->setEnabled(true);
}

} // namespace

void registerWorldMapScreen()
{
    registerScreen(ScreenId::WorldMap, [] { return WorldMapScene::createScene(); });
    // The list is put together when it is asked for, not at registration, so captionSheet is read
    // at that moment.
    registerScreenArt(ScreenId::WorldMap, [] {
        return std::vector<ArtFile>{{"ui/worldMap.plist"},   {"ui/worldMapParts.plist"},
                                    {"ui/rankGrade.plist"},  {"ui/gameCenter.plist"},
                                    {"ui/buttonList.plist"}, {"ui/popUp.plist"},
                                    {"ui/tutorial.plist"},   {"ui/maskingBG.png"},
                                    {"ui/cloudSpr.png"},     {"ui/numSpr2.png"},
                                    {"particle/spark.png"},  {GameData::getInstance()->captionSheet()}};
    });
    // The tutorial the world map starts goes on over the formation screen.
    setFormationTutorialFactory([]() -> FormationTutorial* { return TutorialLayer::create(); });
}

bool WorldMapScene::leaveTo(ScreenId screen, float seconds)
{
    return _input.leaveTo(screen, seconds);
}

// Asks for the screen's art and hands over the step to take once it is in. init already loads the
// formation screen's art, and the gate's when the tutorial is finished, so that a tap has less to
// wait for.
void WorldMapScene::whenArtIsIn(ScreenId screen, std::function<void()> leave)
{
    _nextArt.load(screen);
    _nextArt.whenReady(std::move(leave));
}

// Without an owner there is no art to wait for and no screen input to go through, so the listeners
// are cleared and the fade starts at once. With one, the leave runs when the gate's art is in. On
// both paths the music changes only if the leave succeeded, so a player who stays keeps the map's
// music.
void leaveForGate(WorldMapScene* owner)
{
    if (!owner) {
        if (clearListenersAndFadeTo(ScreenId::DungeonGate, kGateFadeSeconds)) playLoopingMusic("sound/bgm_gate.mp3");
        return;
    }
    owner->whenArtIsIn(ScreenId::DungeonGate, [owner] {
        if (owner->leaveTo(ScreenId::DungeonGate, kGateFadeSeconds)) playLoopingMusic("sound/bgm_gate.mp3");
    });
}

// Sets sceneId before the leave and puts the old value back if it fails: a failed move to the
// arena goes from kSceneWorldMap to kSceneArena and back. The sender is disabled first, so a
// second tap cannot start a second leave, and is enabled again on failure.
bool WorldMapScene::leaveFor(ScreenId screen, std::int32_t sceneId, float seconds, ember::Ref* sender)
{
    disableSender(sender);
    const std::int32_t before = gameData->sceneId;
    gameData->sceneId = sceneId;
    if (leaveTo(screen, seconds)) return true;
    // The next screen could not be built (logged): the player stays here.
    gameData->sceneId = before;
    enableSender(sender);
    return false;
}

void WorldMapScene::formationCallback(ember::Ref* sender)
{
    if (isInputLocked() || userData->tutorialProgress < kFormationOpensAt) return;
    playClickSound();
    // Disabled here already, since leaveFor runs only once the art is in and a second tap could
    // come during the wait.
    disableSender(sender);
    whenArtIsIn(ScreenId::Formation,
                [this, sender] { leaveFor(ScreenId::Formation, kSceneFormation, kScreenFadeSeconds, sender); });
}

void WorldMapScene::arenaCallback(ember::Ref* sender)
{
    if (isInputLocked() || userData->tutorialProgress < kTutorialFinished) return;
    playClickSound();
    if (leaveFor(ScreenId::Arena, kSceneArena, kScreenFadeSeconds, sender)) playLoopingMusic("sound/bgm_gate.mp3");
}

void WorldMapScene::goTitleCallback(ember::Ref* sender)
{
    playClickSound();
    closePopup();
    if (leaveFor(ScreenId::Title, kSceneTitle, kScreenFadeSeconds, sender)) playLoopingMusic("sound/bgm_title.mp3");
}

void WorldMapScene::skipTutorialCallback(ember::Ref* sender)
{
    if (popup.empty()) return;
    disableSender(sender);
    playClickSound();
    closePopup();
    // Must come before the leave: the new world map reads tutorialProgress in startTutorial, and a
    // value below kTutorialFinished would begin the tutorial again. leaveTo is enough here because
    // sceneId stays that of the world map.
    userData->completeTutorial();
    if (leaveTo(ScreenId::WorldMap, kRestartFadeSeconds)) playLoopingMusic("sound/bgm_world.mp3");
}

void WorldMapScene::serviceCallback(ember::Ref*)
{
    const float w = visibleSize.width;
    servicePanel->stopAllActions();
    // The flag still tells where the panel was heading. On a screen 1136 wide a shown panel goes
    // out to x 1436 and a hidden one comes in to 1116. The flag flips at once, so a tap during the
    // slide turns the panel round.
    const ember::Vec2 to = servicePanelShown ? ember::Vec2(w + 300, 220) : ember::Vec2(w - 20, 220);
    servicePanel->runAction(ember::MoveTo::create(kServicePanelSlide, to));
    servicePanelShown = !servicePanelShown;
}

void WorldMapScene::hideServicePanel()
{
    // A slide still running would carry the panel on after it is placed, so it is stopped first.
    servicePanel->stopAllActions();
    servicePanel->setPosition(visibleSize.width + 300, 220);
    servicePanelShown = false;
}

void WorldMapScene::achievementCallback(ember::Ref*)
{
    showAchievements();
    hideServicePanel();
}

void WorldMapScene::leaderboardCallback(ember::Ref*)
{
    showLeaderboard();
    hideServicePanel();
}

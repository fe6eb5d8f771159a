// Leaving the gate (into the battle, to the formation screen, to the world
// map) and its input: taps go to the panel of the mode, the back key closes
// the open question, returns to the hub or leaves from it.
#include "ember/2d/ActionInstant.h"
#include "ember/base/Touch.h"
#include "game/gate/DialogLayer.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/GateModes.h"
#include "game/gate/HireUnitLayer.h"
#include "game/gate/ItemShopLayer.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"
#include "game/ui/PopupLayer.h"

namespace {

constexpr float kFadeSeconds = 0.3f;
constexpr std::int32_t kEmptyFormationText = 21297;
constexpr std::int32_t kOverCapacityText = 21345;

} // namespace

void DungeonGateScene::onEnterTransitionDidFinish()
{
    Layer::onEnterTransitionDidFinish();
    if (!leavingForWorldMap) return;
    // At the next frame: not while the director is still switching to this
    // scene.
    runAction(ember::CallFunc::create([this] { _input.leaveTo(ScreenId::WorldMap, kFadeSeconds); }));
}

void DungeonGateScene::enterDungeon(ember::Ref*)
{
    playClickSound();
    if (userData->currentFormationEntries().empty()) {
        showToast(gameData->getLocalString(kEmptyFormationText));
        return;
    }
    if (userData->currentFormationCost() > userData->formationCapacity) {
        showToast(gameData->getLocalString(kOverCapacityText));
        return;
    }
    // The copy a battle that goes wrong falls back to: none, no battle.
    if (!userData->save(kSaveKindGateCopy)) {
        showSaveFailure(this, visibleSize);
        return;
    }
    const std::int32_t previousState = gameData->gameState;
    gameData->gameState = kGameStateBattle;
    if (!_input.leaveTo(ScreenId::Loading, kFadeSeconds)) gameData->gameState = previousState;
}

void DungeonGateScene::goFormation(ember::Ref*)
{
    playClickSound();
    _input.leaveTo(ScreenId::Formation, kFadeSeconds);
}

void DungeonGateScene::goWorldMap(ember::Ref*)
{
    playClickSound();
    // What was bought here goes with this save: the gate stays until it is
    // written, and pressing again tries again.
    if (!userData->save(kSaveKindSlot)) {
        showSaveFailure(this, visibleSize);
        return;
    }
    if (_input.leaveTo(ScreenId::WorldMap, kFadeSeconds)) playLoopingMusic("sound/bgm_world.mp3");
}

void DungeonGateScene::onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    // Two fingers at once are no tap.
    if (touches.size() != 1) return;
    const ember::Vec2 location = touches.front()->getLocation();
    switch (mode) {
    case kGateDialog:
        if (dialog) dialog->skipTyping();
        break;
    case kGateItemShop:
        if (itemShop) itemShop->onTouch(location);
        break;
    case kGateHire:
        if (hirePanel) hirePanel->onTouch(location);
        break;
    default:
        break;
    }
}

void DungeonGateScene::onTouchesMoved(const std::vector<ember::Touch*>&, ember::Event*) {}

void DungeonGateScene::onTouchesEnded(const std::vector<ember::Touch*>&, ember::Event*) {}

void DungeonGateScene::onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event*)
{
    if (keyCode != ember::EventKeyboard::KeyCode::KEY_BACK) return;
    playClickSound();
    if (popup.handleBackKey()) return;
    if (mode >= kGateDialog && mode <= kGateHire) {
        changeModeLayer(kGateHub);
        return;
    }
    goWorldMap(nullptr);
}

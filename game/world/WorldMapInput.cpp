// Touches, the mouse wheel and the back key on the world map. While the
// tutorial's first dialogs run, a touch goes to the overlay; otherwise the
// map pans, zooms and glides, and a cancelled touch leaves it without speed.
// Buttons are menu items and take their touches before these handlers see
// them; a pop-up's backdrop takes every touch.
#include "ember/base/Touch.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"
#include "game/ui/OptionLayer.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapLayer.h"
#include "game/world/WorldMapScene.h"

namespace {

// Up to this progress the overlay takes the world map's touches.
constexpr std::int32_t kLastOverlayProgress = 19;
constexpr std::int32_t kQuitTutorialText = 30130;
constexpr std::int32_t kQuitGameText = 30121;

} // namespace

void WorldMapScene::onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (tutorialLayer && userData->tutorialProgress <= kLastOverlayProgress) {
        tutorialLayer->touchDialog();
        return;
    }
    if (worldMap) worldMap->touchesBegan(touches);
}

void WorldMapScene::onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (worldMap) worldMap->touchesMoved(touches);
}

void WorldMapScene::onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (worldMap) worldMap->touchesEnded(touches);
}

void WorldMapScene::onTouchesCancelled(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (worldMap) worldMap->touchesCancelled(touches);
}

void WorldMapScene::onMouseWheel(int notches)
{
    // A pop-up or a region map covers the map: the wheel is theirs too.
    if (!worldMap || !popup.empty() || currentStateMap) return;
    worldMap->zoomBy(notches);
}

void WorldMapScene::onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event*)
{
    if (keyCode != ember::EventKeyboard::KeyCode::KEY_BACK) return;
    playClickSound();

    // The rank-up pop-up answers the key as its own button does, so that
    // the map does not stay locked for the rest of the visit.
    if (PopupLayer* held = popup.get(); held && held == _rankUpPopup) {
        if (held->isPopReady) rankUpCallback(nullptr);
        return;
    }
    if (userData->tutorialProgress < kTutorialFinished) {
        openQuestion(kQuitTutorialText, [this](ember::Ref* sender) { skipTutorialCallback(sender); });
        return;
    }
    if (popup.handleBackKey()) return;
    if (optionLayer->isShown()) {
        optionLayer->showOption(false, false);
        return;
    }
    openQuestion(kQuitGameText, [this](ember::Ref* sender) { goTitleCallback(sender); });
}

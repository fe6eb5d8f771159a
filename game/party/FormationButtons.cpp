// The formation screen's five bottom buttons (confirm, detail, back, class
// change, discharge) and the switch between the board view and the detail
// view. Each button waits for its step of the tutorial.
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Unit.h"
#include "game/party/ClassChangeLayer.h"
#include "game/party/FormationQuestions.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/ui/FormationTutorial.h"
#include "game/ui/PopupLayer.h"

namespace {

// Ids of texts that getLocalString looks up. The first three are shown as toasts that refuse a
// press, the last as a yes/no question.
constexpr std::int32_t kNoUnitPlacedText = 30108;
constexpr std::int32_t kOverCapacityText = 30109;
constexpr std::int32_t kLastUnitText = 30110;
constexpr std::int32_t kDischargeQuestionText = 30111;

// Tutorial steps the buttons take.
constexpr std::int32_t kDetailStep = 7;
constexpr std::int32_t kClassChangeStep = 19;
constexpr std::int32_t kFirstBackStep = 23;
constexpr std::int32_t kSecondBackStep = 24;

// After 0.05 s, a move of 0.3 s.
void delayedMove(ember::Node* node, const ember::Vec2& to)
{
    // A move still running (the panels slide in as the screen opens) would
    // carry the node on to its old goal afterwards.
    node->stopAllActions();
    node->runAction(ember::Sequence::create(ember::DelayTime::create(0.05f), ember::MoveTo::create(0.3f, to)));
}

} // namespace

ScreenId FormationScene::returnScreen(std::int32_t returnScene)
{
    // A value that matches none of the three named scenes leads to the dungeon gate, so every
    // number yields a screen to go to.
    switch (returnScene) {
    case kSceneWorldMap: return ScreenId::WorldMap;
    case kSceneArena: return ScreenId::Arena;
    case kSceneResult: return ScreenId::Result;
    default: return ScreenId::DungeonGate;
    }
}

// Checks the formation, saves it and leaves for the screen it was opened from. Each failed check
// returns with the button still enabled, so the player can correct the formation and press again.
void FormationScene::onConfirm(ember::Ref* sender)
{
    if (!tutorialFinished() || handHolds()) return;
    playClickSound();
    if (unitSet->usedCapacity < 1) {
        showToast(gameData->getLocalString(kNoUnitPlacedText), kNoticeSeconds);
        return;
    }
    // Filling the capacity exactly is allowed: with a capacity of 10, a used capacity of 0 is
    // refused above, 1 to 10 pass and 11 is refused here.
    if (unitSet->usedCapacity > userData->formationCapacity) {
        showToast(gameData->getLocalString(kOverCapacityText), kNoticeSeconds);
        return;
    }
    unitSet->saveFormation();
    if (!userData->save(kSaveKindSlot)) {
        // The screen stays; pressing again tries again.
        showSaveFailure(this, visibleSize);
        return;
    }
    // When that screen cannot be built the screen stays.
    if (!leaveTo(returnScreen(gameData->formationReturnScene))) return;
    // Disabled only once leaving has succeeded, so a second press cannot save and leave again. The
    // cast gives null for a null sender or one that is no menu item, and the step is then skipped.
    if (auto* item = dynamic_cast<ember::MenuItem*>(sender)) item->setEnabled(false);
}

void FormationScene::onDetail(ember::Ref*)
{
    // Asks for the button's own step rather than a finished tutorial, so detail works from step 7
    // onward while confirm is still closed.
    if (userData->tutorialProgress < kDetailStep || handHolds()) return;
    playClickSound();
    if (userData->tutorialProgress == kDetailStep && tutorialLayer) {
        userData->tutorialProgress = kDetailStep + 1;
        tutorialLayer->detailOK();
    }
    unitSet->saveFormation();
    showDetail(true);
    if (unitDetail->itemListLayer) unitDetail->itemListLayer->markUnusableItems();
    userData->save(kSaveKindSlot);
}

// Undoes one thing per press: an open macro folder, then the class change page, then a sale
// selection, and only from the idle mode with a normal inventory the detail view itself.
void FormationScene::onBack(ember::Ref*)
{
    playClickSound();
    const std::int32_t progress = userData->tutorialProgress;
    if (progress < kFirstBackStep || handHolds()) return;
    // One press advances the tutorial by at most one step: 23 becomes 24, and a later press turns
    // 24 into 25 and finishes it. The press then still does its ordinary work below.
    if (progress == kSecondBackStep && tutorialLayer) {
        userData->tutorialProgress = kSecondBackStep + 1;
        tutorialLayer->finishTutorial();
    } else if (progress == kFirstBackStep && tutorialLayer) {
        userData->tutorialProgress = kSecondBackStep;
    }

    if (unitDetail->mode == kDetailFolders) {
        unitDetail->toggleMacroFolder(nullptr);
        return;
    }
    if (unitDetail->mode == kDetailClassChange) {
        closeClassChangeLayer();
        return;
    }
    // Any mode other than the two handled above and idle ignores the press.
    if (unitDetail->mode != kDetailIdle) return;
    if (!unitDetail->inventoryInNormalMode()) {
        // Back ends a sale selection first; the view stays.
        unitDetail->endSaleSelection();
        return;
    }
    unitDetail->closeMacroPicker();
    unitStatus->parkItemInfo();
    leaveDetailView();
}

void FormationScene::leaveDetailView()
{
    showDetail(false);
    unitDetail->endSaleSelection();
    // The selected unit and the inventory are written back before the save below, so that it takes
    // in what was changed in the detail view. With no unit selected that part is skipped.
    if (Unit* selected = unitSet->selectedUnit) userData->updateUnitRecord(*selected);
    if (unitDetail->itemListLayer) unitDetail->itemListLayer->writeInventory();
    // Confirm saves again, and waits for it.
    if (!userData->save(kSaveKindSlot)) showSaveFailure(this, visibleSize);
}

// Serves two presses: the first opens the class page, which sets the mode to kDetailClassChange,
// and the next one, finding that mode, offers the class in front. During the tutorial only step 19
// lets a press through.
void FormationScene::onClassChange(ember::Ref*)
{
    // No click of its own: the class change page sounds its choices.
    if (handHolds()) return;
    const std::int32_t progress = userData->tutorialProgress;
    if (progress == kClassChangeStep && tutorialLayer) {
        userData->tutorialProgress = kClassChangeStep + 1;
        tutorialLayer->showStep16();
    } else if (!tutorialFinished()) {
        return;
    }
    // viewMode is 1 only after showDetail(true), so the button does nothing on the board view.
    if (viewMode != 1 || !unitDetail->inventoryInNormalMode()) return;
    if (unitDetail->mode <= kDetailSkillList) {
        openClassChangePage();
        return;
    }
    if (unitDetail->mode == kDetailClassChange && unitDetail->classChangeLayer) {
        offerClassChange();
        return;
    }
    // In any other mode (the macro folders lie over the button) the button
    // does nothing: there is no class change page to read.
}

// Only asks the question; the popup carries kDischargeTag to tell its answer from those of other
// questions.
void FormationScene::onDischarge(ember::Ref*)
{
    playClickSound();
    if (!tutorialFinished() || handHolds() || unitDetail->mode != kDetailIdle ||
        !unitDetail->inventoryInNormalMode()) {
        return;
    }
    // At least one unit must remain, so a roster of one is refused before the question appears.
    if (userData->roster.size() <= 1) {
        showToast(gameData->getLocalString(kLastUnitText), kNoticeSeconds);
        return;
    }
    const Unit* unit = unitStatus->shownUnit;
    if (!unit) return;
    // Ten times the unit's cost, widened before multiplying: a cost of 300,000,000 gives
    // 3,000,000,000, which a 32-bit integer could not hold.
    const std::int64_t refund = static_cast<std::int64_t>(unit->cost) * 10;
    showYesNoPopup(formatTextWithNumbers(gameData->getLocalString(kDischargeQuestionText), {refund}), kDischargeTag);
}

// Switches between board (false) and detail (true). Buttons of the view being left jump outside
// the window at once, while those of the new view slide in. With w = 960, confirm rests at x = 460
// on the board and is parked at 780.
void FormationScene::showDetail(bool detail)
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    UnitListLayer* roster = unitSet->unitListLayer;
    // A slide still running (the discharge button coming back as the class
    // page closes) would carry a button into the other view.
    for (ember::Node* button : {static_cast<ember::Node*>(confirmButton), static_cast<ember::Node*>(detailButton),
                                static_cast<ember::Node*>(backButton), static_cast<ember::Node*>(classChangeButton),
                                static_cast<ember::Node*>(dischargeButton)}) {
        button->stopAllActions();
    }
    if (detail) {
        delayedMove(unitStatus, ember::Vec2(2.0f, h / 2 + 15.0f));
        // Gets the goal as an argument because the move above has only been queued and unitStatus
        // still stands at its old place.
        fitToDetailView(unitStatus, ember::Vec2(2.0f, h / 2 + 15.0f), true);
        confirmButton->setPosition(w / 2 + 300.0f, 10.0f);
        detailButton->setPosition(-w / 2 - 300.0f, 10.0f);
        delayedMove(backButton, ember::Vec2(w / 2 - 20.0f, 10.0f));
        delayedMove(classChangeButton, ember::Vec2(0.0f, 10.0f));
        delayedMove(dischargeButton, ember::Vec2(-w / 2 + 20.0f, 10.0f));
        unitSet->runAction(ember::MoveTo::create(0.3f, ember::Vec2(0.0f, 2.0f * h)));
        unitDetail->setPosition(0.0f, 0.0f);
        unitDetail->setVisible(true);
        fitToDetailView(unitDetail, ember::Vec2::ZERO, true);
        // Both panels are first set outside the left and right edges, so their slides start there
        // wherever they were left.
        unitDetail->macroPanel->setPosition(-131.0f, h / 2 + 15.0f);
        unitDetail->inventoryPanel->setPosition(w + 135.0f, h / 2 + 15.0f);
        delayedMove(unitDetail->macroPanel, unitDetail->macroPanelPlace());
        delayedMove(unitDetail->inventoryPanel, ember::Vec2(w / 2 + 135.0f, h / 2 + 15.0f));
        // Starts the fade from fully clear; 220 of 255 leaves the board faintly visible behind the
        // detail view.
        dimmer->setOpacity(0);
        dimmer->runAction(ember::FadeTo::create(0.3f, 220));
        unitDetail->playOpenAnimation();
        roster->setPosition(4000.0f, 0.0f);
        unitDetail->locked = false;
        viewMode = 1;
        return;
    }
    delayedMove(unitStatus, ember::Vec2(160.0f - w / 2, h / 2 + 15.0f));
    fitToDetailView(unitStatus, ember::Vec2::ZERO, false);
    backButton->setPosition(w / 2 + 300.0f, 10.0f);
    classChangeButton->setPosition(0.0f, -100.0f);
    dischargeButton->setPosition(-300.0f - w / 2, 10.0f);
    delayedMove(confirmButton, ember::Vec2(w / 2 - 20.0f, 10.0f));
    delayedMove(detailButton, ember::Vec2(-w / 2 + 20.0f, 10.0f));
    unitSet->runAction(ember::MoveTo::create(0.3f, ember::Vec2(0.0f, 0.0f)));
    unitDetail->setPosition(-1.5f * w, 0.0f);
    // Parked, the inventory panel would still reach into the window.
    unitDetail->setVisible(false);
    dimmer->runAction(ember::FadeTo::create(0.3f, 0));
    if (unitDetail->itemListLayer) unitDetail->itemListLayer->setPosition(-4000.0f, 0.0f);
    roster->setPosition(0.0f, 0.0f);
    // The roster list returns scrolled to its start, not to where the player left it.
    roster->scrollPosition = ember::Vec2::ZERO;
    unitDetail->locked = true;
    viewMode = 0;
}

void FormationScene::closeClassChangeLayer()
{
    const float w = visibleSize.width;
    if (ember::Layer* page = unitDetail->classChangeLayer) {
        UnitDetail* detail = unitDetail;
        page->runAction(ember::Sequence::create(ember::MoveTo::create(0.5f, ember::Vec2(0.0f, 1200.0f)),
                                                ember::CallFunc::create([this, detail, page] {
                                                    // The slide lasts half a second, and the pointer is
                                                    // cleared only if it still names this page, so a
                                                    // page opened meanwhile keeps its place.
                                                    if (detail->classChangeLayer == page) {
                                                        detail->classChangeLayer = nullptr;
                                                    }
                                                    removeChild(page, true);
                                                })));
    }
    dischargeButton->setPosition(-300.0f - w / 2, 10.0f);
    dischargeButton->runAction(ember::Sequence::create(ember::DelayTime::create(0.05f),
                                                       ember::MoveTo::create(0.3f, ember::Vec2(20.0f - w / 2, 10.0f))));
    // Set at once rather than when the slide ends, so the buttons respond straight away. A class
    // change press during the slide makes openClassChangePage remove the old page before it builds
    // another.
    unitDetail->mode = kDetailIdle;
    gameData->hasPartySelection = false;
    // The page sets this button according to the class in front, so closing it has to enable the
    // button again for the next opening.
    setClassChangeButtonEnabled(true);
}

// The gate's modes: every moving part is stopped and put out of view, then
// the mode's parts come in (the hub's boards and buttons, or one panel with
// the back button and the mode's own button).
#include <cmath>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/gate/DialogLayer.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/GateModes.h"
#include "game/gate/HireUnitLayer.h"
#include "game/gate/ItemShopLayer.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"
#include "game/ui/PopupLayer.h"

namespace {

constexpr float kHubOpacity = 255;
constexpr float kPanelOpacity = 125;
const ember::Vec2 kPanelHidden(0.0f, 1000.0f);
const ember::Vec2 kSlotMenuHidden(0.0f, -200.0f);
const ember::Vec2 kNoticeHidden(-200.0f, 110.0f);
const ember::Vec2 kNoticeShown(130.0f, 110.0f);

// Places of the main menu's buttons, relative to the menu at (w/2, 2).
struct ButtonPlaces
{
    // The menu stands at half the width, so half the width is taken off or added to reach a window
    // edge. For a width of 960, leftShown is x -460, which is 20 from the left edge, and
    // leftHidden is 300 outside it.
    ember::Vec2 leftHidden, leftShown, rightHidden, rightShown;

    explicit ButtonPlaces(const DungeonGateScene& gate)
        : leftHidden(-300.0f - gate.visibleSize.width / 2, 10.0f),
          leftShown(20.0f - gate.visibleSize.width / 2, 10.0f),
          rightHidden(gate.visibleSize.width / 2 + 300.0f, 10.0f),
          rightShown(gate.visibleSize.width / 2 - 20.0f, 10.0f)
    {
    }
};

} // namespace

// The mode is stored first, so touches go to the new panel while it is still sliding in.
// Everything is hidden before the new parts start, because hiding also stops actions and would
// cancel their entrance. Both selections are dropped on every switch, even when the same mode is
// entered again.
void DungeonGateScene::changeModeLayer(int newMode)
{
    mode = newMode;
    stopAndHideMovingParts();
    if (itemShop) itemShop->resetSelection();
    if (hirePanel) hirePanel->resetSelection();

    const bool hub = newMode == kGateHub;
    if (newMode >= kGateHub && newMode <= kGateHire) {
        background->runAction(ember::FadeTo::create(0.5f, hub ? kHubOpacity : kPanelOpacity));
    }
    const ButtonPlaces places(*this);
    if (newMode != kGateHub && newMode >= kGateDialog && newMode <= kGateHire) {
        bringButton(backButton, 0.2f, places.leftShown);
    }
    switch (newMode) {
    case kGateHub:
        enterHub();
        break;
    case kGateDialog:
        if (dialog) {
            DialogLayer* panel = dialog;
            // The page is shown only once the panel is in place, while its page label starts to
            // slide in at once.
            slidePanelDown(panel, [panel] { panel->showPage(); });
            panel->slideInPageLabel();
        }
        break;
    case kGateItemShop:
        bringButton(buyButton, 0.2f, places.rightShown);
        // The slot menu hides below the window at y -200, so the same moves bring it up: first to
        // -20, then to 0.
        slidePanelDown(slotMenu);
        if (itemShop) slidePanelDown(itemShop);
        // The selection was reset above, so there is nothing to buy yet.
        setBuyEnabled(false);
        refreshConsumableSlots();
        break;
    case kGateMacroShop:
        if (macroShop) {
            slidePanelDown(macroShop);
            macroShop->slideInPageLabel();
        }
        break;
    case kGateHire:
        bringButton(hireButton, 0.2f, places.rightShown);
        if (hirePanel) slidePanelDown(hirePanel);
        setHireEnabled(false);
        break;
    default:
        break;
    }
}

// Puts the parts out of view at once, without animation. The menu's buttons use places relative to
// the menu, the boards window places.
void DungeonGateScene::stopAndHideMovingParts()
{
    const ButtonPlaces places(*this);
    const GateHubLayout layout = hubLayout();
    const float hiddenY = layout.hiddenBoardY;
    const std::pair<ember::Node*, ember::Vec2> parts[] = {
        {formationButton, places.leftHidden},
        {backButton, places.leftHidden},
        {worldButton, places.rightHidden},
        {buyButton, places.rightHidden},
        {hireButton, places.rightHidden},
        {longButtons[0], layout.longButtonHidden(0)},
        {longButtons[1], layout.longButtonHidden(1)},
        {longButtons[2], layout.longButtonHidden(2)},
        {longButtons[3], layout.longButtonHidden(3)},
        {gateBoard, {layout.gateBoard.x, hiddenY}},
        {blessBoard, {layout.blessBoard.x, hiddenY}},
        {blessToggleBoard, {layout.blessToggle.x, hiddenY}},
        {dialog, kPanelHidden},
        {itemShop, kPanelHidden},
        {macroShop, kPanelHidden},
        {hirePanel, kPanelHidden},
        {slotMenu, kSlotMenuHidden},
        {inventoryFullNotice, kNoticeHidden},
    };
    for (const auto& [node, hidden] : parts) {
        // Parts that do not exist are skipped.
        if (!node) continue;
        // Stopping comes before placing, as a move still running would pull the part back into
        // view. It also drops callbacks still waiting in a sequence, such as the door sound or the
        // dialog's first page.
        node->stopAllActions();
        node->setPosition(hidden);
    }
}

// Expects all parts to be hidden already, since each one moves from where it stands. The long
// buttons come first, then the two lower buttons and the boards after half a second.
void DungeonGateScene::enterHub()
{
    if (dialog) dialog->clearPageText();
    const ButtonPlaces places(*this);
    const GateHubLayout layout = hubLayout();
    bringButton(formationButton, 0.5f, places.leftShown);
    bringButton(worldButton, 0.5f, places.rightShown);
    // The delays run from 0.04 s for the first button to 0.16 s for the last, so they arrive one
    // after another.
    for (int i = 0; i < 4; ++i) bringButton(longButtons[i], 0.04f * static_cast<float>(i + 1), layout.longButton(i));

    // Each board drops a little past its place and settles back.
    gateBoard->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.5f), ember::MoveTo::create(0.5f, layout.gateBoardDrop),
        ember::CallFunc::create([this] { gameData->playEffect("sound/se_dungeonDoor.wav"); }),
        ember::MoveTo::create(0.1f, layout.gateBoard)));
    // The toggle's board falls when this board reaches its lowest point, one second in, and only
    // if at least one blessing is left. The count is read at that moment, not when the hub is
    // entered. With none left the toggle stays out of view.
    blessBoard->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.5f), ember::MoveTo::create(0.5f, layout.blessBoardDrop),
        ember::CallFunc::create([this] { dropBlessToggle(userData->getBlessCount() >= 1); }),
        ember::MoveTo::create(0.1f, layout.blessBoard)));
    // With a full inventory the notice slides in from the left after one second. In other cases it
    // stays hidden.
    if (userData->inventory.size() >= static_cast<std::size_t>(kMaxInventoryItems)) {
        inventoryFullNotice->runAction(
            ember::Sequence::create(ember::DelayTime::create(1.0f), ember::MoveTo::create(0.2f, kNoticeShown)));
    }
}

// The panel takes 0.75 s in all: a wait of 0.1 s, 0.6 s to a point 20 below its place, then 0.05 s
// up to it. A mode switch before the end stops the sequence, and `arrived` then never runs.
void DungeonGateScene::slidePanelDown(ember::Node* panel, std::function<void()> arrived)
{
    // Without a callback a delay of zero fills the last place, so one sequence serves both cases.
    ember::FiniteTimeAction* last = arrived ? static_cast<ember::FiniteTimeAction*>(ember::CallFunc::create(arrived))
                                            : ember::DelayTime::create(0.0f);
    panel->runAction(ember::Sequence::create(ember::DelayTime::create(0.1f),
                                             ember::MoveTo::create(0.6f, ember::Vec2(0.0f, -20.0f)),
                                             ember::MoveTo::create(0.05f, ember::Vec2::ZERO), last));
}

// The button must not be null. It moves from wherever it stands, so it has to be hidden first, and
// it arrives 0.2 s after the delay ends.
void DungeonGateScene::bringButton(ember::Node* button, float delay, const ember::Vec2& shown)
{
    button->runAction(ember::Sequence::create(ember::DelayTime::create(delay), ember::MoveTo::create(0.2f, shown)));
}

void DungeonGateScene::setButtonEnabled(ember::MenuItem* button, ember::Sprite* caption, bool enabled)
{
    // Disabled, the button goes dark, its caption darker still (it takes
    // the button's colour too).
    static const ember::Color3B kDisabledButton(50, 50, 50);
    static const ember::Color3B kDisabledCaption(100, 100, 100);
    button->setEnabled(enabled);
    button->setColor(enabled ? ember::Color3B::WHITE : kDisabledButton);
    // The caption may be null; the button itself may not.
    if (caption) caption->setColor(enabled ? ember::Color3B::WHITE : kDisabledCaption);
}

void DungeonGateScene::setBuyEnabled(bool enabled)
{
    setButtonEnabled(buyButton, buyLabel, enabled);
}

void DungeonGateScene::setHireEnabled(bool enabled)
{
    setButtonEnabled(hireButton, hireLabel, enabled);
}

void DungeonGateScene::openDialog(ember::Ref*)
{
    playClickSound();
    // The mark's action is stopped first, since one still running could set the opacity again.
    newPageMark->stopAllActions();
    newPageMark->setOpacity(0);
    changeModeLayer(kGateDialog);
}

void DungeonGateScene::openItemShop(ember::Ref*)
{
    playClickSound();
    changeModeLayer(kGateItemShop);
}

void DungeonGateScene::openMacroShop(ember::Ref*)
{
    playClickSound();
    changeModeLayer(kGateMacroShop);
}

void DungeonGateScene::openHire(ember::Ref*)
{
    playClickSound();
    changeModeLayer(kGateHire);
}

// The hub comes back before the save and stays whatever its result. A failure is only told here,
// and nothing bought is undone.
void DungeonGateScene::backToHub(ember::Ref*)
{
    playClickSound();
    changeModeLayer(kGateHub);
    // Leaving the gate saves again, and waits for it.
    if (!userData->save(kSaveKindSlot)) showSaveFailure(this, visibleSize);
}

// The mode is checked again here, so a press that arrives after a switch to another mode only
// clicks.
void DungeonGateScene::buyButtonCallback(ember::Ref* sender)
{
    playClickSound();
    if (mode == kGateItemShop && itemShop) itemShop->onBuyButton(sender);
}

// Guarded by the mode in the same way as the buy button.
void DungeonGateScene::hireButtonCallback(ember::Ref* sender)
{
    playClickSound();
    if (mode == kGateHire && hirePanel) hirePanel->onHireButton(sender);
}

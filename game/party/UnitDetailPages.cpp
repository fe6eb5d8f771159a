// The unit detail page's pages over the formation screen: the macro picker
// for one half of a slot, and what the picker's choice writes. (The skill
// list opens from its button in UnitDetail.cpp.)
#include <cstdint>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "game/model/GameServices.h"
#include "game/model/Unit.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/save/UserData.h"
#include "game/ui/MacroLabels.h"

ember::MenuItem* UnitDetail::closeButton() const
{
    if (!closeMenu || closeMenu->getChildren().empty()) return nullptr;
    return dynamic_cast<ember::MenuItem*>(closeMenu->getChildren().front());
}

void UnitDetail::placeWithLists(ember::Node* node, const ember::Vec2& point)
{
    if (!node || !owner) return;
    node->setPosition(owner->listToScreen(point));
    const float scale = owner->listScale;
    if (node == macroListBackdrop || node == skillListBackdrop) {
        // Backdrops keep their height: they run down the whole window.
        node->setScaleX(scale);
    } else if (node == closeMenu) {
        // A menu is as large as the window: its button is drawn smaller in
        // place, not the menu about the window's centre.
        if (ember::MenuItem* close = closeButton()) close->setScale(scale);
    } else {
        node->setScale(scale);
    }
}

void UnitDetail::dimScreen()
{
    if (!overlayDimmer) return;
    overlayDimmer->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    overlayDimmer->setOpacity(0);
    overlayDimmer->runAction(ember::FadeTo::create(0.2f, 180));
}

void UnitDetail::openMacroPicker(ember::Ref* sender, std::int32_t kind)
{
    if (userData->tutorialProgress < kTutorialFinished || locked || !owner) return;
    playClickSound();
    if (macroPicker) {
        owner->removeChild(macroPicker, true);
        macroPicker = nullptr;
    }
    // The pressed button stands in its bar's menu.
    auto* button = dynamic_cast<ember::Node*>(sender);
    ember::Node* bar = button && button->getParent() ? button->getParent()->getParent() : nullptr;
    if (!bar) return;

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const bool action = kind == kPickAction;
    const ember::Vec2 backdrop(action ? w / 2 - 419.0f : w / 2 - 248.0f, h / 2);
    placeWithLists(macroListBackdrop, backdrop);
    // The cursor points at the pressed half from the picker's side, at the
    // height of the pressed bar as the detail view shows it.
    placeWithLists(macroCursor, ember::Vec2(backdrop.x + (action ? 130.0f : -75.0f), 0.0f));
    macroCursor->setPositionY(owner->detailToScreen(ember::Vec2(0.0f, bar->getPositionY() + 48.0f)).y);
    if (auto* cursor = dynamic_cast<ember::Sprite*>(macroCursor)) cursor->setFlippedX(action);

    macroPicker = BattleMacroLayer::create();
    if (!macroPicker) return;
    macroPicker->pickMode = kind;
    macroPicker->owner = this;
    macroPicker->buildList();
    const ember::Vec2 list(backdrop.x - 2.0f, backdrop.y - h / 2);
    macroPicker->setPosition(list);
    owner->fitToLists(macroPicker, list);
    placeWithLists(closeMenu, ember::Vec2(backdrop.x + 110.0f, h / 2 - 30.0f + backdrop.y));
    if (ember::MenuItem* close = closeButton()) close->setName("macro.close");
    editingSlot = bar->getTag();
    owner->addChild(macroPicker, 53);
    locked = true;
    dimScreen();
    setControlsEnabled(false);
    mode = kDetailMacroPicker;
}

void UnitDetail::setMacroCode(std::int32_t kind, std::int32_t code)
{
    if (!unit || editingSlot < 0 || editingSlot >= kMacroSlotCount ||
        static_cast<std::size_t>(editingSlot) >= macroBars.size()) {
        return;
    }
    const int slot = editingSlot;
    ember::Sprite* bar = macroBars.at(static_cast<std::size_t>(slot));
    ember::Node* menu = bar->getChildByTag(kBarMenuTag);
    ember::Node* conditionButton = menu ? menu->getChildByTag(kConditionButtonTag) : nullptr;
    ember::Node* actionButton = menu ? menu->getChildByTag(kActionButtonTag) : nullptr;
    if (code == 0) {
        // The empty code empties the whole slot, from either picker.
        unit->macroConditions[slot] = unit->macroActions[slot] = 0;
        showMacroCondition(bar->getChildByTag(kConditionLabelTag), 0, bar->getChildByTag(kConditionPlateTag));
        showMacroAction(bar->getChildByTag(kActionLabelTag), 0, bar->getChildByTag(kActionPlateTag));
        storeCode(conditionButton, 0);
        storeCode(actionButton, 0);
    } else if (kind == kPickAction) {
        unit->macroActions[slot] = code;
        showMacroAction(bar->getChildByTag(kActionLabelTag), code, bar->getChildByTag(kActionPlateTag));
        storeCode(actionButton, code);
    } else if (kind == kPickCondition) {
        unit->macroConditions[slot] = code;
        showMacroCondition(bar->getChildByTag(kConditionLabelTag), code, bar->getChildByTag(kConditionPlateTag));
        storeCode(conditionButton, code);
    }
    // The unit's record is written when the detail view is left.
    editingSlot = kNoEditingSlot;
}

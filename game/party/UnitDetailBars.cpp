// Reordering the macro slots by dragging a bar up or down. A touch on a bar
// that its halves' buttons do not take (their menu has it first), or in the
// 40 points left of the bar, takes the bar at once; the bar's corner follows
// the finger, and at the drop the bars take the slots in the order of their
// heights and the unit's five pairs follow. Its record is written when the
// detail view is left.
#include <algorithm>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItem.h"
#include "game/model/GameServices.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"

namespace {

constexpr float kFadeSeconds = 0.05f;

std::int32_t buttonCode(ember::Sprite* bar, int tag)
{
    ember::Node* menu = bar->getChildByTag(kBarMenuTag);
    return UnitDetail::codeOf(menu ? dynamic_cast<ember::MenuItem*>(menu->getChildByTag(tag)) : nullptr);
}

// The bar's box in its parent's space, reaching 40 points further left.
ember::Rect reachOf(const ember::Sprite* bar)
{
    ember::Rect box = bar->getBoundingBox();
    box.origin.x -= kBarReachLeft;
    box.size.width += kBarReachLeft;
    return box;
}

} // namespace

bool UnitDetail::takesTouches() const
{
    if (locked) return false;
    switch (mode) {
    case kDetailMacroPicker:
    case kDetailItemDrag:
    case kDetailEquipDrag:
    case kDetailSkillList:
    case kDetailFolders: return false;
    default: return true;
    }
}

bool UnitDetail::touchBegan(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    touchLocation = point;
    if (draggedBar) {
        draggedBar->setPosition(point);
        return true;
    }
    for (ember::Sprite* bar : macroBars) {
        if (reachOf(bar).containsPoint(point)) {
            pickUpBar(bar);
            break;
        }
    }
    return true;
}

bool UnitDetail::touchMoved(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    touchLocation = point;
    if (mode == kDetailBarDrag && draggedBar) {
        draggedBar->setPosition(point);
        if (itemListLayer) itemListLayer->locked = true;
    }
    return true;
}

bool UnitDetail::touchEnded(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    touchLocation = point;
    dropDraggedBar();
    return true;
}

void UnitDetail::pickUpBar(ember::Sprite* bar)
{
    draggedBar = bar;
    bar->stopAllActions();
    bar->setLocalZOrder(100);
    // A drag begun over the class change page goes back to it, with the
    // page still open.
    _dragStartMode = mode;
    mode = kDetailBarDrag;
    // The inventory grid holds still during the drag.
    if (itemListLayer) itemListLayer->locked = true;
    for (ember::Sprite* number : slotNumbers) number->runAction(ember::FadeTo::create(kFadeSeconds, 0));
}

void UnitDetail::putBackDraggedBar()
{
    if (mode != kDetailBarDrag) return;
    // At the height of its own slot the bar keeps it at the drop.
    if (draggedBar) draggedBar->setPositionY(static_cast<float>(barTopY - barSpacing * draggedBar->getTag()));
    dropDraggedBar();
}

void UnitDetail::dropDraggedBar()
{
    if (mode == kDetailBarDrag) {
        reorderMacroBars();
        for (ember::Sprite* number : slotNumbers) number->runAction(ember::FadeTo::create(kFadeSeconds, 255));
        draggedBar = nullptr;
        mode = _dragStartMode;
    }
    if (itemListLayer) itemListLayer->locked = false;
}

void UnitDetail::reorderMacroBars()
{
    // Highest first; bars at the same height keep their order.
    std::stable_sort(macroBars.begin(), macroBars.end(), [](const ember::Sprite* a, const ember::Sprite* b) {
        return a->getPositionY() > b->getPositionY();
    });
    for (std::size_t i = 0; i < macroBars.size(); ++i) {
        ember::Sprite* bar = macroBars.at(i);
        const int slot = static_cast<int>(i);
        bar->stopAllActions();
        bar->runAction(ember::MoveTo::create(
            kFadeSeconds, ember::Vec2(static_cast<float>(barX), static_cast<float>(barTopY - barSpacing * slot))));
        bar->setLocalZOrder(21);
        bar->setTag(slot);
        nameMacroBar(bar, slot);
        if (i < slotNumbers.size()) slotNumbers.at(i)->runAction(ember::FadeTo::create(kFadeSeconds, 255));
        // Without a unit the bars only go back to their places.
        if (unit && slot < kMacroSlotCount) {
            unit->macroConditions[slot] = buttonCode(bar, kConditionButtonTag);
            unit->macroActions[slot] = buttonCode(bar, kActionButtonTag);
        }
    }
    playClickSound();
}

// Reordering the macro slots by dragging a bar up or down: by its handle at
// once, or from anywhere on it (its labels and buttons too) once the finger
// has moved past the slop that still counts as a press. The held bar stays
// under the finger where it was taken; at the drop it takes the slot nearest
// to where it shows, the other bars close up around it, and the unit's five
// pairs follow; its record is written when the detail view is left.
#include <algorithm>
#include <cmath>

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
#include "game/ui/ScrollMenu.h"

namespace {

constexpr float kFadeSeconds = 0.05f;

std::int32_t buttonCode(ember::Sprite* bar, int tag)
{
    ember::Node* menu = bar->getChildByTag(kBarMenuTag);
    return UnitDetail::codeOf(menu ? dynamic_cast<ember::MenuItem*>(menu->getChildByTag(tag)) : nullptr);
}

// The handle's box on its bar, in the bar's parent's space.
ember::Rect gripBox(const ember::Sprite* bar)
{
    const ember::Node* grip = bar->getChildByTag(kGripTag);
    if (!grip) return {};
    return ember::RectApplyTransform(grip->getBoundingBox(), bar->getNodeToParentTransform());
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
    _pressedBar = nullptr;
    if (draggedBar) {
        draggedBar->setPosition(point + _grabOffset);
        return true;
    }
    for (ember::Sprite* bar : macroBars) {
        if (!bar->getBoundingBox().containsPoint(point) && !gripBox(bar).containsPoint(point)) continue;
        if (gripBox(bar).containsPoint(point)) {
            pickUpBar(bar, point);
        } else {
            _pressedBar = bar;
            _pressedAt = point;
        }
        break;
    }
    return true;
}

bool UnitDetail::touchMoved(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    touchLocation = point;
    if (_pressedBar && !draggedBar) {
        // The slop is the press's own, in the window's points.
        const float scale = owner ? owner->detailScale : 1.0f;
        const ember::Vec2 moved = (point - _pressedAt) * scale;
        if (std::abs(moved.x) > kScrollMenuSlop || std::abs(moved.y) > kScrollMenuSlop) {
            pickUpBar(_pressedBar, _pressedAt);
        }
    }
    if (mode == kDetailBarDrag && draggedBar) draggedBar->setPosition(point + _grabOffset);
    return true;
}

bool UnitDetail::touchEnded(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    touchLocation = point;
    _pressedBar = nullptr;
    dropDraggedBar();
    return true;
}

void UnitDetail::pickUpBar(ember::Sprite* bar, const ember::Vec2& takenAt)
{
    _pressedBar = nullptr;
    draggedBar = bar;
    _grabOffset = bar->getPosition() - takenAt;
    bar->stopAllActions();
    bar->setLocalZOrder(100);
    // A press begun on one of its buttons ends unpressed.
    if (auto* menu = dynamic_cast<ScrollMenu*>(bar->getChildByTag(kBarMenuTag))) menu->abandonPress();
    // A drag begun over the class change page goes back to it.
    _dragStartMode = mode;
    mode = kDetailBarDrag;
    // The inventory grid holds still during the drag.
    if (itemListLayer) itemListLayer->locked = true;
    for (ember::Sprite* number : slotNumbers) number->runAction(ember::FadeTo::create(kFadeSeconds, 0));
}

void UnitDetail::putBackDraggedBar()
{
    _pressedBar = nullptr;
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
    if (draggedBar && !macroBars.empty()) {
        // The slot whose place is nearest the bar's height, half a bar's
        // spacing either way.
        const float fromTop = (static_cast<float>(barTopY) - draggedBar->getPositionY()) / static_cast<float>(barSpacing);
        const auto last = static_cast<float>(macroBars.size() - 1);
        const auto slot = static_cast<std::size_t>(std::clamp(std::round(fromTop), 0.0f, last));
        draggedBar->retain();
        macroBars.eraseObject(draggedBar);
        macroBars.insert(slot, draggedBar);
        draggedBar->release();
    }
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

// Units on the formation board by dragging: a roster unit handed to the
// finger as a copy, a board unit taken up, and the drop that places,
// replaces, moves, swaps or (off the board) removes it. The held unit is
// drawn 10 points left of and above the finger.
#include <new>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/ui/MapTile.h"

namespace {

// Carries one unit at a time through a touch, in heldUnit. Either selectRosterUnit puts a fresh
// copy there before touchBegan runs, or touchBegan takes up the unit on the touched tile;
// touchMoved then follows the finger, and touchEnded or putBackHeldUnit settles it. A fresh copy
// still carries its creation reference, while a board unit belongs to placedUnits, so
// placedUnits.contains decides how the unit must be let go. The strip is locked while a board unit
// is held and unlocked when the touch ends or is cancelled.
const ember::Vec2 kHeldOffset(-10.0f, 10.0f);
constexpr int kHeldUnitZ = 10;
constexpr int kShadowZ = 9;

// Three pairs are in use: 0 and 0 for a copy not yet moved, 150 and 0 in the hand, 255 and 200
// standing on a tile.
void setBodyOpacity(Unit* unit, std::uint8_t body, std::uint8_t shadow)
{
    if (unit->sprite) unit->sprite->setOpacity(body);
    if (unit->selectShadow) unit->selectShadow->setOpacity(shadow);
}

} // namespace

void UnitSet::selectRosterUnit(bool pickUp)
{
    Unit* selected = selectedUnit;
    // Units of level 0 or below are neither shown nor picked up.
    if (!selected || selected->level <= 0) return;
    if (owner) {
        owner->unitStatus->setUnit(selected);
        owner->unitDetail->refreshMacroBars(selected);
    }
    if (selected->joined) {
        // On the board already: its board copy is marked, nothing is held.
        if (Unit* placed = findPlacedUnit(selected->unitId)) {
            selectCursor->setPosition(placed->getPosition().x, placed->getPosition().y + 100.0f);
            playPartyEffect(kSelectSound);
        }
        return;
    }
    hideSelectCursor();
    // A unit still in the hand must be settled before heldUnit is overwritten below, or its
    // reference would be lost.
    putBackHeldUnit();
    // Stepping through the roster with the panel's arrows ends here: panel updated, nothing in the
    // hand.
    if (!pickUp) return;
    auto* copy = new (std::nothrow) Unit();
    if (!copy) return;
    if (!copy->init(selected->classId, selected->side, selected->unitId, lastTouchPoint, selected->level, true)) {
        copy->release();
        return;
    }
    // The creation reference is kept on purpose; touchEnded, putBackHeldUnit or the destructor
    // gives it up.
    heldUnit = copy;
    addChild(copy, kHeldUnitZ);
    if (copy->selectShadow) addChild(copy->selectShadow, kShadowZ);
    copy->playIdleAnimation();
    // Invisible until the finger moves.
    setBodyOpacity(copy, 0, 0);
}

void UnitSet::putBackHeldUnit()
{
    Unit* held = heldUnit;
    if (!held) return;
    // Cleared first, so heldUnit never points at a copy released below.
    heldUnit = nullptr;
    if (!placedUnits.contains(held)) {
        // A roster copy was never on the board.
        removeFromBoard(held);
        held->release();
        return;
    }
    // Dragging leaves homeTile alone, so it still names the tile the unit came from.
    if (MapTile* tile = tileOf(held)) {
        const ember::Vec2 standing = standingPoint(tile);
        held->setPosition(standing);
        if (held->selectShadow) held->selectShadow->setPosition(standing);
    }
    setBodyOpacity(held, 255, 200);
    // The z-order is worked out from y, so the position has to be restored first.
    updateZOrder(held);
}

void UnitSet::touchCancelled()
{
    putBackHeldUnit();
    if (unitListLayer) unitListLayer->locked = false;
}

bool UnitSet::touchBegan(const ember::Vec2& point)
{
    lastTouchPoint = point;
    if (heldUnit) {
        // The roster has just handed over a copy in this touch.
        playPartyEffect(kSelectSound);
        heldUnit->setPosition(point + kHeldOffset);
        return true;
    }
    MapTile* tile = getTileAt(point);
    if (!tile) return true;
    Unit* placed = placedUnitOn(tile);
    if (!placed) {
        hideSelectCursor();
        return true;
    }
    if (unitListLayer) {
        // All roster units stand still first, so that only the one selected below plays its idle
        // animation.
        for (Unit* rosterUnit : unitListLayer->units) rosterUnit->playStandAnimation();
        if (Unit* rosterUnit = unitListLayer->findUnit(placed->unitId)) {
            selectedUnit = rosterUnit;
            rosterUnit->playIdleAnimation();
            unitListLayer->moveGlowOver(rosterUnit);
            if (owner) {
                owner->unitStatus->setUnit(rosterUnit);
                owner->unitDetail->refreshMacroBars(rosterUnit);
            }
        }
    }
    heldUnit = placed;
    moveCursorOver(placed);
    playPartyEffect(kSelectSound);
    setBodyOpacity(placed, 150, 0);
    if (unitListLayer) {
        unitListLayer->locked = true;
        // For a unit missing from the strip this is the unit count, one past the end;
        // showRosterUnit checks for that.
        const int index = unitListLayer->indexOf(placed->unitId);
        if (owner) owner->unitStatus->rosterIndex = index;
        gameData->partySelection = index;
    }
    return true;
}

bool UnitSet::touchMoved(const ember::Vec2& point)
{
    lastTouchPoint = point;
    if (heldUnit) {
        heldUnit->setPosition(point + kHeldOffset);
        // The first move is what makes a fresh copy visible.
        setBodyOpacity(heldUnit, 150, 0);
        hideSelectCursor();
    }
    return true;
}

bool UnitSet::touchEnded(const ember::Vec2& point, bool moved)
{
    lastTouchPoint = point;
    Unit* held = heldUnit;
    if (held) {
        // After a move the tile is chosen by where the unit is drawn, not by the finger: a finger
        // at (500, 200) tests (490, 210). A plain tap tests the finger's own point, as touchBegan
        // does, so a tapped unit stays on its tile.
        const ember::Vec2 dropPoint = moved ? point + kHeldOffset : point;
        MapTile* tile = getTileAt(dropPoint);
        Unit* occupant = placedUnitOn(tile);
        const bool wasPlaced = placedUnits.contains(held);
        // A tap on the strip that never moved also ends here, and its invisible copy goes without
        // smoke.
        if (!tile) {
            if (moved && owner) owner->showSmokeEffect(held->getPosition());
            markRosterUnit(held->unitId, false);
            removeFromBoard(held);
            // The last reference held here goes in one of these branches, so held must not be used
            // after them.
            if (wasPlaced) {
                placedUnits.eraseObject(held);
            } else {
                held->release();
            }
            updateCapacity();
        } else {
            if (!wasPlaced) {
                if (occupant) {
                    // The new unit takes the occupant's place.
                    markRosterUnit(occupant->unitId, false);
                    removeFromBoard(occupant);
                    placedUnits.eraseObject(occupant);
                }
                // The vector takes its hold before the creation reference is dropped; from here on
                // the copy is an ordinary board unit.
                placedUnits.pushBack(held);
                held->release();
                updateCapacity();
            } else if (occupant && occupant != held) {
                // A swap: the other unit jumps to the tile the held one left.
                MapTile* vacated = tileOf(held);
                // The tile changes hands at once, not after the jump, so lookups during the 0.2
                // seconds already give the new order.
                occupant->battle.homeTile = vacated;
                if (vacated) {
                    const ember::Vec2 to = standingPoint(vacated);
                    // The z-order is refreshed last because y is final only when the jump is over.
                    occupant->runAction(ember::Sequence::create(
                        ember::JumpTo::create(0.2f, to, 60.0f, 1),
                        ember::CallFuncN::create([](ember::Node* node) { updateZOrder(node); })));
                    if (occupant->selectShadow) occupant->selectShadow->runAction(ember::MoveTo::create(0.2f, to));
                }
            }
            if (unitListLayer) {
                if (Unit* rosterUnit = unitListLayer->findUnit(held->unitId)) {
                    rosterUnit->setJoined(true);
                    unitListLayer->moveGlowOver(rosterUnit);
                }
            }
            // Must follow the swap, which reads the tile being left from this field.
            held->battle.homeTile = tile;
            const ember::Vec2 standing = standingPoint(tile);
            held->setPosition(standing);
            if (held->selectShadow) {
                held->selectShadow->setPosition(standing);
                held->selectShadow->setOpacity(200);
            }
            updateZOrder(held);
            if (held->sprite) held->sprite->setOpacity(255);
            playPartyEffect("sound/se_walk.wav");
            moveCursorOver(held);
        }
    }
    heldUnit = nullptr;
    if (unitListLayer) unitListLayer->locked = false;
    return true;
}

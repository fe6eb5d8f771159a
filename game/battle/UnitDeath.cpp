// Deaths, removals and revivals.
#include "ember/2d/Sprite.h"
#include "game/battle/BattleBoard.h"
#include "game/battle/BattleConstants.h"

// Stand-in: a dead unit simply lies where it fell.
void BattleBoard::toDieProcess(Unit*) {}

// Stand-in for the removal: no blast, no clean-up of links and buffs; the
// unit is hidden and waits in deadUnits for the next advance.
void BattleBoard::disposeUnit(Unit* unit)
{
    if (!unit || !unit->isValid()) return;
    unit->alive = false;
    for (ember::Node* node : {static_cast<ember::Node*>(unit->sprite), static_cast<ember::Node*>(unit->selectShadow),
                              static_cast<ember::Node*>(unit->hpBar), static_cast<ember::Node*>(unit->hpBarBack)}) {
        if (node) node->setOpacity(0);
    }
    unit->valid = false;
    deadUnits.pushBack(unit);
}

// Stand-in: nobody comes back yet.
bool BattleBoard::reviveUnit(Unit*)
{
    return false;
}

bool BattleBoard::hasRevivableUnit() const
{
    for (const Unit* unit : units) {
        if (unit->side == kSidePlayer && unit->classId <= kLastPlayerClass && !unit->alive && unit->isValid()) {
            return true;
        }
    }
    return false;
}

Unit* BattleBoard::findNearestRevivableAlly(Unit* unit) const
{
    Unit* nearest = nullptr;
    float best = 10000.0f;
    for (Unit* other : units) {
        if (other == unit || other->side != unit->side || other->classId > 97 || other->alive || !other->isValid() ||
            other->battle.summoned || other->battle.timed) {
            continue;
        }
        const float distance = boardDistance(unit->getPosition(), other->getPosition());
        if (distance < best) {
            best = distance;
            nearest = other;
        }
    }
    return nearest;
}

// Ground objects once a tick: burning patches burn (or heal) whoever of the
// other side stands in them, mines go off under the first enemies.
#include "game/battle/BattleBoard.h"
#include "game/battle/BattleConstants.h"

namespace {

constexpr float kGroundReach = 90.0f;
constexpr std::int32_t kSpecialHealedByFire = 6;

} // namespace

void BattleBoard::tickGroundObjects()
{
    ember::Vector<DamageObject*> finished;
    for (std::size_t i = 0; i < groundObjects.size(); ++i) {
        DamageObject* object = groundObjects.at(i);
        const bool wasDone = object->done;
        if (--object->lifetime < 1) {
            object->done = true;
            finished.pushBack(object);
            continue;
        }
        if (wasDone) continue;
        for (std::size_t j = 0; j < units.size(); ++j) {
            Unit* unit = units.at(j);
            if (!unit->alive || unit->side == object->side) continue;
            if (boardDistance(unit->getPosition(), object->position) >= kGroundReach) continue;
            if (object->kind == kGroundBurning) {
                const std::int32_t amount = random.amountRoll(16.0 * object->power);
                if (unit->specialSkill == kSpecialHealedByFire) {
                    healUnit(unit, unit, amount, false);
                } else {
                    dealTickDamage(unit, amount, 0);
                }
            } else if (object->kind == kGroundMine) {
                dealTickDamage(unit, random.amountRoll(40.0 * object->power), 0);
                // Every unit in range this tick is struck; the mine goes once.
                if (!object->done) {
                    object->done = true;
                    finished.pushBack(object);
                }
            }
        }
    }
    for (DamageObject* object : finished) {
        removeGroundObject(object);
        groundObjects.eraseObject(object);
    }
}

// Stand-in: an object leaves the list without its burst or sprite removal.
void BattleBoard::removeGroundObject(DamageObject*) {}

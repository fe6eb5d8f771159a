// Finding a unit's running buffs.
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/rules/BuffObj.h"

// Ended buffs stay in the list until the loop erases them, so a match on type alone could return
// one already undone. Null also answers for a null or invalid unit and for classes past
// kLastFighterClass, so hasBuff is then false.
BuffObj* BattleBoard::getBuff(Unit* unit, std::int32_t type)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return nullptr;
    BuffObj* found = nullptr;
    ++unit->battle.buffWalkDepth;
    for (ember::Node* entry : unit->buffs) {
        BuffObj* buff = asBuff(entry);
        if (!buff->ended && buff->type == type) {
            found = buff;
            break;
        }
    }
    --unit->battle.buffWalkDepth;
    return found;
}

bool BattleBoard::hasBuff(Unit* unit, std::int32_t type)
{
    return getBuff(unit, type) != nullptr;
}

bool BattleBoard::hasCleansableDebuff(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return false;
    for (ember::Node* entry : unit->buffs) {
        const BuffObj* buff = asBuff(entry);
        if (!buff->ended && isCleansableBuff(buff->type)) return true;
    }
    return false;
}

std::int32_t BattleBoard::getAttackUpLevel(Unit* unit)
{
    // With one bullet type running at a time, the first match is the level: type 9 gives 9 - 7 + 1
    // = 3.
    for (std::int32_t type = kBuffBullet1; type <= kBuffBullet5; ++type) {
        if (hasBuff(unit, type)) return type - kBuffBullet1 + 1;
    }
    return 0;
}

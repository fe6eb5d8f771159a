// Ending buffs: by type, all at once, or one buff with the undoing of what
// it did. An ended buff is only marked and queued; the loop erases it.
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/rules/BuffObj.h"

namespace {

constexpr std::uint8_t kStatusOverlayOpacity = 130;

void removeStatusOverlay(Unit* unit)
{
    if (!unit->battle.statusOverlay) return;
    unit->battle.statusOverlay->removeFromParent();
    unit->battle.statusOverlay = nullptr;
}

} // namespace

void BattleBoard::removeBuff(Unit* unit, std::int32_t type)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    BuffObj* found = getBuff(unit, type);
    layOutBuffIcons(unit, found, 0);
    if (found) endBuff(unit, found);
}

void BattleBoard::clearAllBuffs(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass || unit->classId == kTurretClassId) return;
    ++unit->battle.buffWalkDepth;
    // By index: an ending may add to the list (nothing does today).
    for (std::size_t i = 0; i < unit->buffs.size(); ++i) {
        BuffObj* buff = asBuff(unit->buffs.at(i));
        // An ended buff was undone already.
        if (!buff->ended) endBuff(unit, buff);
    }
    --unit->battle.buffWalkDepth;
    removeStatusOverlay(unit);
    if (unit->alive) unit->resetColor();
}

void BattleBoard::endBuff(Unit* unit, BuffObj* buff)
{
    if (!unit || !buff || buff->ended) return;
    buff->dropIcon();
    buff->ended = true;
    unit->endedBuffs.pushBack(buff);

    UnitBattleState& battle = unit->battle;
    // Paralysis and icing hold the unit until both have ended.
    const auto wakeUnlessHeldBy = [&](std::int32_t other) {
        if (hasBuff(unit, other)) return;
        battle.disabledKind = 0;
        battle.active = true;
        battle.actionPhase = kPhaseDecide;
        if (unit->classId != kTurretClassId && unit->alive) toIdleAction(unit);
    };

    switch (buff->type) {
    case kBuffPoison:
        unit->resetColor();
        break;
    case kBuffSpeedUp:
        unit->currentSpeed = unit->speed;
        break;
    case kBuffCharm:
        unit->side = 3 - unit->side;
        if (battle.summonedByCharm) {
            battle.summoned = false;
            battle.summonedByCharm = false;
        }
        break;
    case kBuffShield:
        removeStatusOverlay(unit);
        battle.shieldPoints = 0;
        break;
    case kBuffParalysis:
        removeStatusOverlay(unit);
        wakeUnlessHeldBy(kBuffIcing);
        break;
    case kBuffIcing:
        drawSnowBallBomb(unit);
        wakeUnlessHeldBy(kBuffParalysis);
        break;
    case kBuffMachineForm:
        if (battle.mount) battle.mount->release();
        battle.mount = nullptr;
        battle.mounted = false;
        break;
    case kBuffInvisible:
    case kBuffInvisibleLong:
        // The end of either veil shows the unit again; the other one, when
        // it still runs, only keeps its icon until it runs out.
        showBoardEffect(20002, unit->getPosition() + ember::Vec2(0.0f, 24.0f), unit->getLocalZOrder() + 1, 1.0f,
                        1.0f, 1.0f, 1);
        playSound("sound/se_smoke.wav");
        battle.hidden = false;
        for (ember::Node* node : {static_cast<ember::Node*>(unit->sprite), static_cast<ember::Node*>(unit->selectShadow),
                                  static_cast<ember::Node*>(unit->hpBar), static_cast<ember::Node*>(unit->hpBarBack)}) {
            if (node) node->setOpacity(255);
        }
        if (battle.statusOverlay) battle.statusOverlay->setOpacity(kStatusOverlayOpacity);
        break;
    default:
        // The other types change nothing that needs undoing.
        break;
    }
}

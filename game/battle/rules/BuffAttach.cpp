// Putting a buff on a unit: refreshing the one running, or a new buff with
// its icon in the row over the unit and the type's effect.
#include <algorithm>
#include <cstdint>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Particles.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

namespace {

// Icons stand 24 apart, 104 over the unit's feet.
constexpr float kIconSpacing = 24.0f;
constexpr float kIconHeight = 104.0f;
constexpr int kFirstIconZ = 10;

constexpr int kShieldOverlay = 14;
constexpr int kShockOverlay = 20014;
constexpr float kShieldFrames = 300.0f;
constexpr float kParalysisFrames = 900.0f;
constexpr std::uint8_t kHiddenOpacity = 80;

ember::Vec2 iconPosition(int index, int count)
{
    return ember::Vec2(-0.5f * kIconSpacing * static_cast<float>(count - 1) + kIconSpacing * static_cast<float>(index),
                       kIconHeight);
}

} // namespace

int BattleBoard::layOutBuffIcons(Unit* unit, const BuffObj* leaving, int reserved)
{
    int shown = 0;
    for (ember::Node* entry : unit->buffs) {
        const BuffObj* buff = asBuff(entry);
        if (!buff->ended && buff->icon && buff != leaving) ++shown;
    }
    const int count = shown + reserved;
    int index = 0;
    ++unit->battle.buffWalkDepth;
    for (ember::Node* entry : unit->buffs) {
        const BuffObj* buff = asBuff(entry);
        if (buff->ended || !buff->icon || buff == leaving) continue;
        buff->icon->setPosition(iconPosition(index, count));
        buff->icon->setLocalZOrder(kFirstIconZ + index);
        ++index;
    }
    --unit->battle.buffWalkDepth;
    return shown;
}

void BattleBoard::attachBuff(Unit* unit, std::int32_t type, std::int32_t duration)
{
    attachBuff(unit, type, duration, false);
}

void BattleBoard::restoreSavedBuff(Unit* unit, std::int32_t type, std::int32_t ticks)
{
    attachBuff(unit, type, ticks, true);
}

void BattleBoard::attachBuff(Unit* unit, std::int32_t type, std::int32_t duration, bool restored)
{
    if (!unit || !unit->isValid() || !unit->alive || unit->battle.timed || unit->classId > kBattleMachineClass) return;
    if (unit->specialSkill == kSpecialLongBuffs) duration *= 2;
    // A buff is refreshed, never stacked and never shortened.
    if (BuffObj* running = getBuff(unit, type)) {
        running->duration = std::max(running->duration, duration);
        return;
    }

    const int place = layOutBuffIcons(unit, nullptr, 1);
    BuffObj* buff = BuffObj::create(type, duration, art);
    if (!buff) return;
    ++unit->battle.buffWalkDepth;
    unit->buffs.pushBack(buff);
    --unit->battle.buffWalkDepth;
    if (buff->icon) {
        unit->addChild(buff->icon, kFirstIconZ + place);
        buff->icon->setPosition(iconPosition(place, place + 1));
        const float divisor = gameData->battleSpeed;
        buff->icon->runAction(ember::Sequence::create(ember::ScaleTo::create(0.05f * divisor, 1.2f),
                                                      ember::ScaleTo::create(0.1f * divisor, 1.0f)));
    }

    UnitBattleState& battle = unit->battle;
    const ember::Vec2 position = unit->getPosition();
    switch (type) {
    case kBuffPoison:
        particleFading(*this, "particle/poisonImpact.plist", position, static_cast<int>(10000.0f - position.y),
                       ParticleBudget::Capped, 0.3f);
        if (unit->sprite) unit->sprite->setColor(ember::Color3B(0, 255, 0));
        break;
    case kBuffSpeedUp:
        // 1.65 times the base speed, in whole numbers (no float rounding).
        unit->currentSpeed = static_cast<std::int32_t>(std::int64_t{unit->speed} * 165 / 100);
        break;
    case kBuffCharm:
        // A restored charm finds its unit on the side it gave it already.
        if (!restored) unit->side = 3 - unit->side;
        playSound("sound/se_defeat.mp3");
        // Only a charm that made the unit a summon takes that back when it
        // ends: a charmed summon stays a summon. A restored unit was saved
        // as a summon because of its charm, which takes the flag back.
        if (!battle.summoned || restored) {
            battle.summoned = true;
            battle.summonedByCharm = true;
        }
        break;
    case kBuffStun:
        unit->stopAllActions();
        toIdleAction(unit);
        battle.actionPhase = kPhaseDecide;
        break;
    case kBuffShield:
        showStatusAnimation(unit, kShieldOverlay);
        battle.shieldPoints = unit->maxHp / 2;
        battle.shieldTimer = kShieldFrames;
        break;
    case kBuffParalysis:
        showStatusAnimation(unit, kShockOverlay);
        battle.disabledKind = 3;
        battle.active = false;
        if (unit->sprite) unit->sprite->stopAllActions();
        battle.paralysisTimer = kParalysisFrames;
        break;
    case kBuffIcing:
        if (unit->icedEffect) {
            unit->icedEffect->stopAllActions();
            unit->icedEffect->runAction(ember::FadeTo::create(0.4f, 200));
        }
        battle.disabledKind = 1;
        battle.active = false;
        if (unit->sprite) unit->sprite->setColor(ember::Color3B(0, 216, 255));
        updateUnitDepth(unit);
        break;
    case kBuffMachineForm:
        battle.mounted = true;
        if (battle.mount) battle.mount->release();
        battle.mount = Unit::create(kCastleMachineClass, unit->side, unit->unitId, position, unit->level, false);
        if (battle.mount) {
            battle.mount->retain();
            battle.mount->battle.homeTile = battle.homeTile;
        }
        toIdleAction(unit);
        break;
    case kBuffInvisible:
    case kBuffInvisibleLong:
        showBoardEffect(20002, position + ember::Vec2(0.0f, 24.0f), unit->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
        battle.hidden = true;
        if (unit->sprite) unit->sprite->setOpacity(kHiddenOpacity);
        break;
    default:
        // The other types act where the rules consult them.
        break;
    }
}

// Support effects of the skills: the paladin's blessing, the priest's mass
// cure, the soldier's self heal, the reveal of hidden enemies and mines, and
// the thief's coin theft with its coin display.
#include <cmath>
#include <string>

#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/rules/BuffObj.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

constexpr float kRevealReach = 270.0f;
constexpr std::int32_t kFullSelfHealClass = 59;
constexpr std::uint8_t kRevealedMineOpacity = 180;

// The blessing's particle high over a unit, within the budget.
void showBlessing(BattleBoard& board, const Unit* unit, float seconds)
{
    particleFor(board, "particle/bressEff.plist", unit->getPosition() + ember::Vec2(0.0f, 240.0f),
                frontDepthOf(unit), ParticleBudget::Capped, seconds);
}

} // namespace

void BattleBoard::drawBress(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    for (const Retained<Unit>& held : holdSkillTargets(caster)) {
        Unit* unit = held.get();
        // Monsters are neither cured nor blessed.
        if (!isStandingFighter(unit) || unit->classId > kLastPlayerClass) continue;
        showBlessing(*this, unit, 0.5f);
        cureUnit(*this, unit);
        attachBuff(unit, kBuffDefenceUp, 5);
        attachBuff(unit, kBuffAttackUp, 5);
        ++caster->battle.contribution;
    }
    playSound("sound/se_cure.wav");
}

void BattleBoard::drawMassCure(Unit* caster)
{
    if (state != kBoardFighting || !isEligibleCaster(caster)) return;
    for (const Retained<Unit>& held : holdBoardUnits(*this)) {
        Unit* unit = held.get();
        if (!isStandingFighter(unit) || unit->classId > kBattleMachineClass || unit->side != caster->side)
            continue;
        showBlessing(*this, unit, 0.25f);
        healUnit(caster, unit, unit->maxHp / 2, true);
        cureUnit(*this, unit);
    }
    playSound("sound/se_cure.wav");
}

void BattleBoard::selfHeal(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    std::int32_t amount = static_cast<std::int32_t>(std::trunc(caster->maxHp * 0.2));
    if (caster->specialSkill == kSpecialStrongHeals) amount *= 2;
    if (caster->classId == kFullSelfHealClass) amount = caster->maxHp;
    healUnit(caster, caster, amount, true);
    caster->battle.actionPhase = kPhaseDecide;
    playSound("sound/se_heal.wav");
}

void BattleBoard::drawDispel(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    const ember::Vec2 at = caster->getPosition();
    for (const Retained<Unit>& held : holdBoardUnits(*this)) {
        Unit* unit = held.get();
        if (!isStandingFighter(unit) || unit->side == caster->side || !unit->battle.hidden) continue;
        if (boardDistance(at, unit->getPosition()) >= kRevealReach) continue;
        // The short veil goes before the long one; the end of either shows
        // the unit.
        if (hasBuff(unit, kBuffInvisible)) {
            removeBuff(unit, kBuffInvisible);
        } else if (hasBuff(unit, kBuffInvisibleLong)) {
            removeBuff(unit, kBuffInvisibleLong);
        }
    }
    for (DamageObject* field : groundObjects) {
        if (field->kind != kGroundMine || field->side == caster->side || !field->flag) continue;
        if (boardDistance(at, field->position) >= kRevealReach) continue;
        field->flag = false;
        if (field->sprite) field->sprite->setOpacity(kRevealedMineOpacity);
        // The mine itself is kept in the ground list, never on the board, so
        // its smoke stands just over the ground, at the mine's own depth + 1.
        showBoardEffect(20002, field->position, field->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
        playSound("sound/se_smoke.wav");
    }
    caster->battle.actionPhase = kPhaseDecide;
}

void BattleBoard::stealCoin(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    Unit* target = caster->battle.target;
    // Nothing to take from the fallen.
    if (!isStandingFighter(target)) return;
    const std::int32_t amount = random.uniformInt(20, 50);
    battleGold += amount;
    drawStealCoin(target, amount);
}

void BattleBoard::drawStealCoin(Unit* unit, std::int32_t amount)
{
    if (!isFighter(unit)) return;
    UnitBattleState& battle = unit->battle;
    if (!battle.speechBubble || !battle.skillNameLabel || !battle.coinBubble || !battle.coinLabel) return;
    playSound("sound/se_stealCoin.wav");
    popUpBubble(battle.coinBubble, battle.coinLabel, "+ " + std::to_string(amount), unit->getPosition());
}

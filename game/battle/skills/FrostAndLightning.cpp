// Lightning (a bolt on every struck unit, paralysing for some codes) and
// frost (balls that swing out from the caster, land on every struck unit
// and may freeze it), each for the skill target list or every enemy; and
// the ice breath of the snowman's frost.
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/rules/BuffObj.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

// The codes whose lightning may paralyse: the kirin card, the monster
// strike and the monsters' storm.
bool paralyses(std::int32_t code)
{
    return code == 2157 || code == 2176 || code == 2178;
}

void strikeWithLightning(BattleBoard& board, Unit* caster, Unit* target, std::int32_t code)
{
    // The bolt stands on its base and rises from the unit.
    board.showBoardEffect(20003, target->getPosition(), 10000, 1.0f, 1.0f, 10.0f, 1);
    showEffectAt(board, 20004, target);
    board.hitUnit(caster, target, board.random.amountRoll(caster->magic), code);
    if (!paralyses(code)) return;
    // Seven chances in eleven.
    if (board.random.uniformInt(0, 10) > 3 && target->battle.active && target->alive) {
        board.tryParalysis(target);
        ++caster->battle.contribution;
    }
}

// A frost ball from the caster to the target: it lands (and may freeze) at
// the end of its flight and is finished a second after the cast too.
void launchFrostBall(BattleBoard& board, Unit* caster, Unit* target, std::int32_t code)
{
    target->setLastAttacker(caster);
    const ember::Vec2 from = caster->getPosition();
    const ember::Vec2 to = target->getPosition();
    ember::Node* ball = spawnParticle(board, "particle/frozenBallEff.plist", from + ember::Vec2(0.0f, 24.0f),
                                      frontDepthOf(caster), ParticleBudget::Uncapped);
    // It swings out away from the target and comes down on it from above.
    const bool leftward = to.x <= from.x;
    const ember::BezierConfig curve {to, from + ember::Vec2(leftward ? 130.0f : -130.0f, 30.0f),
                                     to + ember::Vec2(leftward ? 80.0f : -80.0f, 80.0f)};
    ball->runAction(ember::Sequence::create(ember::DelayTime::create(1.0f), particleFinish(board)));
    ball->runAction(ember::Sequence::create(
        ember::BezierTo::create(timesSpeed(board, 0.15f), curve), particleFinish(board),
        ember::CallFunc::create([&board, struck = Retained<Unit>(target), thrower = Retained<Unit>(caster),
                                 code] { board.toAfterFrozenEff(struck.get(), thrower.get(), code); })));
}

void showBlizzard(BattleBoard& board, const Unit* caster, ParticleBudget budget)
{
    particleFor(board, "particle/blizard.plist", caster->getPosition() + ember::Vec2(0.0f, 24.0f),
                frontDepthOf(caster), budget, 0.25f);
}

} // namespace

void BattleBoard::drawSpark(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    // The list holds what the skill chose, of either side.
    for (const Retained<Unit>& held : holdSkillTargets(caster)) {
        if (isStandingFighter(held.get()) && caster->alive)
            strikeWithLightning(*this, caster, held.get(), code);
    }
    playSound("sound/se_spark.wav");
}

void BattleBoard::drawAllSpark(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    for (const Retained<Unit>& held : sweepEnemies(*this, caster)) {
        if (isLiveEnemy(caster, held.get())) strikeWithLightning(*this, caster, held.get(), code);
    }
    playSound("sound/se_spark.wav");
}

void BattleBoard::drawIceBreath(Unit* caster)
{
    if (!isEligibleCaster(caster) || !isFighter(caster->battle.target)) return;
    const ember::Vec2 from = muzzlePoint(caster);
    ember::Node* breath
        = particleFor(*this, "particle/iceBreath.plist", from, 10000, ParticleBudget::Capped, 0.25f);
    if (breath) breath->setRotation(getAngle(from, aimPoint(caster->battle.target)));
}

void BattleBoard::drawFrozen(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    for (const Retained<Unit>& held : holdSkillTargets(caster)) {
        // The living are told apart where the balls land.
        if (isFighter(held.get())) launchFrostBall(*this, caster, held.get(), code);
    }
    showBlizzard(*this, caster, ParticleBudget::Uncounted);
    playSound("sound/se_snow.wav");
}

void BattleBoard::drawAllFrozen(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    for (const Retained<Unit>& held : holdBoardUnits(*this)) {
        Unit* unit = held.get();
        if (isStandingFighter(unit) && unit->side != caster->side) launchFrostBall(*this, caster, unit, code);
    }
    showBlizzard(*this, caster, ParticleBudget::Capped);
    playSound("sound/se_snow.wav");
}

void BattleBoard::toAfterFrozenEff(Unit* target, Unit* caster, std::int32_t code)
{
    if (state != kBoardFighting || !isStandingFighter(target) || !isStandingFighter(caster)
        || target == caster)
        return;
    hitUnit(caster, target, random.amountRoll(caster->magic), code);
    // One in two, never through a magic block.
    if (random.uniformInt(0, 1) == 0 && target->specialSkill != kSpecialMagicBlock) {
        freezeUnit(target);
        ++caster->battle.contribution;
    }
}

void BattleBoard::freezeUnit(Unit* target)
{
    if (!isStandingFighter(target) || hasBuff(target, kBuffShield) || hasBuff(target, kBuffIcing)) return;
    attachBuff(target, kBuffIcing, 5);
}

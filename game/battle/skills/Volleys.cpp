// Volleys: one shot, particle or strike at every standing unit of the
// caster's skill target list, in list order, each landing on its own
// target; and the paralysis the shock wave brings.
#include <vector>

#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "game/battle/behaviour/ShotPoints.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

namespace {

// The list as it stands, held: the volley's own hits may take units off
// the board and out of the list.
std::vector<Retained<Unit>> volleyTargets(const Unit* caster)
{
    std::vector<Retained<Unit>> held;
    held.reserve(caster->skillTargets.size());
    for (ember::Node* entry : caster->skillTargets) held.emplace_back(asUnit(entry));
    return held;
}

} // namespace

void BattleBoard::drawFireMultiBall(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    for (const Retained<Unit>& target : volleyTargets(caster)) {
        if (isStandingFighter(target.get()))
            flyBall(caster, target.get(), code, "particle/fireBallEff.plist", false);
    }
    playSound(smallBombSound(random.uniformInt(0, 2)));
}

void BattleBoard::drawProminenceBurst(Unit* caster, std::int32_t code)
{
    if (state != kBoardFighting || !isFighter(caster)) return;
    for (const Retained<Unit>& held : volleyTargets(caster)) {
        Unit* target = held.get();
        if (!isStandingFighter(target)) continue;
        target->setLastAttacker(caster);
        const ember::Vec2 at = target->getPosition();
        if (liveParticleCount < kParticleBudget) {
            ember::Node* flame = startParticle("particle/prominences.plist", at + ember::Vec2(0.0f, 24.0f),
                                               frontDepth(at + ember::Vec2(0.0f, 24.0f)), true);
            flame->runAction(ember::Sequence::create(
                ember::DelayTime::create(1.2f),
                ember::CallFuncN::create([this](ember::Node* node) { removeParticle(node); })));
        }
        // A hit of its own: no class extras, no knock-back.
        const std::int32_t base = isMagicHit(caster, code) ? caster->magic : caster->attack;
        hitUnit(caster, target, random.amountRoll(base), code);
        addBurnPlace(at, random.uniformInt(2, 5), caster->side, 2, caster->getLevel());
    }
    playSound(smallBombSound(random.uniformInt(0, 2)));
}

void BattleBoard::drawShockWave(Unit* caster)
{
    if (!isFighter(caster)) return;
    for (const Retained<Unit>& held : volleyTargets(caster)) {
        Unit* target = held.get();
        if (!isStandingFighter(target)) continue;
        if (liveParticleCount < kParticleBudget) {
            ember::Node* wave = startParticle("particle/shock.plist", caster->getPosition(), 10000, true);
            wave->runAction(ember::Sequence::create(
                ember::EaseInOut::create(
                    ember::MoveTo::create(0.2f * gameData->battleSpeed, aimPoint(target)), 0.08f),
                ember::CallFuncN::create([this](ember::Node* node) { removeParticle(node); })));
        }
        // The paralysis does not wait for the wave.
        tryParalysis(target);
        ++caster->battle.contribution;
    }
}

void BattleBoard::drawDrainFlames(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    std::int32_t drained = 0;
    for (const Retained<Unit>& held : volleyTargets(caster)) {
        Unit* target = held.get();
        // The drain stops at the first unit it cannot reach, heal and all.
        if (!isStandingFighter(target)) return;
        showBoardEffect(20012, target->getPosition() + ember::Vec2(0.0f, 60.0f), caster->getLocalZOrder() + 1,
                        1.0f, 1.0f, 2.0f, 1);
        drained += random.amountRoll(caster->attack) / 3;
        attackHit(caster, target, code);
    }
    if (drained > 0) healUnit(caster, caster, drained, false);
    playSound("sound/se_flame.wav");
}

void BattleBoard::drawCarpetBombing(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    const ember::Vec2 at = caster->getPosition();
    showBoardEffect(20002, at, caster->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
    static constexpr ember::Vec2 kOffsets[4]
        = {{-35.0f, -30.0f}, {-35.0f, 30.0f}, {35.0f, 30.0f}, {35.0f, -30.0f}};
    const int facing = caster->facing;
    const ember::Vec2 from = at + (facing >= 0 && facing < 4 ? kOffsets[facing] : ember::Vec2::ZERO);
    for (const Retained<Unit>& target : volleyTargets(caster)) {
        // Nobody aims at what nobody sees.
        if (isStandingFighter(target.get()) && !target->battle.hidden)
            lobSlug(caster, from, target.get(), code);
    }
    playSound("sound/se_meteorBomb.wav");
}

void BattleBoard::drawKnifeAround(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    const ember::Vec2 from = muzzlePoint(caster);
    for (const Retained<Unit>& target : volleyTargets(caster)) {
        if (isStandingFighter(target.get())) throwKnife(caster, from, target.get(), code);
    }
}

void BattleBoard::tryParalysis(Unit* unit)
{
    if (!isFighter(unit) || hasBuff(unit, kBuffShield) || hasBuff(unit, kBuffParalysis)) return;
    if (unit->battle.paralysisTimer > 0.0f) return;
    attachBuff(unit, kBuffParalysis, 2);
}

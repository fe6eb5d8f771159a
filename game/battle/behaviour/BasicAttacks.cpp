// A unit's basic attack: its attack animation and, side by side, a short
// delay after which the hit lands (melee) or the class's projectile leaves.
// The turret's eight-direction shot, and the warp strike that puts a caster
// next to its target.
#include <algorithm>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Retained.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"
#include "game/model/SkillTable.h"

namespace {

// The warp strike lands this far short of its target.
constexpr float kWarpShortfall = 45.0f;
// A turret's attack shows three frames.
constexpr int kTurretAttackFrames = 3;

} // namespace

// Maps a class to the kind of its basic shot and the seconds from the start of the swing until it
// leaves. Classes not listed strike in melee after 0.2 seconds. The caller scales the delay by the
// battle divisor, so 0.15 becomes 0.075 at a divisor of 0.5.
BasicShot basicShotOf(std::int32_t classId)
{
    switch (classId) {
    case 2: case 55:
        return {BasicShot::Arrow, 0.15f};
    case 3:
        return {BasicShot::Bolt, 0.15f};
    case 7:
        return {BasicShot::Bullet, 0.15f};
    case 8: case 63: case 81: case 85: case 92:
        return {BasicShot::FireBall, 0.2f};
    case 11:
        return {BasicShot::Bottle, 0.15f};
    case 13: case 69:
        return {BasicShot::CannonSlug, 0.15f};
    case 15: case 95:
        return {BasicShot::SunkenFlame, 0.2f};
    case 25: case 61: case 64: case 72: case 74: case 82: case 86: case 93:
        return {BasicShot::EnergyBall, 0.15f};
    case 84: case 96:
        return {BasicShot::EnergyThreeBall, 0.15f};
    default:
        return {BasicShot::Melee, 0.2f};
    }
}

// Gives the callers an action that takes time whether or not the pictures exist. They chain their
// closing callback behind it, and that callback is what ends the unit's action.
ember::FiniteTimeAction* BattleBoard::animateOrWait(Unit* unit, ember::Animation* animation, int frames,
                                                    const char* what)
{
    if (animation) return ember::Animate::create(animation);
    // Without its pictures the action takes as long as they would have, so
    // the fight keeps its pace and the unit comes back to decide.
    reportMissingAnimation(unit, what);
    // Three frames at a divisor of 0.5 wait for one and a half frame delays.
    return ember::DelayTime::create(static_cast<float>(frames) * kUnitFrameDelay * gameData->battleSpeed);
}

void BattleBoard::reportMissingAnimation(Unit* unit, const char* what)
{
    // Only the report depends on the mode; the wait in animateOrWait happens in every mode.
    if (art.mode() != BoardArt::Mode::Full) return;
    art.reportMissing("animation", unit->classKey + " " + what);
}

// Starts two independent sequences: the swing, which ends the unit's action, and a delay, after
// which the shot leaves. Neither waits for the other.
void BattleBoard::toAttackAction(Unit* unit, std::int32_t code)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    // Both the sprite and the unit run actions, so both are stopped. This also cancels a shot
    // still waiting in the unit's delay.
    if (unit->sprite) unit->sprite->stopAllActions();
    unit->stopAllActions();
    UnitBattleState& battle = unit->battle;
    battle.motionState = code >= kFirstSkillId ? kMotionCast : kMotionAttack;
    Unit* target = battle.target;
    if (!target || !target->isValid()) {
        // Nothing to strike: the unit stands and decides again rather than
        // staying in its attack.
        toIdleAction(unit);
        // runAttackStep has already set the phase to busy, so leaving without this reset would
        // keep the unit from deciding again.
        battle.actionPhase = kPhaseDecide;
        return;
    }
    unit->setDirectionToward(target->getPosition());
    ember::FiniteTimeAction* swing =
        animateOrWait(unit, facingAnimation(unit, kActionAttack), Unit::actionFrameCount(kActionAttack), "attack");
    // Without a sprite the unit runs the swing itself, next to its shot delay. That works because
    // nothing stops the unit's actions between the two runAction calls.
    ember::Node* body = unit->sprite ? static_cast<ember::Node*>(unit->sprite) : unit;
    body->runAction(ember::Sequence::create(swing, ember::CallFunc::create([this, unit] {
        toIdleAction(unit);
        endUnitAction(unit);
    })));

    const BasicShot shot = basicShotOf(unit->classId);
    // The target is captured now, so a melee hit goes to the unit chosen when the swing began even
    // if battle.target changes during the delay.
    unit->runAction(ember::Sequence::create(
        ember::DelayTime::create(shot.delay * gameData->battleSpeed),
        ember::CallFunc::create([this, unit, code, kind = shot.kind, held = Retained<Unit>(target)] {
            launchBasicShot(unit, kind, held.get(), code);
        })));
    // Cleared when the swing starts, not when the hit lands. runAttackStep then asks for 15 minus
    // the speed, with speed capped at 12: speed 5 needs 10 and speed 12 or more needs 3.
    battle.charge = 0.0f;
}

// Only the melee hit receives the held target. The projectile calls get just the shooter and the
// code.
void BattleBoard::launchBasicShot(Unit* unit, BasicShot::Kind kind, Unit* heldTarget, std::int32_t code)
{
    switch (kind) {
    case BasicShot::Melee:
        attackHit(unit, heldTarget, code);
        break;
    case BasicShot::Arrow:
        drawArrow(unit, code);
        break;
    case BasicShot::Bolt:
        drawBolt(unit, code);
        break;
    case BasicShot::Bullet:
        drawBullet(unit, code);
        break;
    case BasicShot::FireBall:
        drawFireBall(unit, code);
        break;
    case BasicShot::Bottle:
        drawBottle(unit, code);
        break;
    case BasicShot::CannonSlug:
        drawCannonSlug(unit, code);
        break;
    case BasicShot::SunkenFlame:
        drawSunkenFlame(unit, code);
        break;
    case BasicShot::EnergyBall:
        drawEnergyBall(unit, code);
        break;
    case BasicShot::EnergyThreeBall:
        drawEnergyThreeBall(unit, code);
        break;
    }
}

// Unlike toAttackAction, this runs a single sequence: the bolt leaves after the whole animation,
// and the turret's action ends in the same callback.
void BattleBoard::toAttackTurretAction(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    if (unit->sprite) unit->sprite->stopAllActions();
    unit->stopAllActions();
    UnitBattleState& battle = unit->battle;
    battle.motionState = kMotionAttack;
    Unit* target = battle.target;
    if (!target || !target->isValid()) {
        playTurretIdle(unit);
        endUnitAction(unit);
        return;
    }
    // The turret's eight directions come from the same rule as its turning.
    unit->setDirectionToward(target->getPosition());
    // Read after setDirectionToward, because the sheet is chosen from the new facing. A negative
    // direction selects no sheet and leads to the timed wait.
    const int direction = turretSheetDirection(unit->facing);
    ember::Animation* animation = nullptr;
    if (direction >= 0) {
        ember::Animation* candidate = unit->turretAttackAnimations[direction];
        // An animation without frames counts as missing, so the turret waits the usual time
        // instead of firing at once.
        if (candidate && !candidate->getFrames().empty()) {
            animation = candidate;
            // Set anew for each shot, so a change of battle speed applies from the next attack.
            animation->setDelayPerUnit(gameData->battleSpeed * kUnitFrameDelay);
        }
    }
    // Set in both cases, so a flip left from an earlier facing is undone.
    if (unit->sprite) unit->sprite->setFlippedX(isTurretFacingMirrored(unit->facing));
    ember::Node* body = unit->sprite ? static_cast<ember::Node*>(unit->sprite) : unit;
    body->runAction(ember::Sequence::create(animateOrWait(unit, animation, kTurretAttackFrames, "turret attack"),
                                            ember::CallFunc::create([this, unit] {
                                                playTurretIdle(unit);
                                                drawBolt(unit, 0);
                                                endUnitAction(unit);
                                            })));
    battle.charge = 0.0f;
}

// Leaves smoke and a log at the old place, moves the caster next to its target and then hands over
// to toSkillAction. runSkillStep has already paid the ether and set the phase to busy.
void BattleBoard::toWarpAttack(Unit* unit, std::int32_t code)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    Unit* target = unit->battle.target;
    if (!target || !target->isValid() || target->classId > kLastFighterClass || !target->alive) {
        // Nobody to strike: the caster decides again rather than staying
        // busy.
        toIdleAction(unit);
        endUnitAction(unit);
        return;
    }
    const ember::Vec2 from = unit->getPosition();
    const float divisor = gameData->battleSpeed;
    showBoardEffect(20002, from, unit->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
    playSound("sound/se_smoke.wav");

    // A log left behind where the caster stood.
    ember::Sprite* decoy = art.sprite("ui/woodSpr.png");
    decoy->setPosition(from);
    decoy->setScale(0.6f);
    // Units lower on the board are drawn in front: y = 200 gives depth 2800 and y = 500 gives
    // 2500.
    addChild(decoy, static_cast<int>(3000.0f - from.y));
    // The hop and the fade run one after the other, 0.95 seconds in all at a divisor of 1, before
    // the log is removed.
    decoy->runAction(ember::Sequence::create(
        ember::JumpBy::create(0.2f * divisor, ember::Vec2::ZERO, 10.0f, 1), ember::FadeOut::create(0.75f * divisor),
        ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));
    effectSprites.pushBack(decoy);

    unit->stopAllActions();
    unit->battle.motionState = kMotionCast;
    const ember::Vec2 landing = warpLandingPoint(from, target->getPosition());
    // The caster shrinks to no width, moves and regains its size in about 0.003 seconds, whatever
    // the battle speed. The skill starts last, so it begins from the landing point at normal
    // scale.
    unit->runAction(ember::Sequence::create(
        ember::ScaleTo::create(0.001f, 0.0f, 1.5f), ember::MoveTo::create(0.001f, landing),
        ember::ScaleTo::create(0.001f, 1.0f, 1.0f),
        ember::CallFunc::create([this, unit, code] { toSkillAction(unit, code); })));
    // Placed at once as well, so code that reads the position before the actions run already sees
    // the landing point.
    unit->setPosition(landing);
    showBoardEffect(20002, landing, unit->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
}

ember::Vec2 BattleBoard::warpLandingPoint(const ember::Vec2& from, const ember::Vec2& to) const
{
    // 45 short of the target along the line; from nearer than that the
    // fraction turns negative and the caster lands behind itself.
    const float distance = boardDistance(from, to);
    // From a distance of 90 the fraction is 0.5, halfway to the target. From 30 it is -0.5, which
    // puts the caster half that distance behind its start. keepOnBoard is applied last, to either
    // result.
    const float fraction = std::min((distance - kWarpShortfall) / distance, 1.0f);
    return keepOnBoard(from + (to - from) * fraction);
}

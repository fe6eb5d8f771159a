// Where a paid skill turns into its cast: the caster aims (at a target of
// its skill list, its current target, or a point beside it), turns, plays
// the skill's animation and, by the skill's plan, shoots, strikes, moves or
// calls the skill's effect after a delay; then it holds a moment, stands
// and decides again. Repeating skills cast again when the animation ends.
//
// Every step laid out for later runs as it was laid out: what it calls tests
// its unit (a unit taken off the board does nothing). A new cast, the
// unit's death and the end of the fight cut whatever the unit still had
// running.
#include <string>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/battle/skills/SkillPlan.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"

namespace {

// Skills aimed at a point beside the caster: where their creature, mine or
// machine will stand.
bool isForwardCast(std::int32_t skill)
{
    return skill == 2137 || skill == 2138 || (skill >= 2151 && skill <= 2153)
        || (skill >= 2181 && skill <= 2185);
}

// The animation of an index for the unit's facing and the frames it is cut
// from; null where the unit has no such animation.
ember::Animation* castAnimation(const Unit* unit, int index, int& frames)
{
    const int group = unitSheetRow(unit->facing);
    const auto action = [&](const Unit* owner, UnitAction kind) -> ember::Animation* {
        frames = Unit::actionFrameCount(kind);
        return owner ? owner->actionAnimations[kind][group] : nullptr;
    };
    switch (index) {
    case kCastAttack:
        return action(unit, kActionAttack);
    case kCastCharge:
        return action(unit, kActionCharge);
    case kCastThrow:
        return action(unit, kActionThrow);
    case kCastMountAttack:
        return action(unit->battle.mount, kActionAttack);
    default:
        if (index < 1 || index > 4) return nullptr;
        frames = unit->skillFrameCounts[index - 1];
        return unit->skillAnimations[index - 1][group];
    }
}

} // namespace

ember::Vec2 BattleBoard::aimCast(Unit* unit, std::int32_t skill)
{
    UnitBattleState& battle = unit->battle;
    const Unit* current = battle.target;
    const ember::Vec2 fallback = current && current->isValid() ? current->getPosition() : unit->getPosition();
    if (isForwardCast(skill)) {
        setApproachBeside(unit);
        return battle.approachPoint;
    }
    if (unit->skillTargets.empty()) return fallback;
    Unit* pick = battle.repeatMode == 1 ? pickSkillTarget(unit) : asUnit(unit->skillTargets.at(0));
    if (!pick || !pick->isValid()) return fallback;
    battle.target = pick;
    return pick->getPosition();
}

void BattleBoard::setApproachBeside(Unit* unit)
{
    // Any other facing keeps the point it had.
    if (isUnitFacing(unit->facing))
        unit->battle.approachPoint = unit->getPosition() + facingOffset(unit->facing, 60.0f, 6.0f);
}

void BattleBoard::noteSkillStep(const std::string& step)
{
    if (skillJournal) skillJournal->push_back(step);
}

void BattleBoard::noteLaterStep(const Unit* unit, const std::string& step)
{
    if (isFighter(unit)) noteSkillStep(step);
}

void BattleBoard::endCast(Unit* unit)
{
    toIdleAction(unit);
    endUnitAction(unit);
}

void BattleBoard::toSkillAction(Unit* unit, std::int32_t skill)
{
    if (!isFighter(unit)) return;
    UnitBattleState& battle = unit->battle;
    // A new cast cuts whatever the unit still had running.
    if (unit->sprite) unit->sprite->stopAllActions();
    unit->stopAllActions();
    const SkillPlan plan = planSkill(skill, unit->classId, battle.mounted && battle.mount);
    battle.motionState = kMotionCast;
    unit->setDirectionToward(aimCast(unit, skill));

    int frames = 0;
    ember::Animation* animation = castAnimation(unit, plan.animation, frames);
    if (!animation) {
        // Nothing to cast with: rather than stay in the cast for good, the
        // unit stands and decides again.
        noteSkillStep("no animation " + std::to_string(plan.animation));
        endCast(unit);
        return;
    }
    const bool pictured = !animation->getFrames().empty();
    const float divisor = gameData->battleSpeed;
    if (pictured) animation->setDelayPerUnit(kUnitFrameDelay * divisor);
    if (unit->sprite) unit->sprite->setFlippedX(isUnitFacingMirrored(unit->facing));
    ember::FiniteTimeAction* play = animateOrWait(unit, pictured ? animation : nullptr, frames, "skill");
    noteSkillStep("cast " + std::to_string(skill) + " animation " + std::to_string(plan.animation));

    const auto repeats
        = [&] { return battle.repeatMode == 1 && battle.repeatCount > 1 && !unit->skillTargets.empty(); };
    bool repeating = false;
    switch (plan.path) {
    case SkillPath::Arrow:
        scheduleSkillEffect(unit, plan.delay, castWithSkill<&BattleBoard::drawArrow>, plan.routine, skill);
        break;
    case SkillPath::Bolt:
    case SkillPath::CarpetBombing: {
        repeating = repeats();
        if (repeating) repeatCast(unit, play, skill);
        // A repeating shot leaves twice as early.
        const float delay = repeating ? plan.delay / 2.0f : plan.delay;
        scheduleSkillEffect(unit, delay,
                            plan.path == SkillPath::Bolt ? castWithSkill<&BattleBoard::drawBolt>
                                                         : castWithSkill<&BattleBoard::drawCarpetBombing>,
                            plan.routine, skill);
        break;
    }
    case SkillPath::Charge:
        // A charge without a target ends without a closing or its mark.
        if (!chargeAtTarget(unit, skill)) return;
        break;
    case SkillPath::Leap:
        if (!leapAtTarget(unit, skill)) {
            endCast(unit);
            return;
        }
        break;
    case SkillPath::Spin:
        repeating = spinToNearest(unit, skill);
        if (repeating) repeatCast(unit, play, skill);
        scheduleSkillEffect(unit, plan.delay, castWithSkill<&BattleBoard::spinStrike>, plan.routine, skill);
        break;
    case SkillPath::Row: {
        const SkillRow& row = *plan.row;
        if (row.castEffect) showCastEffect(unit);
        if (row.risingEffect) showRisingEffect(unit->getPosition());
        if (row.atOnce) {
            // Journalled here only when it is the cast's whole effect.
            if (!row.effect) noteSkillStep(row.routine);
            row.atOnce(*this, unit, battle.target, skill);
        }
        repeating = repeats();
        if (repeating) repeatCast(unit, play, skill);
        if (row.effect) scheduleSkillEffect(unit, row.delay, row.effect, row.routine, skill);
        break;
    }
    case SkillPath::BasicAttack:
        showChargeEffect(unit->getPosition());
        noteSkillStep(plan.routine);
        toAttackAction(unit, skill);
        return;
    }
    if (!repeating) closeCast(unit, play, plan.fixedClosing ? plan.closing : plan.closing * divisor);

    // The charge mark, but for the later shots of a repeating volley.
    if (!(battle.repeatMode == 1 && battle.repeatCount < 3)) showChargeEffect(unit->getPosition());
    if (unit->sprite && unit->sprite->getScaleX() < 1.0f) unit->sprite->setScale(1.0f);
    battle.charge = 0.0f;
}

void BattleBoard::scheduleSkillEffect(Unit* unit, float delay, SkillEffect effect, const char* routine,
                                      std::int32_t skill)
{
    unit->runAction(ember::Sequence::create(
        ember::DelayTime::create(delay * gameData->battleSpeed),
        ember::CallFunc::create([this, caster = Retained<Unit>(unit),
                                 aimed = Retained<Unit>(unit->battle.target), effect, routine, skill] {
            noteLaterStep(caster.get(), routine);
            effect(*this, caster.get(), aimed.get(), skill);
        })));
}

void BattleBoard::repeatCast(Unit* unit, ember::FiniteTimeAction* animation, std::int32_t skill)
{
    ember::Node* body = unit->sprite ? static_cast<ember::Node*>(unit->sprite) : unit;
    body->runAction(ember::Sequence::create(
        animation, ember::CallFunc::create([this, caster = Retained<Unit>(unit), skill] {
            noteLaterStep(caster.get(), "repeat");
            toSkillAction(caster.get(), skill);
        })));
    --unit->battle.repeatCount;
}

void BattleBoard::closeCast(Unit* unit, ember::FiniteTimeAction* animation, float hold)
{
    ember::Node* body = unit->sprite ? static_cast<ember::Node*>(unit->sprite) : unit;
    body->runAction(ember::Sequence::create(animation, ember::DelayTime::create(hold),
                                            ember::CallFunc::create([this, caster = Retained<Unit>(unit)] {
                                                noteLaterStep(caster.get(), "closed");
                                                endCast(caster.get());
                                            })));
}

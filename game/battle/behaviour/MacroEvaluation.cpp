// How a unit chooses its next action from its macro slots: the first slot
// whose condition finds a unit and whose action may be carried out against
// it wins; a link slot makes the slot after it depend on its condition.
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "game/battle/behaviour/MacroConditions.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"
#include "game/model/MacroCodes.h"
#include "game/save/UserData.h"

namespace {

// From this many living units on a side, the summons of a crowd stop.
constexpr std::int32_t kCrowdSize = 16;
// Index into effectSheets, the sheet that holds the pictures of the target line.
constexpr int kTargetLineSheet = 0;
// Side of one square picture cell in pixels. showTargetLine also divides by it to stretch the
// line, so it must stay equal to the real cell width.
constexpr float kTargetLineCell = 128.0f;
constexpr float kTargetLineFrameDelay = 0.04f;

// Class ids above kLastFighterClass belong to board objects. Such a unit gets no macro target of
// its own, and finding one does not satisfy a link.
bool isBoardObject(const Unit* unit)
{
    return unit->classId > kLastFighterClass;
}

} // namespace

// There are two ether pools, and a side other than kSidePlayer reads the enemy's.
std::int32_t BattleBoard::etherOf(std::int32_t side) const
{
    return side == kSidePlayer ? playerEther : enemyEther;
}

// A side that is neither player nor enemy counts 0 living units, so the crowd limits do not hold
// for it.
std::int32_t BattleBoard::livingOnSide(std::int32_t side) const
{
    if (side == kSidePlayer) return playerAliveCount;
    if (side == kSideEnemy) return enemyAliveCount;
    return 0;
}

// Turns a condition code into a unit, or null when the condition fails. The Self selectors hand
// back the deciding unit itself, so callers test one thing for all conditions: whether a unit came
// back. The slot matters to SelfWhileSlotUnused alone.
Unit* BattleBoard::findMacroTarget(Unit* unit, std::int32_t condition, int slot)
{
    if (!unit || !unit->isValid() || isBoardObject(unit)) return nullptr;
    const ConditionRule rule = conditionRule(condition);
    const UnitBattleState& battle = unit->battle;
    switch (rule.selector) {
    case Selector::None:
        return nullptr;
    case Selector::Random:
        return findRandomUnit(unit, rule.ownSide);
    case Selector::Nearest:
        return findNearestUnit(unit, rule.ownSide);
    case Selector::Farthest:
        return findFarthestUnit(unit, rule.ownSide);
    case Selector::LowestStat:
        // The last argument picks the end of the scale: false asks for the lowest value, true for
        // the highest.
        return findByStat(unit, rule.ownSide, rule.stat, false);
    case Selector::HighestStat:
        return findByStat(unit, rule.ownSide, rule.stat, true);
    case Selector::LongestRange:
        return findByStat(unit, rule.ownSide, UnitStat::Range, true);
    case Selector::SkillType:
        return findUnitWithSkillType(unit, rule.ownSide, rule.value);
    case Selector::Boss:
        return findBoss(unit);
    case Selector::WoundedEnemy:
        return findWoundedEnemy(unit, rule.value);
    case Selector::WoundedAlly:
        return findWoundedAlly(unit, rule.value);
    case Selector::FallenAlly:
        return findNearestRevivableAlly(unit);
    case Selector::FallenEnemy:
        return findFallenEnemy(unit);
    case Selector::FallenByShare:
        return findFallenByShare(unit, rule.ownSide, rule.value);
    case Selector::LivingByShare:
        return findLivingByShare(unit, rule.ownSide, rule.value);
    case Selector::DebuffedAlly:
        return findDebuffedAlly(unit, rule.flag);
    case Selector::DebuffedEnemy:
        return findDebuffedEnemy(unit, rule.flag);
    case Selector::Unbuffed:
        return findUnbuffedUnit(unit, rule.ownSide);
    case Selector::SummonedAlly:
        return findSummonedAlly(unit);
    case Selector::HiddenEnemy:
        return findHiddenEnemy(unit);
    case Selector::LastAttacker:
        // The remembered attacker may have fallen since its blow, and then the condition fails
        // rather than yielding a fallen unit.
        return unit->lastAttacker && unit->lastAttacker->alive ? unit->lastAttacker : nullptr;
    case Selector::UndeadEnemy:
        return findUndeadEnemy(unit);
    case Selector::CastingEnemy:
        return findCastingEnemy(unit);
    case Selector::Self:
        return unit;
    case Selector::SelfWhileSlotUnused:
        // The range test must come before the lookup, because slot indexes the slotUsed array
        // directly.
        return slot >= 0 && slot < kBattleSlotCount && !battle.slotUsed[slot] ? unit : nullptr;
    case Selector::SelfEveryNthAction:
        // Zero divides evenly by any number, so without the first test the condition would already
        // hold before the first action. With a value of 3 it holds while the count is 3, 6, 9 and
        // so on.
        return battle.actionCount > 0 && battle.actionCount % rule.value == 0 ? unit : nullptr;
    case Selector::SelfWounded:
        // The share is worked out in doubles, so nothing is rounded away: 1 of 3 hp is 33.3
        // percent and fails a threshold of 33. The maxHp test keeps the division from meeting
        // zero.
        return unit->maxHp > 0 && static_cast<double>(unit->hp) * 100.0 / unit->maxHp <= rule.value ? unit
                                                                                                     : nullptr;
    case Selector::SelfEtherAtLeast:
        // Both ether tests include the threshold itself: with exactly 300 ether, "at least 300"
        // and "at most 300" both hold.
        return etherOf(unit->side) >= rule.value ? unit : nullptr;
    case Selector::SelfEtherAtMost:
        return etherOf(unit->side) <= rule.value ? unit : nullptr;
    case Selector::SelfWithoutSummon:
        // The search result is turned round here: a summon that is found makes the condition fail.
        return findSummonedAlly(unit) ? nullptr : unit;
    }
    return nullptr;
}

// Tells whether something already occupies the surroundings of a point. The skills that ask this
// pass the caster's own position, not the target's.
bool BattleBoard::isPlacementBlocked(const ember::Vec2& point) const
{
    // The area is centred on the point: for (500, 300) it spans x from 260 to 740 and y from 180
    // to 420.
    const ember::Rect area(point.x - 240.0f, point.y - 120.0f, 480.0f, 240.0f);
    for (const DamageObject* object : groundObjects) {
        const bool field = object->kind == kGroundBurning || object->kind == kGroundMine;
        // A burning place or mine whose delay is not 0 does not block.
        if (field && object->delay == 0 && area.containsPoint(object->position)) return true;
    }
    for (const Unit* unit : units) {
        // A living turret of either side blocks, as no side is compared here.
        if (unit->classId == kTurretClassId && unit->alive && area.containsPoint(unit->getPosition())) return true;
    }
    return false;
}

// Holds the extra conditions that single skills place on their target, on the caster or on the
// board; a code not listed passes. The target is read without a null test, so callers must pass a
// real unit, as decideUnitAction does.
bool BattleBoard::passesTargetGate(Unit* unit, std::int32_t skill, Unit* target)
{
    // The same limit as the crowd test in passesSkillGates: more than 15 means 16 or more.
    const bool crowded = livingOnSide(unit->side) > kCrowdSize - 1;
    switch (skill) {
    case 2117: case 2129: case 2174:
        return !hasBuff(target, kBuffDefenceUp);
    case 2128: case 2173:
        return !hasBuff(target, kBuffAttackUp);
    case 2149:
        // Either buff alone is enough to refuse this skill, unlike the single-buff cases above.
        return !hasBuff(target, kBuffAttackUp) && !hasBuff(target, kBuffDefenceUp);
    case 2146: case 2150: case 2167:
        // The buff refuses the skill only once shieldTimer has reached zero. With the buff on and
        // 2.0 left on the timer the skill passes; at 0.0 it does not.
        return !(hasBuff(target, kBuffShield) && target->battle.shieldTimer <= 0.0f);
    case 2108: case 2161:
        return !hasBuff(target, kBuffStun);
    case 2109:
        return !hasBuff(target, kBuffCannotAct);
    case 2111: case 2180:
        return !hasBuff(target, kBuffConfusion);
    case 2124:
        return !hasBuff(target, kBuffCounter);
    case 2127:
        // Needs both halves to refuse: a caster that is not hidden may still act on a target that
        // has the buff.
        return !(unit->battle.hidden && hasBuff(target, kBuffInvisible));
    case 2130:
        return !hasBuff(target, kBuffSpeedUp);
    case 2131:
        return !hasBuff(target, kBuffTaunt);
    case 2145:
        return hasCleansableDebuff(target);
    case 2147: case 2139:
        // Wants a fallen target, so it pairs with conditions that can return one, such as
        // FallenAlly.
        return !target->alive;
    case 2136: case 2137:
        return !target->alive && !crowded;
    case 2148:
        return target->alive && (target->classId == 54 || target->classId == 55 || target->classId == 56 ||
                                 target->classId == 59);
    case 2151:
        return !isPlacementBlocked(unit->getPosition());
    case 2152:
        // The fifth turret may still be placed, as a count of 4 passes; turretCount is one number
        // with no side attached.
        return turretCount <= 4 && !isPlacementBlocked(unit->getPosition());
    case 2153:
        return !crowded;
    case 2154:
        return !unit->battle.mounted;
    case 2113: case 2164:
        return target->side != unit->side;
    case 2172:
        return !(hasBuff(target, kBuffParalysis) && target->battle.paralysisTimer <= 0.0f);
    case 2187:
        return !(unit->battle.hidden && hasBuff(target, kBuffInvisibleLong));
    default:
        return true;
    }
}

// Tests in turn the skill itself, the slot, the caster, the shared cooldown and last the skill's
// own conditions. One failure refuses the slot, and decideUnitAction then goes on to the next. The
// slot must be a valid index, since slotCooldown is read with it.
bool BattleBoard::passesSkillGates(Unit* unit, int slot, std::int32_t skill, Unit* target)
{
    const SkillInfo& info = skillRule(skill);
    if (info.invalid) return false;
    if (unit->battle.slotCooldown[slot] > 0.0f) return false;
    if (!unit->skillsEnabled) return false;
    if (etherOf(unit->side) < info.etherCost) return false;
    if (unit->getLevel() < info.requiredLevel) return false;
    if (info.classBound && unit->classId != info.classId) return false;
    // The index is checked against both ends before sharedCooldowns is read, so a skill with an
    // index outside the array counts as having no shared cooldown.
    if (info.cooldownSlot != kNoCooldownSlot && info.cooldownSlot >= 0 && info.cooldownSlot < kSharedCooldownCount &&
        sharedCooldowns[info.cooldownSlot] > 0.0f) {
        return false;
    }
    if (!passesTargetGate(unit, skill, target)) return false;
    // A crowded side summons no more of the crowd's creatures.
    const bool crowdSummon = skill == 2137 || skill == 2138 || (skill >= 2181 && skill <= 2185);
    if (crowdSummon && livingOnSide(unit->side) >= kCrowdSize) return false;
    if (skill == 2118 && hasBuff(unit, kBuffBullet5)) return false;
    // Refused once the pool is within 100 of the maximum: with a maximum of 1000, 899 ether passes
    // and 900 does not.
    if (skill == 2115 && etherOf(unit->side) >= userData->getMaxEther() - 100) return false;
    return true;
}

// Walks the macro slots in order and stops at the first that yields both a target and a permitted
// action. The result is left in the unit's battle state: macroSlot, target, approachPoint and
// actionPhase, with the code in currentAction. getNextMovePoint later reads macroSlot to learn
// which action it walks for.
void BattleBoard::decideUnitAction(Unit* unit)
{
    if (state != kBoardFighting || !unit || !unit->isValid() || !unit->alive) return;
    UnitBattleState& battle = unit->battle;
    battle.macroSlot = 0;
    bool skip = false;
    Unit* chosen = nullptr;
    std::int32_t action = 0;
    for (int slot = 0; slot < kMacroSlotCount && !chosen; ++slot) {
        const std::int32_t condition = unit->macroConditions[slot];
        const std::int32_t code = unit->macroActions[slot];
        // An empty slot is passed over before skip is looked at, so a failed link reaches past it
        // to the next filled slot.
        if (condition == 0 || code == 0) continue;
        Unit* target = findMacroTarget(unit, condition, slot);
        if (code == kLink) {
            // A link never acts itself: it lets the next slot run only when
            // its own condition found a fighter. A link in the last slot
            // has no next slot and so does nothing.
            if (!target || !target->isValid() || isBoardObject(target)) skip = true;
            continue;
        }
        // Uses up the failed link. If slot 0 is a link that fails, slot 1 is passed over and slot
        // 2 is judged normally. With several links in a row one failure is enough, because a link
        // that succeeds does not clear skip.
        if (skip) {
            skip = false;
            continue;
        }
        if (!target) continue;
        if (code < kFirstSkillAction) {
            // A unit that already stands at its approach point for this same target gives the
            // later slots their turn; otherwise this slot would win again at each decision and
            // block them.
            if (code == kGoHome && target == battle.target &&
                boardDistance(unit->getPosition(), battle.approachPoint) < kArrivedDistance) {
                continue;
            }
            if (code == kApproach && target == battle.target &&
                boardDistance(unit->getPosition(), target->getPosition()) < kArrivedDistance) {
                continue;
            }
        } else {
            // A unit whose current target is itself, as a Self condition leaves it, cannot aim
            // such a skill at itself, so the nearest enemy takes its place. With no enemy found
            // the slot is given up.
            if (battle.target == unit && skillRule(code).needsTarget) {
                target = findNearestUnit(unit, false);
                battle.target = target;
                if (!target) continue;
            }
            if (!passesSkillGates(unit, slot, code, target)) continue;
        }
        chosen = target;
        action = code;
        battle.macroSlot = slot;
    }

    if (chosen && chosen->isValid()) {
        unit->currentAction = action;
        if (action == kGoHome) {
            // The tile centre is relative to the board, so boardOrigin is added to get a position
            // comparable with getPosition.
            const MapTile* home = static_cast<const MapTile*>(battle.homeTile);
            // A unit without a home tile is home where it stands.
            battle.approachPoint = home ? home->centre + boardOrigin : unit->getPosition();
            battle.target = chosen;
        } else if (battle.target != chosen) {
            // Target, approach point and line are renewed together only when the target changes,
            // so a repeated choice does not draw the line again.
            battle.target = chosen;
            battle.approachPoint = chosen->getPosition();
            showTargetLine(unit);
        }
        battle.actionPhase = kPhaseAct;
        return;
    }
    // No slot won: a unit still in motion is brought to rest, while one already idle is left as it
    // is.
    if (battle.motionState != kMotionIdle) toIdleAction(unit);
}

void BattleBoard::showTargetLine(Unit* unit)
{
    if (!unit || !unit->isValid() || !unit->battle.target || !unit->battle.target->isValid()) return;
    const ember::Vec2 from = unit->getPosition();
    const ember::Vec2 to = unit->battle.target->getPosition();
    ember::SpriteBatchNode* sheet = effectSheets[kTargetLineSheet];
    ember::Texture2D* texture = sheet ? sheet->getTexture() : nullptr;
    ember::Sprite* line = art.cellSprite(texture, kTargetLineCell);
    line->setBlendFunc(ember::BlendFunc::ADDITIVE);
    if (unit->side == kSidePlayer) line->setColor(ember::Color3B(0, 0, 255));
    line->setPosition(from + ember::Vec2(0.0f, 24.0f));
    // Stretches one cell over the whole distance: 320 px gives a scale of 2.5.
    line->setScaleX(plainDistance(from, to) / kTargetLineCell);
    const float angle = getAngle(from, to);
    // Toward the left the picture is mirrored, turned half round and anchored at its right edge.
    // It then still starts at the unit and reaches toward the target, without standing on its
    // head.
    if (to.x < from.x) {
        line->setFlippedX(true);
        line->setRotation(angle - 180.0f);
        line->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    } else {
        line->setRotation(angle);
        line->setAnchorPoint(ember::Vec2(0.0f, 0.0f));
    }
    // Plays 16 frames once and then removes the line. The frame delay is multiplied by
    // battleSpeed, so a larger battleSpeed means a slower line.
    line->runAction(ember::Sequence::create(
        art.cellAnimation(texture, kTargetLineCell, 4, 0, 16, kTargetLineFrameDelay * gameData->battleSpeed),
        ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));
    // Units lower on the screen get a higher depth: a y of 400 gives 630, a y of 200 gives 830.
    addChild(line, static_cast<int>(1030.0f - from.y));
    effectSprites.pushBack(line);
}

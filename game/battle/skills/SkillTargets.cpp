// The targets of a skill and the skill-name bubble; and the skill records
// the rules read every frame, looked up once per battle.
#include <algorithm>
#include <vector>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/GameData.h"
#include "game/ui/BattleText.h"

namespace {


// How a skill gathers its targets.
enum class Gather
{
    // Leaves the target list empty, which selectSkillTargets still reports as a success.
    Nothing,
    // Makes the caster its own battle target and leaves the list empty.
    CasterItself,
    EnemiesAround,
    Target,
    AlliesAroundThenCaster,
    EnemiesAroundTarget,
    AlliesAroundTarget,
    // Has no reach: how many are taken is drawn at random for each selection, and the rule's tiles
    // are not read.
    NearestEnemies,
};

// How one skill gathers and repeats. The tiles are a radius in units of kTileReach, and
// repeatCount is passed on only when repeatMode is not 0.
struct TargetRule
{
    Gather gather = Gather::Nothing;
    int tiles = 0;
    std::int32_t repeatMode = 0;
    std::int32_t repeatCount = 0;
};

TargetRule targetRule(std::int32_t skill)
{
    switch (skill) {
    case 2103: case 2104: case 2115: case 2118: case 2127: case 2154: case 2187:
        return {Gather::CasterItself};
    case 2110:
        // Enemies within 4 tiles of the caster, with repeat mode 1 and a count of 4.
        return {Gather::EnemiesAround, 4, 1, 4};
    case 2114:
        return {Gather::Target};
    case 2117: case 2149: case 2150: case 2173: case 2174:
        return {Gather::AlliesAroundThenCaster, 1};
    case 2120: case 2121: case 2122:
        return {Gather::EnemiesAroundTarget, 1};
    case 2132:
        // Gathers nobody but still hands a repeat mode and count to the caster's battle state.
        return {Gather::Nothing, 0, 2, 8};
    case 2135:
        return {Gather::NearestEnemies, 0, 1, 3};
    case 2141:
        return {Gather::EnemiesAroundTarget, 2};
    case 2143:
        return {Gather::EnemiesAround, 5, 1, 4};
    case 2144: case 2145:
        return {Gather::AlliesAroundTarget, 1};
    case 2146:
        return {Gather::AlliesAroundThenCaster, 4};
    case 2172:
        return {Gather::EnemiesAround, 2};
    case 2175: case 2176: case 2177:
        return {Gather::EnemiesAroundTarget, 3};
    default:
        // An unlisted skill gathers nothing and does not repeat, so its selection succeeds and the
        // caster keeps its current battle target.
        return {};
    }
}

// Does not accept null; the collectors pass it entries of the board's unit list.
bool isStanding(const Unit* unit)
{
    return unit->isValid() && unit->alive;
}

} // namespace

// Returns a reference in every case. A code out of range gets one shared record marked invalid, so
// callers test that flag instead of a null pointer.
const SkillInfo& BattleBoard::skillRule(std::int32_t code)
{
    if (code < kFirstSkillId || code > kLastSkillId) {
        static const SkillInfo unlisted = [] {
            SkillInfo info;
            info.invalid = true;
            return info;
        }();
        return unlisted;
    }
    // The first valid lookup fills the list with every id in order, gaps excluded, which is what
    // lets code - kFirstSkillId serve as the index.
    if (_skillRules.empty()) {
        for (std::int32_t id = kFirstSkillId; id <= kLastSkillId; ++id) _skillRules.push_back(getSkillInfo(id));
    }
    return _skillRules[static_cast<std::size_t>(code - kFirstSkillId)];
}

// Takes the skill from the unit's currentAction, so that must be set first. False means the unit
// cannot select or its gather found nobody.
bool BattleBoard::selectSkillTargets(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return false;
    UnitBattleState& battle = unit->battle;
    unit->skillTargets.clear();
    // Only the mode is reset. repeatCount keeps its value from an earlier cast, so it means
    // something only while repeatMode is not 0.
    battle.repeatMode = 0;
    const TargetRule rule = targetRule(unit->currentAction);
    if (rule.repeatMode != 0) {
        battle.repeatMode = rule.repeatMode;
        battle.repeatCount = rule.repeatCount;
    }
    switch (rule.gather) {
    case Gather::Nothing:
        return true;
    case Gather::CasterItself:
        battle.target = unit;
        return true;
    case Gather::EnemiesAround:
        collectUnitsAround(unit, rule.tiles, false, false);
        break;
    case Gather::Target:
        if (battle.target && battle.target->isValid()) unit->skillTargets.pushBack(battle.target);
        break;
    case Gather::AlliesAroundThenCaster:
        collectUnitsAround(unit, rule.tiles, true, true);
        break;
    case Gather::EnemiesAroundTarget:
        collectUnitsAroundTarget(unit, rule.tiles, false);
        break;
    case Gather::AlliesAroundTarget:
        collectUnitsAroundTarget(unit, rule.tiles, true);
        break;
    case Gather::NearestEnemies:
        collectNearestEnemies(unit, random.uniformInt(3, 5));
        break;
    }
    // AlliesAroundThenCaster cannot fail here, as the caster itself is always added.
    return !unit->skillTargets.empty();
}

void BattleBoard::collectUnitsAround(Unit* unit, int tiles, bool allies, bool includeSelf)
{
    unit->skillTargets.clear();
    const float reach = static_cast<float>(tiles) * kTileReach;
    for (Unit* other : units) {
        if (other == unit || !isStanding(other)) continue;
        // Hidden units are passed over as enemies but kept as allies.
        const bool wanted = allies ? other->side == unit->side
                                   : other->side != unit->side && !other->battle.hidden;
        // A unit exactly at the edge of the reach still counts.
        if (wanted && boardDistance(unit->getPosition(), other->getPosition()) <= reach) {
            unit->skillTargets.pushBack(other);
        }
    }
    // The loop skipped the caster, so it enters the list once, and last.
    if (includeSelf) unit->skillTargets.pushBack(unit);
}

// Measures from the caster's target but picks sides by the caster. The target is at distance 0 and
// so is gathered itself when it stands on the wanted side, and among allies the caster can be
// gathered too.
void BattleBoard::collectUnitsAroundTarget(Unit* unit, int tiles, bool allies)
{
    unit->skillTargets.clear();
    const Unit* target = unit->battle.target;
    // Without a target the list stays empty, and selectSkillTargets then returns false.
    if (!target) return;
    const float reach = static_cast<float>(tiles) * kTileReach;
    for (Unit* other : units) {
        if (!isStanding(other)) continue;
        const bool wanted = allies ? other->side == unit->side : other->side != unit->side;
        // The bound is strict here: a unit exactly at the reach is left out.
        if (wanted && boardDistance(target->getPosition(), other->getPosition()) < reach) {
            unit->skillTargets.pushBack(other);
        }
    }
}

void BattleBoard::collectNearestEnemies(Unit* unit, int count)
{
    unit->skillTargets.clear();
    std::vector<Unit*> enemies;
    for (Unit* other : units) {
        if (!isStanding(other) || other->side == unit->side) continue;
        // A scratch value on the unit, overwritten at each gathering, so it should not be read as
        // a lasting distance.
        other->battle.scratchDistance = boardDistance(unit->getPosition(), other->getPosition());
        enemies.push_back(other);
    }
    // Sorting happens only when there are too many. Of five enemies with a count of 3, the three
    // nearest are kept in order of distance; with three enemies or fewer, all are taken in board
    // order. The stable sort leaves equal distances in board order.
    if (static_cast<int>(enemies.size()) > count) {
        std::stable_sort(enemies.begin(), enemies.end(), compareUnitDistance);
        enemies.resize(static_cast<std::size_t>(count));
    }
    for (Unit* enemy : enemies) unit->skillTargets.pushBack(enemy);
}

void BattleBoard::showSkillName(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    UnitBattleState& battle = unit->battle;
    ember::Node* bubble = battle.speechBubble;
    ember::Node* label = battle.skillNameLabel;
    // All four nodes must exist, although only the first two are used here.
    if (!bubble || !label || !battle.coinBubble || !battle.coinLabel) return;
    if (unit->currentAction == 0 || unit->currentAction == kBasicAttack) return;
    const SkillInfo& info = skillRule(unit->currentAction);
    if (info.invalid || info.name.empty()) return;

    popUpBubble(bubble, label, info.name + "!!", unit->getPosition());
}

void BattleBoard::popUpBubble(ember::Node* bubble, ember::Node* label, const std::string& text,
                              const ember::Vec2& at)
{
    // A bubble may still be playing from an earlier call. Without the stop, the old and new
    // sequences would both drive the same scale and opacity.
    bubble->stopAllActions();
    label->stopAllActions();
    bubble->setScale(0.1f);
    bubble->setOpacity(0);
    label->setOpacity(0);
    setLabelText(label, text);
    bubble->setPosition(at + ember::Vec2(0.0f, 120.0f));
    // Units lower on the board get their bubble in front: y 300 gives 7700, y 500 gives 7500.
    bubble->setLocalZOrder(static_cast<int>(8000.0f - at.y));
    const float divisor = gameData->battleSpeed;
    // The bubble swells past its size and settles in two very short steps that ignore the battle
    // speed. At battle speed 1 the whole run lasts 0.1 + 0.01 + 0.5 + 0.1 = 0.71 s.
    bubble->runAction(ember::Sequence::create(
        ember::Spawn::create(ember::FadeTo::create(0.1f * divisor, 150), ember::ScaleTo::create(0.1f * divisor, 1.1f)),
        ember::ScaleTo::create(0.005f, 0.9f), ember::ScaleTo::create(0.005f, 1.0f),
        ember::DelayTime::create(0.5f * divisor), ember::FadeOut::create(0.1f * divisor)));
    // The label runs its own fades because it ends fully opaque, while the bubble stops at an
    // opacity of 150.
    label->runAction(ember::Sequence::create(ember::FadeIn::create(0.1f * divisor),
                                             ember::DelayTime::create(0.5f * divisor),
                                             ember::FadeOut::create(0.1f * divisor)));
}

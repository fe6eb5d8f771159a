// Every skill a monster carries in its recommended slots does what its
// family does, cast by that monster through its own decision: a hit hurts a
// foe, a heal heals an ally, a buff lands on an ally, a debuff on a foe, a
// summon or a raising adds a unit to the caster's side, a reveal shows a
// hidden foe, a seal empties the other side's pool. A skill that only runs
// its routine and changes nothing (a revival the rules refuse a monster) or
// that falls back to a plain attack fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "BehaviourTestSupport.h"
#include "game/battle/skills/SkillPlan.h"
#include "game/model/MacroCodes.h"
#include "game/model/SkillTable.h"

namespace {

using battletest::BehaviourTest;

enum Effect : unsigned
{
    kHurts = 1u << 0,
    kHeals = 1u << 1,
    kBuffs = 1u << 2,
    kWeakens = 1u << 3,
    kCalls = 1u << 4,
    kReveals = 1u << 5,
    kDrains = 1u << 6,
    kConverts = 1u << 7,
};

// Skills carried out as the caster's own attack whose effect comes with
// the hit (a stronger blow, knock-back, poison, stun, silence, a charge,
// burning ground, a pull).
const std::set<std::int32_t> kEffectInTheHit = {2102, 2105, 2106, 2107, 2108, 2109, 2116,
                                                2119, 2125, 2133, 2134, 2142, 2161};

// The effect each monster skill must show, and the condition that aims it
// in the test's scene (the monsters' own conditions need scenes of their
// own: a foe carrying some skill type, an ether amount).
struct Expectation
{
    unsigned effect;
    std::int32_t condition;
};

const std::map<std::int32_t, Expectation>& expectations()
{
    constexpr std::int32_t kNearestFoe = 1102;
    constexpr std::int32_t kSelf = 1104;
    constexpr std::int32_t kWoundedAlly = 1414;
    static const std::map<std::int32_t, Expectation> table = {
        {2102, {kHurts, kNearestFoe}},           {2103, {kReveals, 1701}},
        {2104, {kHeals, kSelf}},                 {2105, {kHurts | kWeakens, kNearestFoe}},
        {2106, {kHurts, kNearestFoe}},           {2108, {kHurts | kWeakens, kNearestFoe}},
        {2109, {kHurts | kWeakens, kNearestFoe}}, {2113, {kWeakens | kConverts, kNearestFoe}},
        {2116, {kHurts, kNearestFoe}},           {2117, {kBuffs, kSelf}},
        {2120, {kHurts, kNearestFoe}},           {2121, {kHurts, kNearestFoe}},
        {2123, {kHurts, kNearestFoe}},           {2125, {kHurts, kNearestFoe}},
        {2127, {kBuffs, kSelf}},                 {2131, {kBuffs, kSelf}},
        {2134, {kHurts, kNearestFoe}},           {2137, {kCalls, 1502}},
        {2138, {kCalls, kSelf}},                 {2140, {kHurts, kNearestFoe}},
        {2144, {kHeals, kWoundedAlly}},          {2148, {kHurts, 1703}},
        {2150, {kBuffs, kSelf}},                 {2160, {kHurts, kNearestFoe}},
        {2161, {kHurts, kNearestFoe}},           {2162, {kHurts, kNearestFoe}},
        {2163, {kHeals, kWoundedAlly}},          {2164, {kWeakens | kConverts, kNearestFoe}},
        {2166, {kHurts, kNearestFoe}},           {2168, {kCalls, kSelf}},
        {2169, {kHurts, kSelf}},                 {2170, {kHurts, kSelf}},
        {2171, {kHurts, kSelf}},                 {2172, {kWeakens, kNearestFoe}},
        {2173, {kBuffs, kSelf}},                 {2174, {kBuffs, kSelf}},
        {2175, {kHurts, kNearestFoe}},           {2177, {kHurts, kNearestFoe}},
        {2178, {kHurts, kSelf}},                 {2179, {kHurts, kSelf}},
        {2180, {kWeakens, kSelf}},               {2181, {kCalls, kSelf}},
        {2182, {kCalls, kSelf}},                 {2183, {kCalls, kSelf}},
        {2184, {kCalls, kSelf}},                 {2185, {kCalls, kSelf}},
        {2186, {kCalls, kSelf}},                 {2187, {kBuffs, kSelf}},
        {2188, {kHurts, kSelf}},                {2189, {kDrains | kWeakens, kSelf}},
        {2190, {kDrains, kSelf}},
    };
    return table;
}

// What the test looks at: each unit's standing, hit points, running buffs
// and veil, and the two ether pools.
struct UnitLook
{
    std::int32_t side = 0;
    bool alive = false;
    std::int32_t hp = 0;
    std::set<std::int32_t> buffs;
    bool hidden = false;
};

struct BoardLook
{
    std::map<std::int32_t, UnitLook> units;
    std::int32_t playerEther = 0;
    std::int32_t enemyEther = 0;
};

class MonsterSkillsTest : public BehaviourTest
{
protected:
    static constexpr std::int32_t kLevel = 200;

    // The caster (an enemy) beside a foe of ample hit points, with a
    // wounded ally behind it; a fallen foe, an undead foe and a hidden foe
    // nearby; pools to spend and to drain.
    Unit* setScene(std::int32_t classId)
    {
        Unit* caster = addUnit(classId, kSideEnemy, 7, 5);
        caster->level = kLevel;
        caster->hp = caster->maxHp / 4;
        place(goblin, 8, 5);
        goblin->hp = goblin->maxHp / 4;
        // Wounded: a charm takes more often.
        place(soldier, 6, 5);
        soldier->maxHp = 100000;
        soldier->hp = 20000;
        Unit* fallen = addUnit(2, kSidePlayer, 6, 3);
        fallen->takeDamage(fallen->hp);
        Unit* undead = addUnit(54, kSidePlayer, 6, 7);
        undead->maxHp = undead->hp = 100000;
        Unit* hidden = addUnit(10, kSidePlayer, 5, 5);
        board->attachBuff(hidden, kBuffInvisible, 20);
        hidden->battle.hidden = true;
        place(scout, 5, 6);
        board->playerEther = 1000;
        board->enemyEther = 5000;
        return caster;
    }

    BoardLook look() const
    {
        BoardLook seen;
        for (Unit* unit : board->units) {
            if (!unit->isValid()) continue;
            UnitLook& entry = seen.units[unit->unitId];
            entry.side = unit->side;
            entry.alive = unit->alive;
            entry.hp = unit->hp;
            const std::vector<std::int32_t> buffs = runningBuffs(unit);
            entry.buffs.insert(buffs.begin(), buffs.end());
            entry.hidden = unit->battle.hidden;
        }
        seen.playerEther = board->playerEther;
        seen.enemyEther = board->enemyEther;
        return seen;
    }

    // The effects between two looks, seen from the caster's side.
    static unsigned effectsBetween(const BoardLook& before, const BoardLook& after, std::int32_t side)
    {
        unsigned effects = 0;
        int alliesBefore = 0;
        int alliesAfter = 0;
        for (const auto& [id, was] : before.units) alliesBefore += was.side == side && was.alive ? 1 : 0;
        for (const auto& [id, now] : after.units) {
            if (now.side == side && now.alive) ++alliesAfter;
            const auto found = before.units.find(id);
            if (found == before.units.end()) continue;
            const UnitLook& was = found->second;
            const bool ally = now.side == side && was.side == side;
            const bool gainedBuff = std::any_of(now.buffs.begin(), now.buffs.end(),
                                                [&](std::int32_t type) { return was.buffs.count(type) == 0; });
            if (ally && was.side != side) effects |= kConverts;
            if (!ally && was.alive && (now.hp < was.hp || !now.alive)) effects |= kHurts;
            if (ally && now.alive && now.hp > was.hp) effects |= kHeals;
            if (ally && now.alive && (gainedBuff || (now.hidden && !was.hidden))) effects |= kBuffs;
            if (!ally && gainedBuff) effects |= kWeakens;
            if (!ally && was.hidden && !now.hidden) effects |= kReveals;
        }
        // Foes taken off the board (a body raised, a unit felled and gone).
        for (const auto& [id, was] : before.units) {
            if (was.side != side && was.alive && after.units.count(id) == 0) effects |= kHurts;
        }
        if (alliesAfter > alliesBefore) effects |= kCalls;
        const std::int32_t foesEther = side == kSideEnemy ? after.playerEther : after.enemyEther;
        const std::int32_t foesEtherBefore = side == kSideEnemy ? before.playerEther : before.enemyEther;
        if (foesEther < foesEtherBefore) effects |= kDrains;
        return effects;
    }
};

TEST_F(MonsterSkillsTest, EveryMonsterSkillChangesTheBoardAsItsFamilyDoes)
{
    constexpr std::int32_t kFirstMonster = 51;
    constexpr std::int32_t kLastMonster = 96;
    int checked = 0;
    for (std::int32_t classId = kFirstMonster; classId <= kLastMonster; ++classId) {
        for (const MacroPair& pair : recommendedMacros(classId)) {
            const std::int32_t skill = pair.second;
            if (skill < kFirstSkillId) continue;
            SCOPED_TRACE(testing::Message() << "class " << classId << " skill " << skill);
            const auto expected = expectations().find(skill);
            ASSERT_NE(expected, expectations().end()) << "no expectation for this skill";
            // Either the skill's own routine or a hit that carries the
            // effect: never a plain attack that only costs ether.
            const SkillPlan plan = planSkill(skill, classId, false);
            EXPECT_TRUE(plan.path != SkillPath::BasicAttack || kEffectInTheHit.count(skill) > 0)
                << "falls back to a plain attack";

            TearDown();
            SetUp();
            Unit* caster = setScene(classId);
            setMacros(caster, {{expected->second.condition, skill}});
            const BoardLook before = look();
            const int ran = stepper->runUntil([&] { return caster->currentAction == skill; }, 600);
            EXPECT_EQ(caster->currentAction, skill) << "never cast in " << ran << " frames";
            // What the cast set off lands; some of it (a paralysis, shadow
            // copies) lasts only a few ticks.
            unsigned effects = 0;
            stepper->runUntil(
                [&] {
                    effects |= effectsBetween(before, look(), caster->side);
                    return false;
                },
                360);
            EXPECT_NE(effects & expected->second.effect, 0u)
                << "wanted " << expected->second.effect << ", saw " << effects;
            ++checked;
        }
    }
    EXPECT_GT(checked, 60);
}

} // namespace

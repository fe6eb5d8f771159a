// Every skill a monster carries in its recommended slots does what its
// family does, cast by that monster through its own decision under the
// slot's own condition, in a scene where every condition a monster uses has
// someone to choose: a hit hurts a foe, a heal heals an ally, a buff lands
// on an ally, a debuff on a foe, a summon or a raising adds a unit to the
// caster's side, a reveal shows a hidden foe, a seal empties the other
// side's pool, a charm brings a foe over. Each slot must show exactly its
// family's effects: a skill whose condition never picks anyone it can act
// on, that only runs its routine and changes nothing, or that falls back
// to a plain attack fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BehaviourTestSupport.h"
#include "game/battle/rules/BuffObj.h"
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

// Everything each monster skill does to the board.
const std::map<std::int32_t, unsigned>& expectedEffects()
{
    static const std::map<std::int32_t, unsigned> table = {
        {2102, kHurts},           {2103, kReveals},         {2104, kHeals},
        {2105, kHurts | kWeakens}, {2108, kHurts | kWeakens}, {2109, kHurts | kWeakens},
        {2113, kWeakens | kConverts}, {2116, kHurts},     {2117, kBuffs},
        {2120, kHurts},           {2121, kHurts},           {2123, kHurts},
        {2127, kBuffs},           {2131, kBuffs},           {2137, kCalls},
        {2138, kCalls},           {2140, kHurts | kHeals},  {2148, kHurts},
        {2150, kBuffs},           {2160, kHurts},           {2161, kHurts | kWeakens},
        {2162, kHurts},           {2163, kHeals},           {2164, kWeakens | kConverts},
        {2166, kHurts},           {2168, kCalls},           {2169, kHurts | kWeakens},
        {2170, kHurts},           {2171, kHurts},           {2172, kWeakens},
        {2173, kBuffs},           {2174, kBuffs},           {2175, kHurts | kWeakens},
        {2177, kHurts},           {2178, kHurts | kWeakens}, {2179, kHurts | kWeakens},
        {2180, kHurts | kWeakens}, {2181, kCalls},          {2182, kCalls},
        {2183, kCalls},           {2184, kCalls},           {2185, kCalls},
        {2186, kCalls},           {2187, kBuffs},           {2188, kHurts},
        {2189, kDrains | kWeakens}, {2190, kDrains | kHurts | kWeakens},
    };
    return table;
}

std::string effectNames(unsigned effects)
{
    static const std::pair<Effect, const char*> kNames[] = {
        {kHurts, "hurts"},   {kHeals, "heals"},     {kBuffs, "buffs"},   {kWeakens, "weakens"},
        {kCalls, "calls"},   {kReveals, "reveals"}, {kDrains, "drains"}, {kConverts, "converts"},
    };
    std::string names;
    for (const auto& [effect, name] : kNames) {
        if (effects & effect) names += std::string(names.empty() ? "" : " ") + name;
    }
    return names.empty() ? "nothing" : names;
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

    // The caster (an enemy, wounded, hit last by the nearest foe) with a
    // wounded ally carrying a heal beside it; foes of ample hit points that
    // stand still: the nearest (also the strongest and the best caster), a
    // healer, a reviver, a fallen one, an undead one and a scout, and a
    // veiled ninja far from them all (out of the spells that strike around
    // the others, which would lift its veil); pools to spend and to drain.
    Unit* setScene(std::int32_t classId)
    {
        Unit* caster = addUnit(classId, kSideEnemy, 7, 5);
        caster->level = kLevel;
        caster->hp = caster->maxHp / 4;
        place(goblin, 8, 5);
        goblin->hp = goblin->maxHp / 4;
        carry(goblin, 2104);
        // Wounded: a charm takes more often.
        place(soldier, 6, 5);
        soldier->maxHp = 100000;
        soldier->hp = 20000;
        soldier->attack = soldier->magic = 300;
        caster->setLastAttacker(soldier);
        carry(addSturdy(5, 5, 4), 2114);
        carry(addSturdy(17, 6, 6), 2147);
        Unit* fallen = addUnit(2, kSidePlayer, 6, 3);
        fallen->takeDamage(fallen->hp);
        addSturdy(54, 6, 7);
        Unit* ninja = addSturdy(10, 1, 10);
        carry(ninja, 2127);
        // Veiled for longer than the test looks.
        board->attachBuff(ninja, kBuffInvisibleLong, 200);
        ninja->battle.hidden = true;
        place(scout, 5, 6);
        board->playerEther = 1000;
        board->enemyEther = 5000;
        return caster;
    }

    Unit* addSturdy(std::int32_t classId, int column, int row)
    {
        Unit* unit = addUnit(classId, kSidePlayer, column, row);
        unit->maxHp = unit->hp = 100000;
        return unit;
    }

    // An action in the last slot without a condition: the unit carries the
    // skill's kind (what conditions on skill kinds look for) and still
    // stands still.
    static void carry(Unit* unit, std::int32_t skill) { unit->macroActions[kMacroSlotCount - 1] = skill; }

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

    // Units that came onto the board after `before` stand still, so that
    // what they would do is not taken for the caster's doing.
    void holdNewcomers(const BoardLook& before) const
    {
        for (Unit* unit : board->units) {
            if (before.units.count(unit->unitId) == 0) setMacros(unit, {});
        }
    }

    // The buffs each unit gained between two looks ("unit 70004 +16"), for
    // a failure's message.
    static void noteGainedBuffs(const BoardLook& before, const BoardLook& after, std::set<std::string>* notes)
    {
        for (const auto& [id, now] : after.units) {
            const auto found = before.units.find(id);
            for (std::int32_t type : now.buffs) {
                if (found == before.units.end() || found->second.buffs.count(type) == 0)
                    notes->insert("unit " + std::to_string(id) + " +" + std::to_string(type));
            }
        }
    }

    // The effects between two looks, seen from the caster's side.
    static unsigned effectsBetween(const BoardLook& before, const BoardLook& after, std::int32_t side)
    {
        unsigned effects = 0;
        int alliesBefore = 0;
        int alliesAfter = 0;
        for (const auto& [id, was] : before.units) alliesBefore += was.side == side && was.alive ? 1 : 0;
        for (const auto& [id, now] : after.units) {
            const auto found = before.units.find(id);
            if (found == before.units.end()) {
                if (now.side == side && now.alive) ++alliesAfter;
                continue;
            }
            const UnitLook& was = found->second;
            // Allies are judged by the side they were on: a foe brought
            // over is not counted as an ally gained.
            if (was.side == side && now.alive) ++alliesAfter;
            const bool ally = was.side == side;
            const bool gainedBuff = std::any_of(now.buffs.begin(), now.buffs.end(),
                                                [&](std::int32_t type) { return was.buffs.count(type) == 0; });
            if (!ally && now.side == side) effects |= kConverts;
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

TEST_F(MonsterSkillsTest, EveryMonsterSkillSlotDoesExactlyWhatItsFamilyDoes)
{
    constexpr std::int32_t kFirstMonster = 51;
    constexpr std::int32_t kLastMonster = 96;
    int checked = 0;
    for (std::int32_t classId = kFirstMonster; classId <= kLastMonster; ++classId) {
        for (const MacroPair& pair : recommendedMacros(classId)) {
            const auto [condition, skill] = pair;
            if (skill < kFirstSkillId) continue;
            SCOPED_TRACE(testing::Message() << "class " << classId << " slot " << condition << "/" << skill);
            const auto expected = expectedEffects().find(skill);
            ASSERT_NE(expected, expectedEffects().end()) << "no expectation for this skill";
            // Either the skill's own routine or a hit that carries the
            // effect: never a plain attack that only costs ether.
            const SkillPlan plan = planSkill(skill, classId, false);
            EXPECT_TRUE(plan.path != SkillPath::BasicAttack || kEffectInTheHit.count(skill) > 0)
                << "falls back to a plain attack";

            TearDown();
            SetUp();
            Unit* caster = setScene(classId);
            setMacros(caster, {{getGroupCode(condition), skill}});
            const BoardLook before = look();
            const int ran = stepper->runUntil([&] { return caster->currentAction == skill; }, 600);
            EXPECT_EQ(caster->currentAction, skill) << "never cast in " << ran << " frames";
            // What the cast set off lands; some of it (a paralysis, shadow
            // copies) lasts only a few ticks.
            unsigned effects = 0;
            std::set<std::string> buffsGained;
            stepper->runUntil(
                [&] {
                    holdNewcomers(before);
                    const BoardLook now = look();
                    effects |= effectsBetween(before, now, caster->side);
                    noteGainedBuffs(before, now, &buffsGained);
                    return false;
                },
                360);
            EXPECT_EQ(effects, expected->second)
                << "wanted " << effectNames(expected->second) << ", saw " << effectNames(effects)
                << "; buffs gained: " << testing::PrintToString(buffsGained);
            ++checked;
        }
    }
    EXPECT_GT(checked, 60);
}

} // namespace

// The cyclops with the slots a wave gives it, against a party with a
// veiled ninja among it: the reveal goes to the ninja and lifts its veil.
TEST_F(MonsterSkillsTest, TheCyclopsRevealLiftsTheVeilOfAHiddenFoe)
{
    constexpr std::int32_t kCyclops = 64;
    constexpr std::int32_t kReveal = 2103;
    Unit* cyclops = addUnit(kCyclops, kSideEnemy, 7, 5);
    cyclops->level = kLevel;
    cyclops->setBestMacros({});
    place(soldier, 6, 5);
    soldier->maxHp = soldier->hp = 100000;
    Unit* ninja = addSturdy(10, 1, 10);
    board->attachBuff(ninja, kBuffInvisibleLong, 200);
    ninja->battle.hidden = true;
    board->enemyEther = 5000;

    const int ran = stepper->runUntil([&] { return cyclops->currentAction == kReveal; }, 600);
    ASSERT_EQ(cyclops->currentAction, kReveal) << "no reveal in " << ran << " frames";
    EXPECT_EQ(cyclops->battle.target, ninja);
    stepper->runUntil([&] { return !ninja->battle.hidden; }, 360);
    EXPECT_FALSE(ninja->battle.hidden);
    const std::vector<std::int32_t> buffs = runningBuffs(ninja);
    EXPECT_EQ(std::count(buffs.begin(), buffs.end(), kBuffInvisibleLong), 0);
}

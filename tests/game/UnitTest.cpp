// A unit's statistics from class, level, growth and equipment; levels,
// damage, validity and saved records.
#include <gtest/gtest.h>

#include <climits>

#include "GameTestSupport.h"
#include "ember/2d/Sprite.h"
#include "game/model/Item.h"
#include "game/model/Unit.h"

namespace {

using gametest::GameTest;

// Fixture for tests of a unit's numbers. Units are created in list mode by default, because most
// checks need no battle nodes, and items come straight from records so that each test can pick its
// bonuses.
class UnitTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gametest::FixtureTables tables = gametest::FixtureTables::standard();
        // A gremlin strong enough for the hit-point cap, and a giant spider
        // above it (bosses have none).
        tables.unitParams.push_back({.classid = 52, .hp = 990000, .att = 1});
        tables.unitParams.push_back({.classid = 90, .hp = 990000, .att = 1});
        // A unit takes its parameters from the tables when it is created, so the extended set must
        // be written before a test body makes its first unit.
        writeTables(tables);
    }

    Unit* unit(std::int32_t classId, std::int32_t level, std::int32_t side = kSidePlayer, bool listMode = true)
    {
        Unit* made = Unit::create(classId, side, 10001, {}, level, listMode);
        EXPECT_NE(made, nullptr);
        return made;
    }

    Item* item(const ItemRecord& record) { return Item::createWithRecord(record, false); }
};

TEST_F(UnitTest, StatisticsByClassAndLevel)
{
    struct Case
    {
        std::int32_t classId, level;
        std::int32_t maxHp, attack, magic, defence, magicDefence, speed, critical;
    };
    // The hit points fit the class base plus the whole part of 8.775 x level: the soldier at level
    // 10 has 100 + 87 = 187. Attack and magic fit 0.475 x level in the same way, so level 10 adds
    // 4. At level 9999 class 52 would reach 990000 + 87741 and is cut to the cap, while class 90
    // keeps the full sum.
    const Case cases[] = {
        // Attack, magic and both defences grow only where the class has them.
        {1, 1, 108, 10, 0, 5, 0, 8, 30},
        {1, 10, 187, 14, 0, 5, 0, 8, 30},
        {1, 99, 968, 57, 0, 9, 0, 8, 30},
        {1, 100, 977, 57, 0, 9, 0, 8, 30},
        {8, 10, 157, 0, 24, 1, 8, 7, 10},
        {8, 99, 938, 0, 67, 5, 12, 7, 10},
        {51, 99, 1068, 62, 0, 14, 6, 8, 0},
        // Hit points stop at 999,999 up to class 88 only.
        {52, 9999, 999999, 4750, 0, 0, 0, 0, 0},
        {90, 9999, 1077741, 4750, 0, 0, 0, 0, 0},
        // A class without parameters still has its level terms.
        {30, 10, 87, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classId << " level " << c.level);
        Unit* u = unit(c.classId, c.level);
        EXPECT_EQ(u->maxHp, c.maxHp);
        EXPECT_EQ(u->hp, c.maxHp);
        EXPECT_EQ(u->fullHp, c.maxHp);
        EXPECT_EQ(u->attack, c.attack);
        EXPECT_EQ(u->magic, c.magic);
        EXPECT_EQ(u->defence, c.defence);
        EXPECT_EQ(u->magicDefence, c.magicDefence);
        EXPECT_EQ(u->speed, c.speed);
        EXPECT_EQ(u->currentSpeed, c.speed);
        EXPECT_EQ(u->critical, c.critical);
    }
    // Asking for a class the table lacks adds nothing to it.
    EXPECT_EQ(game()->tables().findUnitParam(30), nullptr);
}

TEST_F(UnitTest, InitResetsTheBattleFields)
{
    Unit* u = unit(1, 5);
    EXPECT_EQ(u->facing, -1);
    EXPECT_TRUE(u->alive);
    EXPECT_TRUE(u->skillsEnabled);
    EXPECT_FALSE(u->valid);
    EXPECT_EQ(u->range, 1);
    // The star values come from the soldier's star_hp and star_speed in the fixture tables.
    EXPECT_EQ(u->starBonus[kStatHp], 3);
    EXPECT_EQ(u->starBonus[kStatSpeed], 2);
    for (float delay : u->skillAnimationDelays) EXPECT_FLOAT_EQ(delay, 0.032f);
    for (int slot = 0; slot < kMacroSlotCount; ++slot) EXPECT_EQ(u->macroActions[slot], 0);

    // A second init forgets what a battle left on the unit.
    u->battle.actionPhase = 3;
    u->battle.charge = 999.0f;
    u->battle.slotCooldownFull[2] = 7.0f;
    u->battle.summoned = true;
    // Any non-null pointer would do. A target left over from an earlier battle might point to a
    // unit that no longer exists, so init must clear it.
    u->battle.target = u;
    ASSERT_TRUE(u->init(1, kSidePlayer, 10001, {}, 5, true));
    // These are the starting values of a battle, not zeros: phase 1, charge 30 and a full cooldown
    // of 100 per slot. Code that resets a unit by zeroing its battle state would fail here.
    EXPECT_EQ(u->battle.actionPhase, 1);
    EXPECT_FLOAT_EQ(u->battle.charge, 30.0f);
    for (float full : u->battle.slotCooldownFull) EXPECT_FLOAT_EQ(full, 100.0f);
    EXPECT_FALSE(u->battle.summoned);
    EXPECT_EQ(u->battle.target, nullptr);
}

TEST_F(UnitTest, LevelUpGrowsAndCostsFollowTheClassLevel)
{
    Unit* u = unit(1, 1);
    EXPECT_EQ(u->cost, 10);
    // Three level-ups take the unit from level 1 to 4 and its class level from 0 to 3. Afterwards
    // getLevel() returns the class level for this class, not the unit level.
    for (int i = 0; i < 3; ++i) u->levelUp();
    EXPECT_EQ(u->level, 4);
    EXPECT_EQ(u->classLevels[0], 3);
    EXPECT_FLOAT_EQ(u->growthBonus[kStatHp], 36.0f);
    EXPECT_FLOAT_EQ(u->growthBonus[kStatAttack], 4.5f);
    u->updateStatus();
    // The level term is the whole part of 8.775 x 4 = 35.1, and growth adds 3 x 12.
    EXPECT_EQ(u->maxHp, 100 + 35 + 36);
    // Each term is cut to a whole number before the sum: 1.9 becomes 1 and the growth of 4.5
    // becomes 4. Adding first would give 16, not 15.
    EXPECT_EQ(u->attack, 10 + 1 + 4);
    EXPECT_EQ(u->defence, 5 + 0 + 1);
    // Three times 0.25 is 0.75, which does not yet add a whole point.
    EXPECT_EQ(u->critical, 30);
    // 3 x 15.25 x ratio 2 = 91.5
    EXPECT_EQ(u->cost, 10 + 91);
    EXPECT_EQ(u->getLevel(), 3);

    // The class level costs 30.5 each, so the sum would be 3.05 billion. That exceeds both the cap
    // and a 32-bit integer, so it has to be capped before it is narrowed.
    u->classLevels[0] = 100'000'000;
    u->updateStatus();
    EXPECT_EQ(u->cost, 2'000'000'000);
}

TEST_F(UnitTest, LevelStopsAt9999AndReportsIt)
{
    Unit* u = unit(1, 9997);
    u->levelUp();
    EXPECT_EQ(u->level, 9998);
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "unlock level9999"), 0);
    u->levelUp();
    u->levelUp();
    EXPECT_EQ(u->level, 9999);
    // The level-up that reaches 9999 reports it, and the next one, which changes nothing, reports
    // it again. The receiver therefore has to accept repeats.
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "unlock level9999"), 2);

    // Units of other classes level without class levels.
    Unit* goblin = unit(51, 7);
    goblin->levelUp();
    EXPECT_EQ(goblin->level, 8);
    EXPECT_EQ(goblin->getLevel(), 8);
    Unit* nobody = unit(30, 3);
    nobody->levelUp();
    EXPECT_EQ(nobody->getLevel(), 4);
    // Adding one to INT_MAX would overflow, so the level has to be limited before it is raised.
    Unit* absurd = unit(51, INT_MAX);
    absurd->levelUp();
    EXPECT_EQ(absurd->level, 9999);
}

TEST_F(UnitTest, EquipmentBonusesAndSpecialSkills)
{
    Unit* u = unit(1, 1);
    u->setEquipment(kSlotHead, item({.type = 1, .itemId = 11001, .level = 1, .hp = 50, .defence = 2, .magicDefence = 3}));
    u->setEquipment(kSlotBody, item({.type = 2, .itemId = 21001, .level = 1, .attack = -5, .defence = 3, .specialSkill = 18}));
    u->setEquipment(kSlotAccessory, item({.type = 4, .itemId = 41001, .level = 1, .speed = 2}));
    // Putting items on only fills the slots. The statistics follow when updateStatus() runs.
    u->updateStatus();
    EXPECT_EQ(u->maxHp, 108 + 50);
    // A negative bonus adds nothing.
    EXPECT_EQ(u->attack, 10);
    // Defence from items is summed apart, 2 + 3, and the unit's own defence stays at 5. The two
    // are kept separate because the panels add the equipment's share to the curve of the unit's
    // defence.
    EXPECT_EQ(u->equipDefence, 5);
    EXPECT_EQ(u->equipMagicDefence, 3);
    EXPECT_EQ(u->defence, 5);
    // Speed, unlike defence, goes straight into the statistic: 8 + 2.
    EXPECT_EQ(u->speed, 10);
    EXPECT_EQ(u->currentSpeed, 10);
    // The accessory came last and has no skill: the class's own counts.
    EXPECT_EQ(u->specialSkill, 0);
    EXPECT_EQ(u->equipSpecialSkill, 18);
    EXPECT_EQ(u->getSpecialSkill(), 0);

    struct Case
    {
        std::int32_t classId, skill;
        std::int32_t maxHp, attack, magic, critical;
    };
    // Four of the skills raise one statistic by a fifth, cut to a whole number: 9 critical, 17 hit
    // points, 18 attack and 19 magic. For skill 17, 108 x 1.2 = 129.6 gives 129. Skill 3 changes
    // none of these, and magic is tried on the sorcerer because the soldier has none to raise.
    const Case cases[] = {
        {1, 9, 108, 10, 0, 36},
        {1, 17, 129, 10, 0, 30},
        {1, 18, 108, 12, 0, 30},
        {8, 19, 78, 0, 24, 10},
        {1, 3, 108, 10, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        Unit* wearer = unit(c.classId, 1);
        wearer->setEquipment(kSlotAccessory, item({.type = 4, .itemId = 41002, .level = 1, .specialSkill = c.skill}));
        wearer->updateStatus();
        EXPECT_EQ(wearer->specialSkill, c.skill);
        EXPECT_EQ(wearer->getSpecialSkill(), c.skill);
        EXPECT_EQ(wearer->maxHp, c.maxHp);
        EXPECT_EQ(wearer->attack, c.attack);
        EXPECT_EQ(wearer->magic, c.magic);
        EXPECT_EQ(wearer->critical, c.critical);

        // Taken off, the item takes its skill and the skill's bonus along.
        wearer->setEquipment(kSlotAccessory, nullptr);
        wearer->updateStatus();
        EXPECT_EQ(wearer->specialSkill, 0);
        EXPECT_EQ(wearer->getSpecialSkill(), 0);
        // The bare values are the soldier's 108 or the sorcerer's 70 + 8 = 78. A bonus applied to
        // the already raised number would not return to them.
        EXPECT_EQ(wearer->maxHp, c.classId == 1 ? 108 : 78);
        EXPECT_EQ(wearer->attack, c.classId == 1 ? 10 : 0);
        EXPECT_EQ(wearer->magic, c.classId == 1 ? 0 : 20);
        EXPECT_EQ(wearer->critical, c.classId == 1 ? 30 : 10);
    }
}

TEST_F(UnitTest, DamageKillsBelowOneAndHealingStopsAtFull)
{
    struct Case
    {
        std::int32_t amount, hp;
        bool alive;
    };
    // The unit starts with 108 hit points. A negative amount heals but cannot pass the full value,
    // 107 leaves exactly one point and 108 kills. The extreme amounts make sure the subtraction
    // does not wrap: 108 minus INT_MIN does not fit in 32 bits.
    const Case cases[] = {{-50, 108, true}, {107, 1, true},      {108, 0, false},
                          {500, 0, false},  {INT_MIN, 108, true}, {INT_MAX, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Created outside list mode, where the bar is visible at first, so the check below can see
        // it disappear with the unit's death.
        Unit* u = unit(1, 1, kSideEnemy, false);
        u->takeDamage(c.amount);
        EXPECT_EQ(u->hp, c.hp);
        EXPECT_EQ(u->alive, c.alive);
        EXPECT_EQ(u->lifeCounter, c.alive ? 0 : kFallenLifeCounter);
        EXPECT_EQ(u->hpBarBack->isVisible(), c.alive);
    }
}

TEST_F(UnitTest, ValidityLevelsAndOwners)
{
    struct Case
    {
        std::int32_t classId, unitId;
        bool valid, expected;
    };
    // A unit counts as valid when its flag is set, its class lies in 1 to 1000 and its unit id is
    // at least 10000. The rows test both sides of each limit.
    const Case cases[] = {{1, 10000, true, true},  {1, 9999, true, false},  {0, 10000, true, false},
                          {1000, 10000, true, true}, {1001, 10000, true, false}, {1, 10000, false, false}};
    for (const Case& c : cases) {
        Unit* u = unit(1, 1);
        u->classId = c.classId;
        u->unitId = c.unitId;
        u->valid = c.valid;
        EXPECT_EQ(u->isValid(), c.expected) << c.classId << " " << c.unitId;
    }

    Unit* scout = unit(3, 40);
    // Class levels are stored at class id minus one, so the scout of class 3 uses entry 2. The
    // goblin has no class level and reports its unit level.
    scout->classLevels[2] = 12;
    EXPECT_EQ(scout->getLevel(), 12);
    EXPECT_EQ(unit(51, 40)->getLevel(), 40);

    Unit* summoner = unit(20, 1);
    Unit* summon = unit(51, 1);
    Unit* target = unit(1, 1, kSideEnemy);
    // Without an owner the distance is a large fixed value, so a summon never seems to be near
    // one.
    EXPECT_FLOAT_EQ(summon->getDistanceToOwner(), 10000.0f);
    summon->owner = summoner;
    // The owner stands at the origin, which makes the distance the hypotenuse of 3 and 4.
    summon->setPosition(3, 4);
    EXPECT_FLOAT_EQ(summon->getDistanceToOwner(), 5.0f);
    // A hit by a summon is credited to its owner, while a unit without an owner is recorded
    // itself. Null clears the entry.
    target->setLastAttacker(summon);
    EXPECT_EQ(target->lastAttacker, summoner);
    target->setLastAttacker(summoner);
    EXPECT_EQ(target->lastAttacker, summoner);
    target->setLastAttacker(nullptr);
    EXPECT_EQ(target->lastAttacker, nullptr);
}

TEST_F(UnitTest, SavedRecordFillsTheUnit)
{
    UnitRecord record;
    record.classId = 1;
    record.classLevels[0] = 2;
    record.classLevels[1] = 1;
    // The values follow the order of the statistics, starting with hit points, attack, magic and
    // defence, so this is 10 hit points, 2.5 attack and 1 defence.
    record.growth = {10, 2.5f, 0, 1, 0, 0, 0};
    record.killCount = 42;
    record.skills = {0, 2001, 2102};
    record.name = "Ash";
    record.conditions = {1102, 1201, 0, 0, 0};
    record.actions = {2001, 2102, 0, 0, 0};
    record.equipment[kSlotHead] = {.type = 1, .itemId = 11003, .level = 1, .reqLevel = 10, .hp = 100, .defence = 2};
    // Type 0 marks the slot as empty whatever else the record holds. The attack of 99 is there to
    // show up in the total if the item were created anyway.
    record.equipment[kSlotWeapon] = {.type = 0, .itemId = 31001, .attack = 99};

    Unit* u = unit(1, 3);
    // Loading also recomputes the statistics, since the test reads them without calling
    // updateStatus() itself.
    u->loadRecord(record);
    EXPECT_EQ(u->name, "Ash");
    EXPECT_EQ(u->killCount, 42);
    EXPECT_EQ(u->learnedSkills, record.skills);
    EXPECT_EQ(u->macroConditions[1], 1201);
    EXPECT_EQ(u->macroActions[1], 2102);
    // The level comes from the record's class level 2, although the unit was created at level 3.
    EXPECT_EQ(u->getLevel(), 2);
    ASSERT_NE(u->equipment[kSlotHead], nullptr);
    EXPECT_EQ(u->equipment[kSlotHead]->itemId, 11003);
    // An empty record leaves its slot empty.
    EXPECT_EQ(u->equipment[kSlotWeapon], nullptr);
    // Level 3: 100 + 26 + head 100 + growth 10; 10 + 1 + growth 2.
    EXPECT_EQ(u->maxHp, 236);
    EXPECT_EQ(u->attack, 13);
    // Base 5 plus growth 1. The head item's 2 appears only in equipDefence.
    EXPECT_EQ(u->defence, 6);
    EXPECT_EQ(u->equipDefence, 2);
    // Two levels of the current class cost 2 x 15.25 x 2 = 61. The level saved for the second
    // class adds nothing.
    EXPECT_EQ(u->cost, 10 + 61);
}

TEST_F(UnitTest, SkillButtonTogglesWithAClick)
{
    Unit* u = unit(1, 1);
    // Without a button node the call does nothing, so the flag keeps its value.
    u->toggleSkillsEnabled();
    EXPECT_TRUE(u->skillsEnabled);
    u->skillToggle = ember::Node::create();
    // Earlier calls are dropped so that the list below can be compared as a whole.
    services.calls.clear();
    u->toggleSkillsEnabled();
    EXPECT_FALSE(u->skillsEnabled);
    EXPECT_EQ(services.calls, std::vector<std::string>({"effect sound/se_click1.wav"}));
    // With sound effects off the button still works but no new call is recorded, so the count
    // stays at 1.
    game()->seOn = false;
    u->toggleSkillsEnabled();
    EXPECT_TRUE(u->skillsEnabled);
    EXPECT_EQ(services.calls.size(), 1u);
}

} // namespace

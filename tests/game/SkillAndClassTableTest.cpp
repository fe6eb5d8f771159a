// The skill and class constants as the game lists them.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "game/model/ClassTable.h"
#include "game/model/Language.h"
#include "game/model/SkillTable.h"
#include "game/model/Unit.h"

namespace {

using gametest::GameTest;

// Adds nothing to GameTest; the tests need its tables and game object because getSkillInfo joins
// fixed constants with texts looked up by id in the current language.
class SkillTableTest : public GameTest
{};

TEST_F(SkillTableTest, RowsAsListed)
{
    struct Case
    {
        std::int32_t id, level, cost, classId, type, damage, attackKind, cooldown;
        float range;
        bool bound, target;
    };
    // The rows sample both ends of the valid ids, 2102 and 2190, and the range values in use:
    // negative ones such as -1 and -2 beside distances such as 540 and 3000. Skill 2138 belongs to
    // class 73, so it must stay out of the player classes' lists further down.
    const Case cases[] = {
        {2102, 5, 10, 1, 0, 0, 16, 99, -1, false, true},   {2106, 40, 80, 2, 0, 0, 16, 99, -1, true, true},
        {2107, 5, 20, 3, 0, 0, 16, 99, -2, true, true},    {2115, 20, 0, 5, 12, 0, 16, 99, 3000, false, false},
        {2120, 12, 10, 8, 2, 1, 5, 99, -1, false, true},   {2138, 10, 50, 73, 3, 0, 16, 99, -1, false, false},
        {2156, 35, 150, 20, 3, 1, 9, 0, 3000, false, false}, {2159, 15, 45, 21, 0, 0, 16, 99, 540, true, true},
        {2171, 115, 500, 25, 4, 1, 9, 2, 3000, false, false}, {2190, 10, 200, 96, 4, 0, 16, 99, 3000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const SkillInfo s = getSkillInfo(c.id);
        EXPECT_FALSE(s.invalid);
        EXPECT_EQ(s.skillId, c.id);
        EXPECT_EQ(s.requiredLevel, c.level);
        EXPECT_EQ(s.etherCost, c.cost);
        EXPECT_EQ(s.classId, c.classId);
        EXPECT_EQ(s.skillType, c.type);
        EXPECT_EQ(s.damageType, c.damage);
        EXPECT_EQ(s.attackKind, c.attackKind);
        EXPECT_EQ(s.cooldownSlot, c.cooldown);
        EXPECT_EQ(s.range, c.range);
        EXPECT_EQ(s.classBound, c.bound);
        EXPECT_EQ(s.needsTarget, c.target);
        EXPECT_EQ(s.extraText, "");
    }
}

TEST_F(SkillTableTest, IdsOutsideTheTableAreInvalid)
{
    // 2101 and 2191 are the neighbours of the first and last valid ids. The defaults 99, -1 and 16
    // also occur in valid rows such as 2102, so only the invalid flag tells a caller that the
    // lookup failed.
    for (int id : {0, 2001, 2101, 2191}) {
        const SkillInfo s = getSkillInfo(id);
        EXPECT_TRUE(s.invalid) << id;
        EXPECT_EQ(s.cooldownSlot, 99);
        EXPECT_EQ(s.range, -1.0f);
        EXPECT_EQ(s.attackKind, 16);
        EXPECT_EQ(s.requiredLevel, 0);
        EXPECT_EQ(s.name, "");
    }
}

TEST_F(SkillTableTest, NameAndDescriptionTexts)
{
    // Texts the table lacks show their id, which tells which text was asked for.
    for (int id = 2102; id <= 2171; ++id) {
        // Up to 2171 each skill takes two consecutive text ids, the name and then the description:
        // 2102 uses 20001 and 20002, 2171 uses 20139 and 20140.
        const SkillInfo s = getSkillInfo(id);
        EXPECT_EQ(s.name, "error: " + std::to_string(20001 + 2 * (id - 2102)));
        EXPECT_EQ(s.description, "error: " + std::to_string(20002 + 2 * (id - 2102)));
    }
    // From 2172 on there is one text per skill and no description, so the step is 1: 2172 gives
    // 20141 and 2179 gives 20148. Some skills reuse a name: 2180 shows 20019, the name of 2111,
    // and 2184 and 2185 share 20152.
    const std::pair<int, int> monsterNames[] = {{2172, 20141}, {2179, 20148}, {2180, 20019}, {2184, 20152},
                                                {2185, 20152}, {2186, 20069}, {2187, 20051}, {2190, 20155}};
    for (const auto& [id, text] : monsterNames) {
        const SkillInfo s = getSkillInfo(id);
        EXPECT_EQ(s.name, "error: " + std::to_string(text)) << id;
        EXPECT_EQ(s.description, "") << id;
    }
}

TEST_F(SkillTableTest, TextsFollowTheCurrentLanguage)
{
    // Starts from the standard tables because writeTables is given the whole set; only the one
    // name text is added.
    gametest::FixtureTables tables = gametest::FixtureTables::standard();
    tables.texts.push_back({20001, "Smash", "Kang", "Kyou"});
    writeTables(tables);
    EXPECT_EQ(getSkillInfo(2102).name, "Smash");
    // The second lookup must give the last column of the row, so a name may not be kept from an
    // earlier call in another language.
    game()->language = kLanguageJapanese;
    EXPECT_EQ(getSkillInfo(2102).name, "Kyou");
}

class ClassTableTest : public GameTest
{};

// Creates a unit of each class and compares the fields copied into it with the class constants,
// the skills by id.
TEST_F(ClassTableTest, ClassConstantsReachTheUnit)
{
    struct Case
    {
        std::int32_t classId;
        const char* className;
        const char* key;
        std::int32_t weapon, attackKind, magic, special, kind;
        std::vector<std::int32_t> skills;
    };
    // A missing name text shows its id, which is 21223 plus the class id: class 8 asks for 21231
    // and class 25 for 21248. Class 30 has no constants, yet a unit is still created, with empty
    // strings, zeros and no skills.
    const Case cases[] = {
        {1, "Soldier", "soldier", 1, 0, 0, 0, 2, {2102, 2103, 2104}},
        {8, "error: 21231", "sorcerer", 2, 5, 1, 0, 2, {2120, 2121, 2122, 2123}},
        {14, "error: 21237", "necromancer", 2, 0, 1, 8, 2, {2136, 2137, 2139}},
        {22, "error: 21245", "shadowKnight", 1, 11, 0, 9, 20, {2161, 2162}},
        {25, "error: 21248", "wizard", 2, 9, 1, 7, 2, {2169, 2170, 2171}},
        {60, "Mad Machine", "battleMachine_red", 0, 0, 0, 20, 2, {}},
        {82, "Cockatrice", "cockatrice", 0, 0, 1, 0, 4, {}},
        {101, "Battle Machine", "battleMachine", 0, 0, 0, 0, 2, {}},
        {201, "Turret", "turret", 0, 0, 0, 0, 2, {}},
        {30, "", "", 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        Unit* unit = Unit::create(c.classId, kSideEnemy, 10001, {}, 1, true);
        // The checks below dereference the unit, so a null one has to end the test here.
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->className, c.className);
        EXPECT_EQ(unit->classKey, c.key);
        EXPECT_EQ(unit->weaponType, c.weapon);
        EXPECT_EQ(unit->attackKind, c.attackKind);
        EXPECT_EQ(unit->magicBasicAttack, c.magic);
        EXPECT_EQ(unit->classSpecialSkill, c.special);
        EXPECT_EQ(unit->classKind, c.kind);
        // The expected lists hold no 0, so an unused slot of the class data must not turn into a
        // skill of the unit.
        std::vector<std::int32_t> skills;
        for (const SkillInfo& skill : unit->classSkills) skills.push_back(skill.skillId);
        EXPECT_EQ(skills, c.skills);
    }
}

TEST_F(ClassTableTest, KeysAndNamesForTheScreens)
{
    EXPECT_EQ(getClassKey(1), "soldier");
    EXPECT_EQ(getClassKey(60), "battleMachine_red");
    EXPECT_EQ(getClassKey(96), "meteorDragon");
    // 101 and 201 do have a key on the unit, "battleMachine" and "turret", but getClassKey gives
    // an empty one for them; the two are not interchangeable.
    for (int id : {0, 26, 50, 97, 101, 102, 201}) EXPECT_EQ(getClassKey(id), "") << id;
    EXPECT_EQ(getClassName(1), "Soldier");
    EXPECT_EQ(getClassName(3), "error: 21226");
    // An id without a name for the screens falls back to "Unit", whereas a unit created with the
    // unknown class 30 has an empty className.
    EXPECT_EQ(getClassName(26), "Unit");
    EXPECT_EQ(getClassName(0), "Unit");
    EXPECT_EQ(getClassName(51), "Unit");
}

TEST_F(ClassTableTest, PlayerClassesListOnlyTheirOwnSkills)
{
    for (int classId = 1; classId <= kPlayerClassCount; ++classId) {
        // findClassData returns a pointer that is null for an unknown class, so it is checked
        // before the skills are read.
        const ClassData* data = findClassData(classId);
        ASSERT_NE(data, nullptr);
        for (std::int32_t skill : data->skills) {
            EXPECT_NE(skill, 2138);
            // 0 marks an unused slot, and getSkillInfo(0) is invalid, so it has no owner to
            // compare.
            if (skill == 0) continue;
            // The link has to hold in both directions: a class lists a skill, and that skill's row
            // names the same class.
            EXPECT_EQ(getSkillInfo(skill).classId, classId) << skill;
        }
    }
    // Ids above the player classes have gaps, so a caller cannot infer from a larger valid id such
    // as 201 that 26 or 99 exists.
    EXPECT_EQ(findClassData(26), nullptr);
    EXPECT_EQ(findClassData(99), nullptr);
    EXPECT_NE(findClassData(201), nullptr);
}

} // namespace

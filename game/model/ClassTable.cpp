/*
 * Holds one constant row per class id and answers lookups by that id. findClassData bisects the
 * rows and returns a pointer into the table, which stays valid for the whole run and is not the
 * caller's to free. getClassKey narrows that search to the ids whose key may be handed out, while
 * getClassName does not read the rows at all and computes a text id for GameData. The search
 * relies on the rows being sorted by id without duplicates, so a new row has to go in at its
 * place, not at the end.
 */
#include "game/model/ClassTable.h"

#include <algorithm>
#include <iterator>

#include "game/model/GameData.h"

namespace {

// By class id, ascending. Monsters, machines and the turret have fixed
// English names, no class skills and weapon type 0.
constexpr ClassData kClasses[] = {
    {1, 21224, nullptr, "soldier", 1, 0, 0, 0, 2, {2102, 2103, 2104, 0}, {}},
    {2, 21225, nullptr, "archer", 3, 3, 0, 0, 3, {2105, 2106, 0, 0}, {}},
    {3, 21226, nullptr, "scout", 4, 4, 0, 0, 2, {2107, 2108, 2109, 2110}, {0b01, -1, false}},
    {4, 21227, nullptr, "thief", 1, 0, 0, 0, 2, {2111, 2112, 2113, 0}, {0b01, -1, false}},
    {5, 21228, nullptr, "healer", 2, 0, 0, 0, 2, {2114, 2115, 0, 0}, {}},
    {6, 21229, nullptr, "warrior", 1, 0, 0, 0, 2, {2116, 2117, 0, 0}, {0b01, -1, false}},
    {7, 21230, nullptr, "sniper", 5, 8, 0, 0, 2, {2118, 2119, 0, 0}, {0b01, -1, false}},
    {8, 21231, nullptr, "sorcerer", 2, 5, 1, 0, 2, {2120, 2121, 2122, 2123}, {}},
    {9, 21232, nullptr, "knight", 8, 1, 0, 10, 2, {2124, 2125, 0, 0}, {0b11, 2, false}},
    {10, 21233, nullptr, "ninja", 1, 0, 0, 9, 4, {2126, 2127, 0, 0}, {}},
    {11, 21234, nullptr, "alchemist", 10, 7, 0, 8, 2, {2128, 2129, 2130, 0}, {}},
    {12, 21235, nullptr, "templeKnight", 9, 0, 0, 10, 2, {2131, 2132, 0, 0}, {0b01, -1, false}},
    {13, 21236, nullptr, "cannoneer", 6, 10, 0, 0, 2, {2133, 2134, 2135, 0}, {}},
    {14, 21237, nullptr, "necromancer", 2, 0, 1, 8, 2, {2136, 2137, 2139, 0}, {}},
    {15, 21238, nullptr, "nightmare", 1, 9, 0, 0, 2, {2140, 2141, 0, 0}, {0b11, -1, false}},
    {16, 21239, nullptr, "assassin", 1, 0, 0, 9, 4, {2142, 2143, 0, 0}, {0b01, -1, false}},
    {17, 21240, nullptr, "cleric", 2, 0, 0, 8, 2, {2144, 2145, 2146, 2147}, {}},
    {18, 21241, nullptr, "paladin", 1, 0, 0, 0, 2, {2148, 2149, 2150, 0}, {}},
    {19, 21242, nullptr, "meister", 1, 0, 0, 0, 2, {2151, 2152, 2153, 2154}, {0b01, -1, false}},
    {20, 21243, nullptr, "summoner", 2, 0, 0, 0, 2, {2155, 2156, 2157, 2158}, {}},
    {21, 21244, nullptr, "holyKnight", 7, 1, 0, 2, 20, {2159, 2160, 0, 0}, {0, -1, true}},
    {22, 21245, nullptr, "shadowKnight", 1, 11, 0, 9, 20, {2161, 2162, 0, 0}, {0, -1, true}},
    {23, 21246, nullptr, "priest", 2, 0, 1, 3, 2, {2163, 2164, 2165, 0}, {0b01, -1, false}},
    {24, 21247, nullptr, "royalGuard", 9, 0, 0, 2, 2, {2166, 2167, 2168, 0}, {}},
    {25, 21248, nullptr, "wizard", 2, 9, 1, 7, 2, {2169, 2170, 2171, 0}, {}},
    {51, 0, "Goblin", "goblin", 0, 0, 0, 0, 2, {}, {}},
    {52, 0, "Gremlin", "gremlin", 0, 0, 0, 0, 2, {}, {}},
    {53, 0, "Bat", "bat", 0, 0, 0, 4, 20, {}, {}},
    {54, 0, "Skeleton", "skeleton", 0, 0, 0, 0, 2, {}, {}},
    {55, 0, "Bow Skeleton", "bowSkeleton", 0, 3, 0, 0, 2, {}, {}},
    {56, 0, "Armor Skeleton", "armorSkeleton", 0, 0, 0, 0, 2, {}, {}},
    {57, 0, "Beez Man", "beezMan", 0, 0, 0, 4, 20, {}, {}},
    {58, 0, "Tentacles", "tentacles", 0, 0, 0, 0, 2, {}, {}},
    {59, 0, "Zombie", "zombie", 0, 0, 0, 0, 2, {}, {}},
    {60, 0, "Mad Machine", "battleMachine_red", 0, 0, 0, 20, 2, {}, {}},
    {61, 0, "Lilith", "lilith", 0, 9, 1, 4, 20, {}, {}},
    {62, 0, "Harpy", "harpy", 0, 0, 0, 4, 20, {}, {}},
    {63, 0, "Devil Man", "devilMan", 0, 9, 1, 4, 20, {}, {}},
    {64, 0, "Cyclops", "cyclops", 0, 9, 1, 0, 2, {}, {}},
    {65, 0, "Medusa", "medusa", 0, 0, 0, 0, 2, {}, {0b01, -1, false}},
    {66, 0, "War Lion", "warLion", 0, 0, 0, 0, 2, {}, {}},
    {67, 0, "War Wolf", "warWolf", 0, 0, 0, 0, 2, {}, {}},
    {68, 0, "Snow Man", "snowMan", 0, 0, 0, 0, 2, {}, {0b01, -1, false}},
    {69, 0, "Bombman", "bombMan", 0, 10, 0, 0, 2, {}, {}},
    {70, 0, "Bodach", "bodach", 0, 0, 0, 0, 2, {}, {}},
    {71, 0, "Gargoyle", "gargoyle", 0, 0, 0, 4, 20, {}, {}},
    {72, 0, "Hurricano", "hurricano", 0, 9, 1, 0, 2, {}, {}},
    {73, 0, "Vampire", "vampire", 0, 0, 0, 2, 2, {}, {}},
    {74, 0, "Druid", "druid", 0, 9, 1, 2, 2, {}, {}},
    {75, 0, "Scolpion", "scolpion", 0, 0, 0, 0, 2, {}, {}},
    {76, 0, "Kentauros", "kentauros", 0, 1, 0, 0, 2, {}, {0, 0, false}},
    {77, 0, "Manticore", "manticore", 0, 0, 0, 0, 2, {}, {}},
    {78, 0, "Volcano", "volcano", 0, 0, 0, 6, 2, {}, {}},
    {79, 0, "Gladiator", "gladiator", 0, 0, 0, 0, 2, {}, {}},
    {80, 0, "Gigantes", "gigantes", 0, 1, 0, 3, 2, {}, {}},
    {81, 0, "Salamander", "salamander", 0, 9, 1, 0, 2, {}, {}},
    {82, 0, "Cockatrice", "cockatrice", 0, 0, 1, 0, 4, {}, {}},
    {83, 0, "Behemoth", "behemoth", 0, 0, 0, 0, 2, {}, {}},
    {84, 0, "Chimera", "chimera", 0, 9, 1, 2, 20, {}, {}},
    {85, 0, "Red Dragon", "redDragon", 0, 9, 1, 4, 20, {}, {}},
    {86, 0, "Earth Dragon", "earthDragon", 0, 9, 1, 4, 2, {}, {}},
    {87, 0, "Spider", "spider", 0, 0, 0, 0, 2, {}, {}},
    {88, 0, "Turtle", "turtle", 0, 0, 0, 0, 2, {}, {}},
    {89, 0, "Giant Spider", "giantSpider", 0, 0, 0, 8, 2, {}, {}},
    {90, 0, "Giant Turtle", "giantTurtle", 0, 0, 0, 8, 2, {}, {}},
    {91, 0, "Giant Scolpion", "giantScolpion", 0, 0, 0, 8, 2, {}, {}},
    {92, 0, "Giant Red Dragon", "giantRedDragon", 0, 9, 1, 8, 2, {}, {}},
    {93, 0, "Giant Earth Dragon", "giantEarthDragon", 0, 9, 1, 8, 2, {}, {}},
    {94, 0, "Bone Dragon", "boneDragon", 0, 0, 0, 2, 2, {}, {}},
    {95, 0, "Francia", "francia", 0, 0, 0, 3, 2, {}, {}},
    {96, 0, "Meteor Dragon", "meteorDragon", 0, 0, 0, 8, 2, {}, {}},
    {101, 0, "Battle Machine", "battleMachine", 0, 0, 0, 0, 2, {}, {}},
    {102, 0, "Castle Machine", "castleMachine", 0, 0, 0, 0, 2, {}, {}},
    {201, 0, "Turret", "turret", 0, 0, 0, 0, 2, {}, {}},
};

// Both string lookups below use this range, so raising kPlayerClassCount calls for a new row here
// and for a localised text that continues the run of name ids.
constexpr bool isPlayerClass(std::int32_t classId)
{
    return classId >= 1 && classId <= kPlayerClassCount;
}

} // namespace

// Takes any id, including negative ones and those in the gaps between the groups, and costs a
// handful of comparisons rather than a walk over the table.
const ClassData* findClassData(std::int32_t classId)
{
    // lower_bound gives the first row whose id is not less than the one asked for, which need not
    // be the same id: asking for 30 lands on the row of 51.
    const auto found = std::lower_bound(std::begin(kClasses), std::end(kClasses), classId,
                                        [](const ClassData& data, std::int32_t id) { return data.classId < id; });
    // The end test has to come first, because an id above 201 yields the end iterator, which must
    // not be dereferenced. The id comparison then turns a near miss, such as 30 landing on 51,
    // into null.
    return found != std::end(kClasses) && found->classId == classId ? &*found : nullptr;
}

// Returns a copy as a string, so the caller does not depend on the table's character pointers.
std::string getClassKey(std::int32_t classId)
{
    // Ids 101, 102 and 201 do have rows with keys, so the range test, not the search, is what
    // keeps them empty here. Code that needs those keys has to go through findClassData.
    if (!isPlayerClass(classId) && (classId < 51 || classId > 96)) return {};
    const ClassData* data = findClassData(classId);
    // Both accepted ranges are filled without gaps at present, so null would arise only after a
    // row is removed; building a string from a null row's key would be undefined.
    return data ? data->key : std::string();
}

// The fixed English names are not used here: id 60 gives "Unit", although its row says "Mad
// Machine".
std::string getClassName(std::int32_t classId)
{
    if (!isPlayerClass(classId)) return "Unit";
    // Class 1 gives text 21224 and class 25 gives 21248, the same numbers as the nameText column.
    // The two have to be changed together, or the name shown would differ from the one the row
    // points to.
    return GameData::getInstance()->getLocalString(21223 + classId);
}

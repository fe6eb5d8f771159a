/*
 * Decides which class opens next from a unit's 25 class levels, lists what a class still asks for,
 * and prices a class change. Both the test and the list read one rule table, so an edited rule
 * changes the two together. Nothing is stored here: the caller has to raise the opened class to
 * level 1 before asking again, or the same class comes back.
 */
#include "game/model/ClassUnlock.h"

#include <array>

#include "game/model/GameData.h"
#include "game/model/Unit.h"

namespace {

// The values are the class ids of the class table and, less one, the positions in the level array,
// so the order of the names must not change.
enum PlayerClass : std::int32_t
{
    kSoldier = 1,
    kArcher,
    kScout,
    kThief,
    kHealer,
    kWarrior,
    kSniper,
    kSorcerer,
    kKnight,
    kNinja,
    kAlchemist,
    kTempleKnight,
    kCannoneer,
    kNecromancer,
    kNightmare,
    kAssassin,
    kCleric,
    kPaladin,
    kMeister,
    kSummoner,
    kHolyKnight,
    kShadowKnight,
    kPriest,
    kRoyalGuard,
    kWizard,
};
// Catches a name added or dropped, but not two names swapped.
static_assert(kWizard == kPlayerClassCount);

// All requirements of a rule must hold together. The royal guard fills all eight places; a longer
// rule needs a larger array.
struct UnlockRule
{
    std::int32_t classId;
    // Unused entries have class 0.
    std::array<ClassRequirement, 8> requirements;
};

// In the order they are tried: the thief, healer and scout come first, the
// soldier line after the healer and sorcerer lines, the two highest classes
// last.
constexpr UnlockRule kRules[] = {
    {kThief, {{{kSoldier, 6}, {kArcher, 6}}}},
    {kHealer, {{{kSoldier, 10}, {kArcher, 8}, {kThief, 8}}}},
    {kScout, {{{kArcher, 15}}}},
    {kSniper, {{{kArcher, 30}, {kScout, 20}}}},
    {kNinja, {{{kThief, 20}, {kScout, 16}}}},
    {kAssassin, {{{kThief, 95}, {kScout, 85}, {kNinja, 55}}}},
    {kSorcerer, {{{kHealer, 13}}}},
    {kAlchemist, {{{kHealer, 52}}}},
    {kCleric, {{{kHealer, 90}, {kAlchemist, 35}}}},
    {kNecromancer, {{{kSorcerer, 85}}}},
    {kSummoner, {{{kSorcerer, 115}, {kAlchemist, 72}}}},
    {kPriest, {{{kHealer, 125}, {kAlchemist, 86}, {kCleric, 75}}}},
    {kCannoneer, {{{kArcher, 50}, {kScout, 50}, {kSniper, 38}}}},
    {kWarrior, {{{kSoldier, 25}}}},
    {kKnight, {{{kSoldier, 80}, {kWarrior, 32}}}},
    {kTempleKnight, {{{kSoldier, 112}, {kWarrior, 54}, {kKnight, 25}, {kHealer, 45}}}},
    {kNightmare, {{{kKnight, 54}, {kNecromancer, 60}}}},
    {kPaladin, {{{kTempleKnight, 34}, {kCleric, 45}}}},
    {kMeister, {{{kArcher, 150}, {kScout, 120}, {kSniper, 100}, {kCannoneer, 90}}}},
    {kHolyKnight, {{{kPaladin, 42}, {kCleric, 95}}}},
    {kShadowKnight, {{{kNightmare, 156}}}},
    {kRoyalGuard,
     {{{kSoldier, 200},
       {kWarrior, 150},
       {kKnight, 150},
       {kTempleKnight, 150},
       {kNightmare, 150},
       {kPaladin, 150},
       {kShadowKnight, 100},
       {kHolyKnight, 100}}}},
    {kWizard,
     {{{kPriest, 100},
       {kSummoner, 120},
       {kNecromancer, 120},
       {kCleric, 120},
       {kAlchemist, 150},
       {kSorcerer, 200},
       {kHealer, 200}}}},
};

} // namespace

std::int32_t checkNewClassOpen(std::span<const std::int32_t, kPlayerClassCount> classLevels)
{
    // Class ids start at 1 and the array at 0, so id 0 must never reach this; the test for unused
    // entries below sees to that.
    const auto levelOf = [&](std::int32_t classId) { return classLevels[classId - 1]; };
    for (const UnlockRule& rule : kRules) {
        // Open classes have level 1 or more; anything less is still closed.
        if (levelOf(rule.classId) >= 1) continue;
        bool met = true;
        for (const ClassRequirement& requirement : rule.requirements) {
            // The class 0 test comes first and short-circuits, which keeps an unused entry from
            // reading index -1.
            if (requirement.classId != 0 && levelOf(requirement.classId) < requirement.level) met = false;
        }
        // With soldier 6 and archer 15 both the thief and the scout qualify; the thief is
        // returned, and the scout follows once the thief has a level.
        if (met) return rule.classId;
    }
    return 0;
}

std::int32_t checkNewClassOpen(const Unit& unit)
{
    return checkNewClassOpen(unit.classLevels);
}

std::vector<ClassRequirement> getClassRequirements(std::int32_t classId)
{
    std::vector<ClassRequirement> needed;
    // The loop does not stop at a match, so two rules for one class would be joined into one list
    // here, while checkNewClassOpen would take them as alternatives.
    for (const UnlockRule& rule : kRules) {
        if (rule.classId != classId) continue;
        for (const ClassRequirement& requirement : rule.requirements) {
            if (requirement.classId != 0) needed.push_back(requirement);
        }
    }
    return needed;
}

std::int64_t getClassChangePrice(std::int32_t classId, std::int32_t levelInClass)
{
    // A class without a parameter record yields a zeroed one, so its price is 0.
    const UnitParam param = GameData::getInstance()->tables().unitParam(classId);
    // Widened before multiplying: a cost of 2000000 at level 1500 is 3000000000, too much for 32
    // bits.
    return static_cast<std::int64_t>(param.cost) * levelInClass;
}

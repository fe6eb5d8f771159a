/*
 * Derives a complete party from a stage and a party level without playing the stages before it.
 * buildExpectedParty drives the rest: the points of earlier stages give the rank and so the
 * capacity, shops and earlier rewards give the equipment, and the class ladders decide what the
 * hired units become. Capacity is shared out in order, to featured units, then hired ones, then
 * stronger classes for the hired ones. Equipment is picked once the class is final, and macros
 * come last, on the equipped unit. The tables in GameData must be loaded before any of this runs.
 */
#include "ExpectedParty.h"

#include <algorithm>
#include <array>
#include <map>

#include "CareerPolicy.h"
#include "ember/math/Vec2.h"
#include "game/gate/ItemShopStock.h"
#include "game/model/CampaignTables.h"
#include "game/model/ClassTable.h"
#include "game/model/ClassUnlock.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/RankTables.h"
#include "game/model/RewardDraws.h"
#include "game/model/Stages.h"
#include "game/model/Unit.h"
#include "game/result/RewardAmounts.h"
#include "game/save/UserData.h"

namespace {

constexpr int kMaxFormationUnits = 12;
constexpr int kFormationColumns = 3;
constexpr int kFormationRows = 4;
constexpr std::int32_t kBaseSkills[] = {0, 2001, 2002, 2003, 2004};

// What a party asks of its members, in the order places are filled; each
// role lists its classes strongest first (the last always opens).
using Ladder = std::vector<std::int32_t>;
const Ladder kTank = {24, 21, 18, 12, 9, 6, 1};
const Ladder kMelee = {22, 16, 15, 10, 4, 1};
const Ladder kRanged = {19, 13, 7, 3, 2};
const Ladder kHealer = {23, 17, 5, 2};
const Ladder kMage = {25, 20, 14, 8, 2};
const Ladder kSupport = {11, 1};
// Indexed by hiring place from 0. The order matters, since earlier places get first claim on spare
// capacity for a stronger class.
const std::array<const Ladder*, kMaxFormationUnits> kRoles
    = {&kTank, &kRanged,  &kTank,  &kRanged, &kHealer, &kMelee,
       &kMage, &kSupport, &kMelee, &kMage,   &kHealer, &kRanged};

// Walks the unlock rules depth first and keeps the highest level asked of a class: if one branch
// needs it at 5 and another at 10, 10 stays. The recursion ends only if the rules hold no cycle.
void requireLevels(std::int32_t classId, std::int32_t level, std::map<std::int32_t, std::int32_t>& needed)
{
    std::int32_t& have = needed[classId];
    have = std::max(have, level);
    for (const ClassRequirement& requirement : getClassRequirements(classId)) {
        requireLevels(requirement.classId, requirement.level, needed);
    }
}

// The region of a campaign stage index.
int findStageRegion(int stageIndex)
{
    // The search stops one short of kRegionCount, so the last region is never returned. An index
    // equal to a region's first stage belongs to that region.
    int region = 1;
    while (region < kRegionCount - 1 && getStageIndex(region + 1, 1) <= stageIndex) ++region;
    return region;
}

// The items a reward group draws from, by the item table: heads, bodies,
// the weapons of types 1 to 10, accessories.
bool inRewardGroup(const ItemInfo& item, std::int32_t group)
{
    if (group == 1) return item.ItemType == kItemHead;
    if (group == 2) return item.ItemType == kItemBody;
    if (group == 13) return item.ItemType == kItemAccessory;
    // Weapon groups lie 2 above the weapon types, so group 3 is type 1 and group 12 is type 10.
    return item.ItemType == kItemWeapon && item.WeaponType == group - 2;
}

bool usesMagic(std::int32_t classId)
{
    const UnitParam param = GameData::getInstance()->tables().unitParam(classId);
    return param.matt > param.att;
}

bool isTank(std::int32_t classId)
{
    // Class 1 closes the tank ladder as its fallback, so it is kept out here; otherwise it would
    // get the tank bonus in itemScore.
    return std::find(kTank.begin(), kTank.end(), classId) != kTank.end() && classId != 1;
}

} // namespace

double itemScore(const Item& item, std::int32_t classId)
{
    const bool magic = usesMagic(classId);
    // The kind of attack the class is stronger in weighs eight times the other. An item with
    // attack 10 and nothing else is worth 80 to a physical class and 10 to a magic one.
    double score = item.hp + (magic ? 1.0 : 8.0) * item.attack + (magic ? 8.0 : 1.0) * item.magic
        + 150.0 * (item.defence + item.magicDefence) + 300.0 * item.speed;
    switch (item.specialSkill) {
    case 10:
        // The penalty ranks such an item behind ordinary ones for a class that is no tank, yet it
        // is not a ban: bestItem still takes it when nothing else fits.
        score += isTank(classId) ? 500.0 : -1e9;
        break;
    case 17:
        score += 0.2 * 1000.0;
        break;
    case 18:
        score += magic ? 0.0 : 400.0;
        break;
    case 19:
        score += magic ? 400.0 : 0.0;
        break;
    case 0:
        break;
    default:
        score += 100.0;
        break;
    }
    return score;
}

namespace {

// Equipment on offer by a stage: each base item with the highest level
// the shops or the rewards of the stages before give it.
std::map<std::int32_t, std::int32_t> itemsOffered(int region, int stage)
{
    std::map<std::int32_t, std::int32_t> offered;
    const auto offer = [&](std::int32_t baseId, std::int32_t level) {
        // A base id not seen before starts at 0, so its first offer sets the level; later offers
        // can raise it but not lower it.
        std::int32_t& best = offered[baseId];
        best = std::max(best, level);
    };
    const int index = getStageIndex(region, stage);
    const std::int32_t shopLevel = std::max(1, shopItemLevelBound(index));
    for (std::int32_t group = 0; group < 8; ++group) {
        for (int column = 0; column < kShopColumns; ++column) {
            if (const std::int32_t id = getShopStockItemId(group, column)) offer(id, shopLevel);
        }
    }
    // Rewards: every item of the groups of the stages cleared before, at
    // one level below the best tier their wave totals reach (the best
    // tier itself is a rare draw).
    for (int earlier = 0; earlier < index; ++earlier) {
        const int r = findStageRegion(earlier);
        // Turns the campaign-wide index back into a stage counted from 1: if a region starts at
        // index 20, index 22 is its stage 3.
        const int s = earlier - getStageIndex(r, 1) + 1;
        const std::int32_t totalWaves = getTotalWaveCount(r, s);
        // The draw passed in returns its lower bound, so no chance enters the level. The floor of
        // 1 keeps the result a usable item level after one is taken off.
        const std::int32_t level
            = std::max(1, rollRewardLevel(totalWaves, [](int low, int) { return low; }) - 1);
        for (const std::int32_t group : getRewardGroups(earlier, {})) {
            for (const auto& [itemId, item] : GameData::getInstance()->tables().items()) {
                if (inRewardGroup(item, group)) offer(itemId, group == 13 ? 1 : level);
            }
        }
    }
    return offered;
}

// The best item of a kind the unit may wear, or none.
Item* bestItem(const std::map<std::int32_t, std::int32_t>& offered, std::int32_t type,
               std::int32_t weaponType, std::int32_t classId, std::int32_t unitLevel)
{
    Item* best = nullptr;
    double bestScore = 0.0;
    // A base item yields at most one candidate, at the highest offered level the unit may wear;
    // lower levels are not scored against it. Equal scores keep the lower base id, since the map
    // is ordered and only a greater score replaces the best.
    for (const auto& [baseId, topLevel] : offered) {
        // The item type is the base id divided by 10000, so 20015 is of type 2. Checking it here
        // spares creating items of other kinds.
        if (baseId / 10000 != type) continue;
        for (std::int32_t level = topLevel; level >= 1; --level) {
            Item* item = Item::createWithId(baseId, level, false);
            // A mismatch or a failed creation gives up on this base item, while a level
            // requirement that is too high moves on to the next lower level.
            if (!item || item->type != type || (type == kItemWeapon && item->weaponType != weaponType)) break;
            if (item->getRequiredLevel() > unitLevel) continue;
            const double score = itemScore(*item, classId);
            if (!best || score > bestScore) {
                best = item;
                bestScore = score;
            }
            break;
        }
    }
    return best;
}

// The capacity left decides between the role's classes: the strongest the
// unit has opened that still fits.
std::int32_t pickClass(const Ladder& ladder, ClassLevelSpan levels, std::int32_t room)
{
    // A class level of 0 means not opened. The result is 0 when nothing on the ladder is both open
    // and light enough, and the caller then leaves the unit in its hired class.
    for (const std::int32_t classId : ladder) {
        const UnitParam param = GameData::getInstance()->tables().unitParam(classId);
        if (levels[classId - 1] >= 1 && param.ratio <= room) return classId;
    }
    return 0;
}

} // namespace

const std::vector<std::int32_t>& roleLadder(int place)
{
    return *kRoles[static_cast<std::size_t>(place) % kRoles.size()];
}

std::map<std::int32_t, std::int32_t> careerPath(std::int32_t classId)
{
    // Classes 1 and 2 are entered up front so that they are there at level 1 even when no rule
    // asks for them; requireLevels can raise them.
    std::map<std::int32_t, std::int32_t> needed = {{1, 1}, {2, 1}};
    requireLevels(classId, 1, needed);
    return needed;
}

std::int32_t careerCost(std::int32_t classId)
{
    std::int32_t cost = 0;
    for (const auto& [step, level] : careerPath(classId)) {
        // The first level in a class is free, so a class needed at 5 costs 4.
        if (step != classId) cost += level - 1;
    }
    return cost;
}

std::vector<std::int32_t> careerClassLevels(std::int32_t classId, std::int32_t level)
{
    const std::int32_t cost = careerCost(classId);
    if (level - 1 < cost) return {};
    std::vector<std::int32_t> levels(kPlayerClassCount, 0);
    for (const auto& [step, needed] : careerPath(classId)) levels[step - 1] = needed;
    // If the path needs class 1 at 5 and class 2 at 3, the cost is 6. A unit of level 7 has then
    // just reached the target class at level 1, and one of level 10 has it at 1 + (10 - 1 - 6) =
    // 4.
    levels[classId - 1] = 1 + (level - 1 - cost);
    // Classes whose rules the path meets on the way open too (at level 1).
    std::array<std::int32_t, kPlayerClassCount> open {};
    // Each class found is marked before the next call, so that rules which build on it can be met
    // too. The loop runs until the call reports 0.
    std::copy(levels.begin(), levels.end(), open.begin());
    while (const std::int32_t opened = checkNewClassOpen(open)) open[opened - 1] = 1;
    return {open.begin(), open.end()};
}

std::int32_t expectedRankLevel(int region, int stage)
{
    std::int64_t points = 0;
    const int index = getStageIndex(region, stage);
    // The stage asked about is left out, so the first stage of the campaign starts from 0 points.
    for (int earlier = 0; earlier < index; ++earlier) {
        const int r = findStageRegion(earlier);
        const int s = earlier - getStageIndex(r, 1) + 1;
        RewardInput input;
        input.region = r;
        input.stage = s;
        input.cleared = true;
        input.waves = countWaves(r, s, getStageWaveCount(r, s), true);
        points += computeRewardAmounts(input).points;
    }
    // The sum is kept in 64 bits and capped before it is narrowed to 32.
    return getRankLevel(static_cast<std::int32_t>(std::min<std::int64_t>(points, kMaxRankPoints)));
}

void completeUnitRecord(UnitRecord& record, const std::vector<std::int32_t>& ownedMacroCodes)
{
    // The skill list is rebuilt from nothing, so skills the record held before are dropped. Growth
    // and equipment are not changed here but are part of the record the macro unit loads, so
    // callers fill them in first.
    record.skills.assign(std::begin(kBaseSkills), std::end(kBaseSkills));
    for (std::int32_t classId = 1; classId <= kPlayerClassCount; ++classId) {
        const ClassData* data = findClassData(classId);
        const std::int32_t classLevel = record.classLevels[classId - 1];
        if (!data || classLevel < 1) continue;
        for (const std::int32_t skill : data->skills) {
            if (skill != 0 && getSkillInfo(skill).requiredLevel <= classLevel) record.skills.push_back(skill);
        }
    }
    std::sort(record.skills.begin(), record.skills.end());
    // unique removes only neighbouring duplicates, hence the sort before it.
    record.skills.erase(std::unique(record.skills.begin(), record.skills.end()), record.skills.end());

    // A temporary unit makes the macro choice, and the result is copied back into the record. It
    // is loaded after the skills are rebuilt so that it gets the new list. If creation fails, the
    // skills are updated but conditions and actions keep their old values.
    Unit* unit
        = Unit::create(record.classId, kSidePlayer, record.unitId, ember::Vec2::ZERO, record.level, true);
    if (!unit) return;
    unit->loadRecord(record);
    unit->setBestMacros(ownedMacroCodes);
    std::copy(std::begin(unit->macroConditions), std::end(unit->macroConditions), record.conditions.begin());
    std::copy(std::begin(unit->macroActions), std::end(unit->macroActions), record.actions.begin());
}

std::string formationClasses(const std::vector<FormationEntry>& formation)
{
    std::string classes;
    for (const FormationEntry& place : formation) {
        if (!classes.empty()) classes += ' ';
        classes += std::to_string(place.classId);
    }
    return classes;
}

std::vector<FormationEntry> placeFormation(const std::vector<UnitRecord>& units)
{
    static constexpr int kRowOrder[kFormationRows] = {1, 2, 0, 3};
    std::vector<std::pair<int, int>> front, back;
    for (int x = 0; x < kFormationColumns; ++x) {
        for (const int y : kRowOrder) front.emplace_back(x, y);
    }
    // Melee units fill column 0 first, in rows 1, 2, 0, 3, then column 1. Ranged ones read the
    // same list backwards, from column 2 in rows 3, 0, 2, 1. Both lists hold all twelve tiles, so
    // a surplus of one kind spills toward the other side and no unit within the limit goes without
    // a place.
    back.assign(front.rbegin(), front.rend());
    std::vector<std::pair<int, int>> taken;
    std::vector<FormationEntry> formation;
    for (const UnitRecord& unit : units) {
        if (formation.size() >= static_cast<std::size_t>(kMaxFormationUnits)) break;
        const bool melee = GameData::getInstance()->tables().unitParam(unit.classId).range <= 1;
        for (const auto& tile : melee ? front : back) {
            if (std::find(taken.begin(), taken.end(), tile) != taken.end()) continue;
            taken.push_back(tile);
            formation.push_back({unit.classId, unit.unitId, tile.first, tile.second});
            break;
        }
    }
    return formation;
}

PartyPlan buildExpectedParty(const PartyRequest& request)
{
    PartyPlan plan;
    plan.rankLevel = expectedRankLevel(request.region, request.stage);
    plan.capacity = getFormationCapacity(plan.rankLevel);
    plan.ownedMacroCodes = GameData::getInstance()->conditionCodes;
    plan.ownedMacroCodes.insert(plan.ownedMacroCodes.begin(), 0);
    const std::int32_t level = std::clamp(request.level, 1, kMaxUnitLevel);
    const std::map<std::int32_t, std::int32_t> offered = itemsOffered(request.region, request.stage);

    // The party the campaign's player fields: as many units as the
    // formation holds at their hiring weight, grown together until the
    // party stands at the level, then, place by place, each in the
    // strongest class of its ladder it has opened that the formation still
    // holds. A featured class heads the party at the level, aimed at from
    // the unit's first level.
    struct Member
    {
        std::int32_t classId = 0;
        std::int32_t level = 1;
        ClassLevelArray levels {};
        int place = -1;
    };
    const auto ratioOf = [](std::int32_t classId) {
        return GameData::getInstance()->tables().unitParam(classId).ratio;
    };
    std::vector<Member> units;
    std::int32_t weight = 0;
    if (request.featuredClass >= 1 && request.featuredClass <= kPlayerClassCount) {
        // An empty path means the level does not reach the class; no featured unit is placed then,
        // and the hired ones have the full capacity.
        const std::vector<std::int32_t> path = careerClassLevels(request.featuredClass, level);
        Member featured {request.featuredClass, level, {}, -1};
        std::copy(path.begin(), path.end(), featured.levels.begin());
        for (int copy = 0; copy < request.featuredCount && !path.empty(); ++copy) {
            if (weight + ratioOf(featured.classId) > plan.capacity) break;
            units.push_back(featured);
            weight += ratioOf(featured.classId);
        }
    }
    int hired = 0;
    // Hiring stops at the first unit that does not fit, even if a later one would be lighter.
    // Featured units already count in both the weight and the twelve places.
    while (units.size() + static_cast<std::size_t>(hired) < static_cast<std::size_t>(kMaxFormationUnits)
           && weight + ratioOf(hireClass(hired)) <= plan.capacity) {
        weight += ratioOf(hireClass(hired));
        ++hired;
    }
    const std::vector<GrownUnit> grown = growParty(hired, level);
    for (int place = 0; place < static_cast<int>(grown.size()); ++place) {
        const GrownUnit& unit = grown[static_cast<std::size_t>(place)];
        // The place is the hiring order from 0, not the position in units. Featured members stand
        // in front with place -1, which exempts them from the class change below.
        units.push_back({hireClass(place), unit.level, unit.classLevels, place});
    }
    for (Member& unit : units) {
        if (unit.place < 0) continue;
        // The unit's own weight is handed back before choosing. With capacity 20, weight 18 and a
        // unit of 2 there is room for 4; taking a class of 4 brings the weight to 20, and the next
        // unit of 2 can then take a class of 2 at most. The total so stays within the capacity.
        const std::int32_t room = plan.capacity - weight + ratioOf(unit.classId);
        if (const std::int32_t classId = pickClass(roleLadder(unit.place), unit.levels, room)) {
            weight += ratioOf(classId) - ratioOf(unit.classId);
            unit.classId = classId;
        }
    }

    std::int32_t unitId = kFirstUnitId;
    for (const Member& unit : units) {
        const std::int32_t classId = unit.classId;
        UnitRecord record;
        record.classId = classId;
        record.unitId = unitId++;
        record.level = unit.level;
        record.classLevels = unit.levels;
        // Growth comes from the levels gained in each class.
        for (std::int32_t c = 1; c <= kPlayerClassCount; ++c) {
            // The first level in a class gives no growth: level 5 adds four times the class's
            // gains, and a class merely opened adds nothing.
            const std::int32_t gained = record.classLevels[c - 1] - 1;
            if (gained < 1) continue;
            const UnitParam p = GameData::getInstance()->tables().unitParam(c);
            // The order has to match the slots of record.growth, and kStatCount must not exceed
            // these seven entries, or the loop reads past them.
            const float ups[] = {p.up_hp, p.up_att, p.up_matt, p.up_def, p.up_mdef, p.up_cri, p.up_speed};
            for (int stat = 0; stat < kStatCount; ++stat)
                record.growth[stat] += ups[stat] * static_cast<float>(gained);
        }
        const std::int32_t weaponType = findClassData(classId) ? findClassData(classId)->weaponType : 0;
        // The position in this list is the equipment slot, so its order has to follow the slot
        // numbers. A slot with no wearable item keeps its default record.
        const std::int32_t types[] = {kItemHead, kItemBody, kItemWeapon, kItemAccessory};
        for (int slot = 0; slot < kEquipSlotCount; ++slot) {
            if (Item* item = bestItem(offered, types[slot], weaponType, classId, record.level)) {
                record.equipment[slot] = UserData::makeItemRecord(item);
            }
        }
        completeUnitRecord(record, plan.ownedMacroCodes);
        plan.roster.push_back(record);
    }
    // Tiles go out in roster order, so featured units get the first choice.
    plan.formation = placeFormation(plan.roster);
    return plan;
}

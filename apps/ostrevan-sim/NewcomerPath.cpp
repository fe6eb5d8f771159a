/*
 * Plays the first region's stages in order, once per seed, gathers what each stage cost, then
 * prints the figures as a table and tests them against two limits. Gear, levels and gold live in
 * the shared UserData and carry over from battle to battle, so the stages of one road cannot be
 * reordered or run side by side. Between battles the save is dressed and levelled, fightStage
 * fights with it, and the reward callback pays into it. The report's rows are made up front, and a
 * seed adds one visit to each row it reaches.
 */
#include "NewcomerPath.h"

#include <algorithm>
#include <numeric>

#include "CareerPolicy.h"
#include "DesignCurve.h"
#include "FirstBattle.h"
#include "SimEnvironment.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/math/Vec2.h"
#include "game/model/CampaignTables.h"
#include "game/model/ClassUnlock.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/model/Item.h"
#include "game/model/NewGame.h"
#include "game/model/Unit.h"
#include "game/result/BattleRewards.h"
#include "game/save/UserData.h"

namespace {

constexpr int kFirstRegion = 1;

// Whether the bag's item is one the new game put there (an item's id holds
// its level as well as its base).
bool isKitItem(const ItemRecord& record)
{
    // The kit table is turned into real items first, because a record's id has the level in it and
    // would not match the table's bare id. A kit entry that makes no item matches nothing.
    return std::any_of(std::begin(kStartingBag), std::end(kStartingBag), [&](const StartingItems& kit) {
        const Item* made = Item::createWithId(kit.itemId, kStartingItemLevel, false);
        return made && made->itemId == record.itemId;
    });
}

// What is left of the new game's kit in the bag, each piece on the first
// unit (in roster order) whose slot for it is empty.
void dressInKit(UserData& user)
{
    // Battle loot in the bag is passed over, since isKitItem lets through the new game's pieces
    // and no others. Units earlier in the roster are served first, so with one cap left and two
    // bare heads the first unit gets it.
    for (UnitRecord& record : user.roster) {
        std::size_t index = 0;
        while (index < user.inventory.size()) {
            const ItemRecord& bagged = user.inventory[index];
            Item* item = isKitItem(bagged) ? Item::createWithRecord(bagged, false) : nullptr;
            // Item types from kItemHead to kItemAccessory map to equipment[type - 1], and an
            // itemId of 0 marks an empty slot. The slot has to be empty because wearFromBag puts a
            // displaced piece back in the bag, which could keep this loop from ending.
            const bool slotEmpty = item && item->type >= kItemHead && item->type <= kItemAccessory &&
                                   record.equipment[item->type - 1].itemId == 0;
            // A piece worn leaves the bag: the same index holds the next.
            if (!slotEmpty || !wearFromBag(user, record, index)) ++index;
        }
    }
    // The Item objects made above were needed just for their ids and types; the save holds
    // records, so they can go.
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Reads the roster's records, not the Unit objects buyLevels works on, so a bought level counts
// here once updateUnitRecord has written it back.
std::int32_t partyLevel(const UserData& user)
{
    std::vector<std::int32_t> levels;
    for (const UnitRecord& record : user.roster) levels.push_back(record.level);
    return partyLevelOf(std::move(levels));
}

// Levels one at a time, always the cheapest in the party, while the gold
// pays and (with `upTo` above 0) until the party stands at that level. A
// level costs the unit's cost in its class and may open a class, as on the
// status panel.
void buyLevels(UserData& user, std::int32_t upTo)
{
    std::vector<Unit*> units;
    for (const UnitRecord& record : user.roster) {
        // One Unit per record is built once and kept through all the purchases, because its cost
        // changes as it levels. If one cannot be made, nothing has been bought yet and the save
        // stays as it was.
        Unit* unit = Unit::create(record.classId, kSidePlayer, record.unitId, ember::Vec2::ZERO, record.level, true);
        if (!unit) return;
        unit->loadRecord(record);
        units.push_back(unit);
    }
    // With `upTo` at 0 the level test drops out, and the loop ends when no unit can be levelled or
    // the gold runs short.
    while (upTo <= 0 || partyLevel(user) < upTo) {
        Unit* cheapest = nullptr;
        for (Unit* unit : units) {
            if (unit->level >= kMaxUnitLevel || unit->cost < 1) continue;
            // The strict comparison gives a tie to the unit earlier in the roster: with costs 40,
            // 25 and 25 the second unit levels first.
            if (!cheapest || unit->cost < cheapest->cost) cheapest = unit;
        }
        // If the cheapest level is too dear, so are the others, so the loop can stop here. With
        // costs 40 and 25 and 30 gold, the second unit levels and leaves 5; the next pass stops
        // unless a level now costs 5 or less.
        if (!cheapest || static_cast<double>(cheapest->cost) > user.getGold()) break;
        // Paid before levelUp, which may change the cost.
        user.addGold(-static_cast<double>(cheapest->cost));
        cheapest->levelUp();
        cheapest->updateStatus();
        const std::int32_t opened = checkNewClassOpen(*cheapest);
        // Class ids start at 1 and the array at 0; the range test also keeps a result that names
        // no player class from being used as an index.
        if (opened >= 1 && opened <= kPlayerClassCount) cheapest->classLevels[opened - 1] = 1;
        user.updateUnitRecord(*cheapest);
    }
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Seeds' visits in which the stage's first battle was won.
int countWins(const std::vector<NewcomerVisit>& visits)
{
    // A stage won on a later try does not count here.
    return static_cast<int>(std::count_if(visits.begin(), visits.end(),
                                          [](const NewcomerVisit& visit) { return visit.firstBattle.cleared; }));
}

} // namespace

int NewcomerStage::firstWins() const
{
    return countWins(visits);
}

double NewcomerStage::meanLosses() const
{
    // A stage no seed reached has no visits, and 0 stands in for a division by zero. The mean is
    // over the seeds that came this far: losses of 0, 1 and 1 give 0.67, however many roads ended
    // earlier.
    if (visits.empty()) return 0.0;
    const double sum = std::accumulate(visits.begin(), visits.end(), 0.0, [](double total, const NewcomerVisit& visit) {
        return total + visit.firstBattle.losses;
    });
    return sum / static_cast<double>(visits.size());
}

int NewcomerStage::mostLosses() const
{
    int most = 0;
    for (const NewcomerVisit& visit : visits) most = std::max<int>(most, visit.firstBattle.losses);
    return most;
}

double NewcomerStage::meanPartyLevel() const
{
    if (visits.empty()) return 0.0;
    const double sum = std::accumulate(visits.begin(), visits.end(), 0.0, [](double total, const NewcomerVisit& visit) {
        return total + visit.partyLevel;
    });
    return sum / static_cast<double>(visits.size());
}

NewcomerReport walkNewcomerRoads(SimEnvironment& env, const DesignCurve& curve, const NewcomerOptions& options)
{
    NewcomerReport report;
    report.seeds = options.seeds;
    const int regionStages = getRegionStageCount(kFirstRegion);
    // A lastStage past the region's end is cut to the region's last stage.
    const int stages = options.lastStage > 0 ? std::min(options.lastStage, regionStages) : regionStages;
    for (int stage = 1; stage <= stages; ++stage) {
        NewcomerStage row;
        row.region = kFirstRegion;
        row.stage = stage;
        row.expectedLevel = curve.expectedLevel(kFirstRegion, stage);
        report.stages.push_back(row);
    }
    UserData* user = UserData::getInstance();
    for (int i = 0; i < options.seeds; ++i) {
        const std::uint32_t seed = options.firstSeed + static_cast<std::uint32_t>(i);
        // Seeded before the stage values are rolled and the party is made, so that whatever these
        // draw from the shared generator repeats for the same seed.
        GameRandom::shared().seed(seed);
        GameData::getInstance()->rollStageValues();
        fieldTutorialParty(env);
        // Counts the battles of the whole road, not of one stage, so a repeated stage gets a new
        // battle seed.
        std::uint32_t battle = 0;
        for (NewcomerStage& row : report.stages) {
            const std::int32_t cap = options.levels == NewcomerLevels::TableLevel ? row.expectedLevel : 0;
            if (row.stage > 1) dressInKit(*user);
            NewcomerVisit visit;
            // Ends at the first win or after mostBattles tries; the gold of a lost try is spent by
            // buyLevels before the next one.
            while (!visit.cleared && visit.battles < options.mostBattles) {
                // The first battle is fought as the tutorial leaves the party.
                if (row.stage > 1 || visit.battles > 0) buyLevels(*user, cap);
                if (visit.battles == 0) visit.partyLevel = partyLevel(*user);
                StageLimits limits;
                limits.battleSpeed = options.speed;
                limits.trace = options.trace;
                // Seed 2's third battle runs with 2 * 7919 + 2 = 15840. Neighbouring seeds lie
                // 7919 apart, so their roads share no battle seed unless one runs that long. The
                // callback pays out wins and losses alike, before the next purchase.
                const StageOutcome outcome = fightStage(kFirstRegion, row.stage, seed * 7919u + battle++, limits,
                                                        [](BattleRewards& rewards) {
                                                            rewards.grant();
                                                            rewards.commitResult();
                                                        });
                ember::PoolManager::getInstance()->getCurrentPool()->clear();
                if (visit.battles == 0) visit.firstBattle = outcome;
                ++visit.battles;
                visit.cleared = outcome.cleared;
            }
            row.visits.push_back(visit);
            // The visit is stored before the road ends, so the lost stage keeps its figures while
            // later rows get nothing from this seed.
            if (!visit.cleared) break;
        }
    }
    return report;
}

void printNewcomerReport(std::FILE* out, const NewcomerReport& report)
{
    std::fprintf(out, "%-6s %6s %7s %10s %11s %10s %8s %8s\n", "stage", "table", "level", "first won", "lost (mean)",
                 "lost most", "battles", "cleared");
    for (const NewcomerStage& row : report.stages) {
        // Battles include repeats, so 10 visits with two stages fought twice show 12.
        int battles = 0, cleared = 0;
        for (const NewcomerVisit& visit : row.visits) {
            battles += visit.battles;
            cleared += visit.cleared ? 1 : 0;
        }
        char name[16], won[24], clearedText[24];
        std::snprintf(name, sizeof name, "%d-%d", row.region, row.stage);
        // The share is of the seeds that reached the stage, while checkNewcomerRoad measures the
        // same wins against all seeds.
        std::snprintf(won, sizeof won, "%d/%d", row.firstWins(), static_cast<int>(row.visits.size()));
        std::snprintf(clearedText, sizeof clearedText, "%d/%d", cleared, static_cast<int>(row.visits.size()));
        std::fprintf(out, "%-6s %6d %7.1f %10s %11.2f %10d %8d %8s\n", name, row.expectedLevel, row.meanPartyLevel(),
                     won, row.meanLosses(), row.mostLosses(), battles, clearedText);
    }
    std::fflush(out);
}

std::vector<std::string> checkNewcomerRoad(const NewcomerReport& report, double share, double moreLosses)
{
    std::vector<std::string> problems;
    double costliest = 0.0;
    for (const NewcomerStage& row : report.stages) {
        const int wins = row.firstWins();
        // With a share of 0.9 and 10 seeds, 9 wins pass and 8 are reported.
        if (wins < share * report.seeds) {
            char line[120];
            std::snprintf(line, sizeof line, "stage %d-%d: first battles won in %d of %d seeds (at least %.0f%%)",
                          row.region, row.stage, wins, report.seeds, share * 100);
            problems.push_back(line);
        }
        // The last row is told apart by its address, and being last it meets a `costliest` that
        // already covers the others. If that is 1.2 and moreLosses 0.5, a last stage at 1.8 is
        // reported and one at 1.6 is not.
        if (&row != &report.stages.back()) {
            costliest = std::max(costliest, row.meanLosses());
        } else if (row.meanLosses() > costliest + moreLosses) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "stage %d-%d: %.2f units lost on average, the region's other stages at most %.2f (+%.1f)",
                          row.region, row.stage, row.meanLosses(), costliest, moreLosses);
            problems.push_back(line);
        }
    }
    return problems;
}

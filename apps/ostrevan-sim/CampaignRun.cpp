/*
 * Plays the campaign stage by stage from a new game and reports how the party stood at each stage.
 * playCampaign resets and seeds the game, has CampaignPlayer::prepare spend the gold before each
 * battle, fights through fightStage and adds one row per stage to the report. Gold, roster,
 * inventory and formation live in the shared UserData, so what a battle grants is what the next
 * prepare spends. Units and items are short-lived objects built from saved records: a change to
 * one lasts only if it is written back, and no pointer to one may be kept across a clearing of the
 * autorelease pool.
 */
#include "CampaignRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "CareerPolicy.h"
#include "ExpectedParty.h"
#include "SimEnvironment.h"
#include "StageRun.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/math/Vec2.h"
#include "game/gate/ItemShopStock.h"
#include "game/model/CampaignTables.h"
#include "game/model/ClassUnlock.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/model/Item.h"
#include "game/model/RankTables.h"
#include "game/model/Stages.h"
#include "game/model/Unit.h"
#include "game/result/BattleRewards.h"
#include "game/save/UserData.h"

namespace {

// Caps the mostUnits option: asking for 20 still gives 12.
constexpr int kMaxPartyUnits = 12;
// A class's cost times this is its hire price, so a class of cost 10 hires for 1240 gold.
constexpr std::int32_t kHirePriceFactor = 124;

// The class's weight in the formation; the roster's sum is compared with formationCapacity before
// a hire or a class change.
std::int32_t ratioOf(std::int32_t classId)
{
    return GameData::getInstance()->tables().unitParam(classId).ratio;
}

// As the formation screen charges a class change.
double classChangePrice(const UnitRecord& record, std::int32_t classId)
{
    // Class ids count from 1 and classLevels from index 0, so a classId of 0 must not get here.
    return static_cast<double>(getClassChangePrice(classId, record.classLevels[classId - 1]));
}

// The unit is a working copy: changes to it have to go back through updateUnitRecord or a write to
// the record. It can be null, which the callers check.
Unit* unitOf(const UnitRecord& record)
{
    Unit* unit
        = Unit::create(record.classId, kSidePlayer, record.unitId, ember::Vec2::ZERO, record.level, true);
    if (unit) unit->loadRecord(record);
    return unit;
}

// Weighs the whole roster because prepare places the formation from the whole roster, with no
// bench.
std::int32_t formationWeight(const std::vector<UnitRecord>& roster)
{
    std::int32_t weight = 0;
    for (const UnitRecord& unit : roster) weight += ratioOf(unit.classId);
    return weight;
}

// A unit exactly at the required level may wear the item. The weapon type is compared for weapons
// only.
bool wearable(const Item& item, const Unit& unit)
{
    return item.type >= kItemHead && item.type <= kItemAccessory && item.getRequiredLevel() <= unit.level
        && (item.type != kItemWeapon || item.weaponType == unit.weaponType);
}

// An empty slot scores 0, so an item has to score above 0 to fill it.
double slotScore(const Unit& unit, int slot)
{
    const Item* worn = unit.getEquipment(static_cast<EquipSlot>(slot));
    return worn ? itemScore(*worn, unit.classId) : 0.0;
}

class CampaignPlayer
{
public:
    explicit CampaignPlayer(int mostUnits)
        : _user(UserData::getInstance()), _mostUnits(std::min(mostUnits, kMaxPartyUnits))
    {}

    // The order decides who gets the gold. Rank comes first because hiring and class changes are
    // held to the capacity it sets. Dressing comes before selling so that only leftovers are sold,
    // and selling before buying so that the proceeds pay for the shop. Levels take what remains.
    void prepare(int region, int stage)
    {
        updateRank();
        hire();
        std::vector<UnitRecord>& roster = _user->roster;
        changeClasses();
        for (UnitRecord& record : roster) wearFromInventory(record);
        sellLeftovers();
        const auto offers = shopOffers(region, stage);
        for (UnitRecord& record : roster) buyFromShop(record, offers);
        levelUnits();
        // A level may have opened a class of the ladder.
        changeClasses();
        // Units that gained levels may now wear items kept back earlier, and items replaced by
        // shop purchases are free for others.
        for (UnitRecord& record : roster) wearFromInventory(record);
        // Rebuilt last, since the placement has to see the final classes and equipment.
        _user->formations = {};
        _user->currentFormation = 0;
        _user->formations[0] = placeFormation(roster);
    }

    // Public because playCampaign also calls it after a stage, so that the row shows the rank with
    // the points just won.
    void updateRank()
    {
        _user->rankLevel = getRankLevel(capRankPoints(_user->rankPoints));
        _user->formationCapacity = getFormationCapacity(_user->rankLevel);
    }

private:
    // Hires until the first unit that does not fit or cannot be paid; it does not look for a
    // cheaper one.
    void hire()
    {
        while (_user->roster.size() < static_cast<std::size_t>(_mostUnits)) {
            // The new unit's index in the roster, which picks its role: with 4 units hired, the
            // next takes place 4.
            const int place = static_cast<int>(_user->roster.size());
            const std::int32_t classId = hireClass(place);
            const UnitParam param = GameData::getInstance()->tables().unitParam(classId);
            const double price = static_cast<double>(param.cost) * kHirePriceFactor;
            // Filling the capacity exactly is allowed: at weight 18 of 20, a class of ratio 2 fits
            // and one of ratio 3 does not.
            if (formationWeight(_user->roster) + param.ratio > _user->formationCapacity
                || _user->getGold() < price)
                return;
            // Gold is taken only after the unit was added, so a refused hire costs nothing. The
            // line after the payment relies on the new unit being last in the roster.
            if (!_user->addUnit(classId, "hired")) return;
            _user->addGold(-price);
            completeUnitRecord(_user->roster.back(), _user->ownedMacroCodes);
        }
    }

    // Units go in roster order, so earlier places have first call on gold and spare capacity.
    void changeClasses()
    {
        std::vector<UnitRecord>& roster = _user->roster;
        for (std::size_t place = 0; place < roster.size(); ++place)
            changeClass(roster[place], wantedClass(roster[place].classLevels, static_cast<int>(place)));
    }

    void changeClass(UnitRecord& record, std::int32_t wanted)
    {
        if (wanted == record.classId) return;
        // The roster's weight with this unit swapped: 20 in total, leaving a class of ratio 2 for
        // one of 3, gives 21.
        const std::int32_t weight
            = formationWeight(_user->roster) - ratioOf(record.classId) + ratioOf(wanted);
        const double price = classChangePrice(record, wanted);
        // A change that is too heavy or too dear leaves the unit as it is; the next pass tries
        // again.
        if (weight > _user->formationCapacity || _user->getGold() < price) return;
        _user->addGold(-price);
        settleClass(record, wanted);
    }

    // The unit in `classId` as the formation screen leaves it.
    void settleClass(UnitRecord& record, std::int32_t classId)
    {
        // Takes no gold: the caller pays first, which lets levelUnits settle a price it has kept
        // back.
        Unit* unit = unitOf(record);
        if (!unit) return;
        // The class is set and its data loaded before the weapon check, which compares against the
        // new class's weapon type.
        unit->classId = classId;
        unit->setClassData();
        // A weapon of another type goes back to the inventory.
        Item* weapon = unit->getEquipment(kSlotWeapon);
        if (weapon && weapon->weaponType != unit->weaponType) {
            _user->inventory.push_back(UserData::makeItemRecord(weapon));
            unit->setEquipment(kSlotWeapon, nullptr);
        }
        record.classId = classId;
        _user->updateUnitRecord(*unit);
        completeUnitRecord(record, _user->ownedMacroCodes);
    }

    // Updates the live unit as well as the record, so that later scoring of the same unit sees the
    // new item. The old item returns to the inventory only while there is room below
    // kMaxInventoryItems.
    void equip(UnitRecord& record, Unit& unit, int slot, Item* item)
    {
        if (Item* old = unit.getEquipment(static_cast<EquipSlot>(slot))) {
            if (_user->inventory.size() < static_cast<std::size_t>(kMaxInventoryItems)) {
                _user->inventory.push_back(UserData::makeItemRecord(old));
            }
        }
        unit.setEquipment(static_cast<EquipSlot>(slot), item);
        record.equipment[slot] = UserData::makeItemRecord(item);
    }

    // Units dress one after another, so an earlier unit takes an item before a later one can
    // compare it.
    void wearFromInventory(UnitRecord& record)
    {
        Unit* unit = unitOf(record);
        if (!unit) return;
        for (int slot = 0; slot < kEquipSlotCount; ++slot) {
            int best = -1;
            // Starting from the worn item's score with a strict comparison means an equal item is
            // never swapped in; among equal finds the first in the inventory wins.
            double bestScore = slotScore(*unit, slot);
            for (std::size_t i = 0; i < _user->inventory.size(); ++i) {
                Item* item = Item::createWithRecord(_user->inventory[i], false);
                // Item types are numbered one above their slots: slot 0 takes type 1.
                if (!item || item->type != slot + 1 || !wearable(*item, *unit)) continue;
                const double score = itemScore(*item, unit->classId);
                if (score > bestScore) {
                    best = static_cast<int>(i);
                    bestScore = score;
                }
            }
            if (best < 0) continue;
            // The item is built before its record is erased, and the erase comes before equip so
            // that the old item can use the freed room.
            Item* item = Item::createWithRecord(_user->inventory[best], false);
            _user->inventory.erase(_user->inventory.begin() + best);
            equip(record, *unit, slot, item);
        }
    }

    // What nobody wears after dressing goes for its sell price (the result
    // screen opens no pack into a full inventory), except items the party
    // is not yet of the level to wear.
    void sellLeftovers()
    {
        // With a highest unit level of 28, an item that requires 30 is kept and one that requires
        // 28 is sold.
        std::int32_t highest = 0;
        for (const UnitRecord& record : _user->roster) highest = std::max(highest, record.level);
        std::vector<ItemRecord> kept;
        for (const ItemRecord& record : _user->inventory) {
            Item* item = Item::createWithRecord(record, false);
            if (item && item->type >= kItemHead && item->type <= kItemAccessory
                && item->getRequiredLevel() <= highest) {
                _user->addGold(item->getSellPrice());
            } else {
                // Also keeps records that give no item and types that are not worn.
                kept.push_back(record);
            }
        }
        _user->inventory = std::move(kept);
    }

    // Every gate's shop up to the stage: each offered base item at the
    // highest level a shop stocks it.
    std::vector<std::pair<std::int32_t, std::int32_t>> shopOffers(int region, int stage) const
    {
        GameData* game = GameData::getInstance();
        const int last = getShopStageIndex(region, stage);
        // A new id starts at level 0 in the map, so max takes the first level found and later only
        // a higher one: stocked at 5 and then at 12, the item is offered at 12.
        std::map<std::int32_t, std::int32_t> best;
        for (int index = 0; index <= last; ++index) {
            for (int column = 0; column < kShopColumns; ++column) {
                const std::int32_t id = getShopStockItemId(game->shopItemSet[index], column);
                // Id 0 marks a column with nothing to sell.
                if (id) best[id] = std::max(best[id], game->shopItemLevel[index]);
            }
        }
        return {best.begin(), best.end()};
    }

    // Slots are filled in order and the gold is read again for each candidate, so an early slot's
    // purchase can leave later ones without.
    void buyFromShop(UnitRecord& record, const std::vector<std::pair<std::int32_t, std::int32_t>>& offers)
    {
        Unit* unit = unitOf(record);
        if (!unit) return;
        for (int slot = 0; slot < kEquipSlotCount; ++slot) {
            Item* best = nullptr;
            double bestScore = slotScore(*unit, slot);
            for (const auto& [id, level] : offers) {
                Item* item = Item::createWithId(id, level, false);
                if (!item || item->type != slot + 1 || !wearable(*item, *unit)) continue;
                const double score = itemScore(*item, unit->classId);
                // The price is part of the choice: when the best item is too dear, the best
                // affordable one that still beats the worn item is bought.
                if (score > bestScore && item->getBuyPrice() <= _user->getGold()) {
                    best = item;
                    bestScore = score;
                }
            }
            if (!best) continue;
            _user->addGold(-best->getBuyPrice());
            equip(record, *unit, slot, best);
        }
    }

    // The leading :: reaches the free function, which this method's name would otherwise hide. The
    // probe is thrown away, so its altered statistics never reach the record. Without a unit the
    // offer has class 0, meaning none.
    LevelOffer cheapestLevel(const UnitRecord& record, int place, std::int32_t fightClass) const
    {
        Unit* probe = unitOf(record);
        return probe ? ::cheapestLevel(*probe, place, fightClass) : LevelOffer {};
    }

    // One level at a time, always the cheapest on offer in the party; the
    // price of every unit's change back to the class it fights in (the
    // formation holds those) is kept back.
    void levelUnits()
    {
        std::vector<UnitRecord>& roster = _user->roster;
        // Taken before the first level, since record.classId then moves to whichever class was
        // levelled. fightClasses, offers and owed share the roster's index.
        std::vector<std::int32_t> fightClasses;
        std::vector<LevelOffer> offers;
        std::vector<double> owed(roster.size(), 0.0);
        double owedTotal = 0.0;
        for (const UnitRecord& record : roster) {
            fightClasses.push_back(record.classId);
            offers.push_back(cheapestLevel(record, static_cast<int>(offers.size()), record.classId));
        }
        const auto backPrice = [&](std::size_t i, std::int32_t classId) {
            return classId == fightClasses[i] ? 0.0 : classChangePrice(roster[i], fightClasses[i]);
        };
        while (!roster.empty()) {
            std::size_t pick = 0;
            for (std::size_t i = 1; i < roster.size(); ++i) {
                // An empty offer has price 0 and would win on price alone, hence the test of the
                // class first.
                if (offers[i].classId != 0 && (offers[pick].classId == 0 || offers[i].price < offers[pick].price))
                    pick = i;
            }
            const LevelOffer offer = offers[pick];
            if (offer.classId == 0) break;
            // The reserve if this level is taken, with the unit's old share replaced. With 500
            // owed in total, 200 of it by this unit, and a new way back of 350, 650 stays
            // reserved, so a level at 400 needs 1050 gold.
            const double kept = owedTotal - owed[pick] + backPrice(pick, offer.classId);
            if (offer.price + kept > _user->getGold()) break;
            UnitRecord& record = roster[pick];
            Unit* unit = unitOf(record);
            if (!unit) break;
            _user->addGold(-offer.price);
            // The class is set before levelUp so that the level counts for the class that was paid
            // for. Each class opened by it is then set to level 1 until checkNewClassOpen returns
            // 0.
            unit->classId = offer.classId;
            unit->levelUp();
            while (const std::int32_t opened = checkNewClassOpen(*unit)) unit->classLevels[opened - 1] = 1;
            _user->updateUnitRecord(*unit);
            record.classId = offer.classId;
            owedTotal -= owed[pick];
            owed[pick] = backPrice(pick, offer.classId);
            owedTotal += owed[pick];
            // Only this unit's offer is stale. Having changed class, it pays no change price for
            // another level in the same class.
            offers[pick] = cheapestLevel(record, static_cast<int>(pick), fightClasses[pick]);
            // Frees the temporary units of this round; nothing taken from the pool is used in the
            // next one.
            ember::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        // The loop never let gold fall below owedTotal, so the ways back can be paid here. Units
        // that stayed in their class owe 0 but are settled too, which completes their records
        // after the levels.
        for (std::size_t i = 0; i < roster.size(); ++i) {
            _user->addGold(-owed[i]);
            settleClass(roster[i], fightClasses[i]);
        }
    }

    UserData* _user;
    int _mostUnits;
};

std::int32_t partyLevel(const std::vector<UnitRecord>& roster)
{
    std::vector<std::int32_t> levels;
    for (const UnitRecord& unit : roster) levels.push_back(unit.level);
    return partyLevelOf(std::move(levels));
}

} // namespace

// Ends at the first stage not cleared within mostBattles, after mostStages, or after the last
// region, and fills wallSeconds on each way out.
CampaignReport playCampaign(const DesignCurve& curve, const CampaignOptions& options, SimEnvironment& env)
{
    const auto started = std::chrono::steady_clock::now();
    CampaignReport report;
    env.newGame();
    // Seeded before rollStageValues, so that whatever the roll draws from the shared generator
    // follows from the seed.
    GameRandom::shared().seed(options.seed);
    GameData::getInstance()->rollStageValues();
    UserData* user = UserData::getInstance();
    user->tutorialProgress = kTutorialFinished;
    // The codes have to be in place before the starting roster's records are completed with them.
    user->ownedMacroCodes = GameData::getInstance()->conditionCodes;
    user->ownedMacroCodes.insert(user->ownedMacroCodes.begin(), 0);
    for (UnitRecord& record : user->roster) completeUnitRecord(record, user->ownedMacroCodes);
    CampaignPlayer player(options.mostUnits);

    std::uint32_t battle = 0;
    // Stops short of kEndlessRegion, however high untilRegion is.
    for (int region = 1; region <= std::min(options.untilRegion, kEndlessRegion - 1); ++region) {
        for (int stage = 1; stage <= getRegionStageCount(region); ++stage) {
            CampaignStage row;
            row.region = region;
            row.stage = stage;
            row.expectedLevel = curve.expectedLevel(region, stage);
            while (!row.cleared && row.battles < options.mostBattles) {
                player.prepare(region, stage);
                // Read after prepare, so it includes the levels bought just before the first
                // battle.
                if (row.battles == 0) row.enteringLevel = partyLevel(user->roster);
                const StageLimits limits {.trace = options.trace};
                // The battle counter runs on through retries and stages, so a retry is not a
                // replay: seed 1 gives 7919, 7920 and so on, seed 2 starts at 15838.
                const StageOutcome outcome = fightStage(region, stage, options.seed * 7919u + battle++, limits,
                                                        [](BattleRewards& rewards) {
                                                            rewards.grant();
                                                            rewards.commitResult();
                                                        });
                ember::PoolManager::getInstance()->getCurrentPool()->clear();
                ++row.battles;
                row.cleared = outcome.cleared;
                row.gameSeconds += outcome.gameSeconds;
            }
            player.updateRank();
            row.partyLevel = partyLevel(user->roster);
            row.units = static_cast<std::int32_t>(user->roster.size());
            row.rankLevel = user->rankLevel;
            row.gold = user->getGold();
            row.classes = formationClasses(user->currentFormationEntries());
            report.stages.push_back(row);
            const std::string name = std::to_string(region) + "-" + std::to_string(stage);
            // An allowance of 0 turns the check off. With 6 allowed, the seventh battle makes a
            // stall, which is noted but does not end the run.
            if (curve.mostTries() > 0 && row.battles > curve.mostTries()) {
                report.stalls.push_back("stage " + name + ": " + std::to_string(row.battles)
                                        + " battles (at most " + std::to_string(curve.mostTries()) + ")");
            }
            const bool enough = options.mostStages > 0
                                && report.stages.size() >= static_cast<std::size_t>(options.mostStages);
            if (!row.cleared || enough) {
                // Left empty when mostStages ended the run, so a set stoppedAt means a stage that
                // was not cleared.
                if (!row.cleared) report.stoppedAt = name;
                report.wallSeconds
                    = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                return report;
            }
        }
    }
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

std::vector<std::string> checkEnteringLevels(const CampaignReport& report, const LevelBand& band)
{
    std::vector<std::string> problems;
    for (const CampaignStage& row : report.stages) {
        if (row.stage != 1 || row.region > band.lastRegion) continue;
        // For an expected level of 15 and a share of 0.3 the band is 10.5 to 19.5. Levels 11 and
        // 19 pass, and the message rounds inwards to show exactly those.
        const double low = row.expectedLevel * (1.0 - band.share);
        const double high = row.expectedLevel * (1.0 + band.share);
        if (row.enteringLevel >= low && row.enteringLevel <= high) continue;
        char line[120];
        std::snprintf(line, sizeof line, "stage %d-1: entered at level %d, the table expects %d (%.0f-%.0f)",
                      row.region, row.enteringLevel, row.expectedLevel, std::ceil(low), std::floor(high));
        problems.push_back(line);
    }
    return problems;
}

void printCampaignReport(std::FILE* out, const CampaignReport& report)
{
    std::fprintf(out, "%-6s %7s %8s %6s %8s %5s %4s %12s %8s  %s\n", "stage", "battles", "entering", "level",
                 "expected", "units", "rank", "gold", "seconds", "party");
    int battles = 0;
    for (const CampaignStage& row : report.stages) {
        battles += row.battles;
        char name[16];
        std::snprintf(name, sizeof name, "%d-%d", row.region, row.stage);
        std::fprintf(out, "%-6s %7d %8d %6d %8d %5d %4d %12.0f %8d  %s\n", name, row.battles, row.enteringLevel,
                     row.partyLevel, row.expectedLevel, row.units, row.rankLevel, row.gold, row.gameSeconds,
                     row.classes.c_str());
    }
    std::fprintf(out, "\n%d battles in %.1f s\n", battles, report.wallSeconds);
    if (!report.stoppedAt.empty())
        std::fprintf(out, "stopped: stage %s was never cleared\n", report.stoppedAt.c_str());
    // Without stalls "none" ends this line; otherwise they follow below, one to a line.
    std::fprintf(out, "stalls (more battles than the design table allows): %s\n",
                 report.stalls.empty() ? "none" : "");
    for (const std::string& stall : report.stalls) std::fprintf(out, "  %s\n", stall.c_str());
    std::fflush(out);
}

void writeCampaignCsv(std::ostream& out, const CampaignReport& report)
{
    out << "region,stage,battles,cleared,entering_level,party_level,expected_level,units,rank,gold,game_seconds,"
           "party\n";
    for (const CampaignStage& row : report.stages) {
        // Gold is cast to an integer because a stream prints a large double as 1.23457e+06 by
        // default. The order of the fields has to match the header above.
        out << row.region << ',' << row.stage << ',' << row.battles << ',' << (row.cleared ? 1 : 0) << ','
            << row.enteringLevel << ',' << row.partyLevel << ',' << row.expectedLevel << ',' << row.units << ',' << row.rankLevel << ','
            << static_cast<long long>(row.gold) << ',' << row.gameSeconds << ',' << row.classes << "\n";
    }
}

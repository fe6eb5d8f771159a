/*
 * Fights the opening stage over a run of seeds and collects the outcomes. For each seed
 * fightFirstBattles has fieldTutorialParty start a new game, place the roster and dress the last
 * placed unit from the bag. The party travels through the UserData singleton, not through
 * arguments, so it has to be fielded before fightStage runs.
 */
#include "FirstBattle.h"

#include <algorithm>

#include "SimEnvironment.h"
#include "ember/base/AutoreleasePool.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/model/Item.h"
#include "game/model/NewGame.h"
#include "game/save/UserData.h"

bool wearFromBag(UserData& user, UnitRecord& record, std::size_t index)
{
    if (index >= user.inventory.size()) return false;
    Item* item = Item::createWithRecord(user.inventory[index], false);
    // The refusals all come before the bag is touched, so a false result leaves inventory and
    // record as they were.
    if (!item || item->type < kItemHead || item->type > kItemAccessory || item->getRequiredLevel() > record.level)
        return false;
    Unit* unit = Unit::create(record.classId, kSidePlayer, record.unitId, ember::Vec2::ZERO, record.level, true);
    if (!unit) return false;
    unit->loadRecord(record);
    if (item->type == kItemWeapon && item->weaponType != unit->weaponType) return false;
    // Item types run one above their slots, so type 1 goes to slot 0.
    const auto slot = static_cast<EquipSlot>(item->type - 1);
    user.inventory.erase(user.inventory.begin() + static_cast<std::ptrdiff_t>(index));
    // The worn item has to be read before setEquipment replaces it. It joins the end of the bag,
    // and entries behind the erased one move up.
    if (Item* worn = unit->getEquipment(slot)) user.inventory.push_back(UserData::makeItemRecord(worn));
    unit->setEquipment(slot, item);
    user.updateUnitRecord(*unit);
    return true;
}

int FirstBattleReport::wins() const
{
    return static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(),
                                          [](const StageOutcome& outcome) { return outcome.cleared; }));
}

void fieldTutorialParty(SimEnvironment& env)
{
    env.newGame();
    UserData* user = UserData::getInstance();
    std::vector<FormationEntry> formation;
    const std::size_t placed = std::min(user->roster.size(), std::size(kTutorialTiles));
    for (std::size_t i = 0; i < placed; ++i) {
        const UnitRecord& unit = user->roster[i];
        // Roster unit i goes where the tutorial's arrow shows it.
        formation.push_back({unit.classId, unit.unitId, kTutorialTiles[i].column, kTutorialTiles[i].row});
    }
    // A refusal is ignored; the unit then fights with what it has.
    if (placed > 0) wearFromBag(*user, user->roster[placed - 1], 0);
    user->formations = {};
    user->currentFormation = 0;
    user->formations[0] = formation;
    user->tutorialProgress = kTutorialFinished;
}

FirstBattleReport fightFirstBattles(SimEnvironment& env, std::uint32_t firstSeed, int seeds, float speed)
{
    FirstBattleReport report;
    for (int i = 0; i < seeds; ++i) {
        const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(i);
        // Seeding precedes the stage roll and the new game, so that what they draw from the shared
        // generator repeats for a given seed.
        GameRandom::shared().seed(seed);
        GameData::getInstance()->rollStageValues();
        fieldTutorialParty(env);
        StageLimits limits;
        limits.battleSpeed = speed;
        report.outcomes.push_back(fightStage(1, 1, seed, limits));
        // Emptying the pool after each battle keeps autoreleased objects from piling up over many
        // seeds.
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return report;
}

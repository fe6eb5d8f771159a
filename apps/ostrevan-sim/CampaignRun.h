// The campaign played in order from a new game by a simple player, who
// carries gold, levels, items and unlocks from battle to battle:
//   - before each battle: hire a soldier or archer while the formation has
//     room for one, the gold pays and the party has fewer than `mostUnits`;
//     move each unit into the strongest open class of its role's ladder
//     (tank, ranged, healer, melee, magic or support by its place) when
//     the gold pays for the change and the formation holds it; wear the
//     best items of the inventory and sell what is left (but items nobody
//     is of the level to wear yet); buy, for every slot, the best item
//     that beats what the unit wears and the gold pays for, from any shop
//     of the gates opened so far;
//   - then spend the rest of the gold on levels, one at a time, always the
//     cheapest level on offer in the party, where a unit's levels go to
//     the class it fights in or to an open class whose levels the next
//     class up its ladder still asks for (the unlock rules): a level costs
//     its class's base price plus 15.25 x class level x weight, so a
//     unit takes its level in whichever of those (the change into it
//     included) is cheapest; after the levels every unit changes back to
//     the class it fights in (whose price is kept back), then moves up
//     its ladder as above if a level opened a class;
//   - class changes cost what the formation screen charges: the new
//     class's base price times the unit's level in it;
//   - after a battle: take the result as the result screen grants it;
//   - retry a lost stage, and go on to the next one after a clear.
// A stage stalls the player when it takes more battles than the design
// table allows its region; after `mostBattles` on one stage the run stops.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "DesignCurve.h"

class SimEnvironment;

struct CampaignOptions
{
    std::uint32_t seed = 1;
    int untilRegion = 14;
    // Stops after this many stages (0: every stage up to `untilRegion`).
    int mostStages = 0;
    int mostBattles = 40;
    // The party grows by hiring up to this many units.
    int mostUnits = 12;
    // A line per wave in the game's log, as the sweep's --trace.
    bool trace = false;
};

struct CampaignStage
{
    int region = 0;
    int stage = 0;
    int battles = 0;
    bool cleared = false;
    // Overall level of the four strongest units as they enter the stage's
    // first battle, and after the stage.
    std::int32_t enteringLevel = 0;
    std::int32_t partyLevel = 0;
    std::int32_t expectedLevel = 0;
    std::int32_t units = 0;
    std::int32_t rankLevel = 0;
    double gold = 0;
    std::int32_t gameSeconds = 0;
    std::string classes;
};

struct CampaignReport
{
    std::vector<CampaignStage> stages;
    // "stage 3-2: 9 battles (at most 6)" for every stage over its allowance.
    std::vector<std::string> stalls;
    // The stage the run stopped on, when it did.
    std::string stoppedAt;
    double wallSeconds = 0;
};

CampaignReport playCampaign(const DesignCurve& curve, const CampaignOptions& options, SimEnvironment& env);

// Where the player should stand on the curve: it enters the first stage of
// each region up to `lastRegion` within `share` of the design table's level
// there, either way.
struct LevelBand
{
    int lastRegion = 6;
    double share = 0.3;
};

// "stage 2-1: entered at level 41, the table expects 15 (11-19)" for every
// region's first stage the report holds outside the band.
std::vector<std::string> checkEnteringLevels(const CampaignReport& report, const LevelBand& band = {});

void printCampaignReport(std::FILE* out, const CampaignReport& report);
void writeCampaignCsv(std::ostream& out, const CampaignReport& report);

// A newcomer's own road through the first region: the party the formation
// tutorial leaves (FirstBattle.h) plays its stages in order, a new game per
// seed. The newcomer hires nobody, changes no class, buys nothing and keeps
// the new game's macros. Before each stage after the first it puts on what
// is left in the bag of the new game's kit (a cap and a tunic each), then
// buys levels with the gold the stages so far paid, as the status panel
// sells them: the cheapest level in the party first, each in the class the
// unit fights in; either with all its gold, or only until the party stands
// at the design table's level for the stage. A lost stage is fought again
// after the loss's gold is spent the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "StageRun.h"

class DesignCurve;
class SimEnvironment;

enum class NewcomerLevels
{
    // Every level the gold pays for.
    AllTheGold,
    // Levels only up to the design table's party level at the stage.
    TableLevel
};

struct NewcomerOptions
{
    std::uint32_t firstSeed = 1;
    int seeds = 10;
    // The clock divisor of the speed button (FirstBattle.h: kSpeedX1 ...).
    float speed = 2.0f;
    NewcomerLevels levels = NewcomerLevels::TableLevel;
    // Battles one stage may take before the road is given up.
    int mostBattles = 3;
    // The road ends after this stage (0: the region's last).
    int lastStage = 0;
    bool trace = false;
};

// One seed's visit to one stage.
struct NewcomerVisit
{
    // The party's level as it enters the stage's first battle.
    std::int32_t partyLevel = 0;
    StageOutcome firstBattle;
    int battles = 0;
    bool cleared = false;
};

struct NewcomerStage
{
    int region = 1;
    int stage = 0;
    std::int32_t expectedLevel = 0;
    // One a seed that reached the stage.
    std::vector<NewcomerVisit> visits;

    int firstWins() const;
    // Units down at the end of the first battles, on average.
    double meanLosses() const;
    int mostLosses() const;
    double meanPartyLevel() const;
};

struct NewcomerReport
{
    int seeds = 0;
    std::vector<NewcomerStage> stages;
};

// The first region's stages walked once per seed (first, first + 1, ...).
NewcomerReport walkNewcomerRoads(SimEnvironment& env, const DesignCurve& curve, const NewcomerOptions& options);

void printNewcomerReport(std::FILE* out, const NewcomerReport& report);

// "stage 1-5: first battles won in 6 of 10 seeds (at least 9)" and the like:
// every stage won in its first battle in at least `share` of the seeds (a
// road that ended before the stage counts as a loss there), and the
// region's last stage costing on average at most `moreLosses` units more
// than the costliest of the others.
std::vector<std::string> checkNewcomerRoad(const NewcomerReport& report, double share = 0.9,
                                           double moreLosses = 0.5);

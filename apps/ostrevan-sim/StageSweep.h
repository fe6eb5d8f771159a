// Every chosen stage fought over a run of seeds by the party a player of
// the design table's level would have there (or a level below it), and the
// outcome per stage: win rate, waves, battle length, gold, rank points and
// losses, averaged over the seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DesignCurve.h"
#include "StageRun.h"

struct StageKey
{
    int region = 1;
    int stage = 1;
};

struct SweepOptions
{
    std::vector<StageKey> stages;
    int seeds = 10;
    std::uint32_t firstSeed = 1;
    // Levels below the design table's expectation (0: at it): the larger
    // of this many and `percentBelow` percent of the expected level, since
    // a few levels weigh nothing once units stand at thousands.
    std::int32_t levelsBelow = 0;
    std::int32_t percentBelow = 0;
    // When above 0, the party's level whatever the table expects.
    std::int32_t fixedLevel = 0;
    // A class given the first places of every party (0: none), and how
    // many (12: the whole party).
    std::int32_t featuredClass = 0;
    int featuredCount = 2;
    StageLimits limits;
};

struct StageSummary
{
    int region = 0;
    int stage = 0;
    std::int32_t level = 0;
    // The expected level minus the party's (negative above it).
    std::int32_t levelsBelow = 0;
    std::int32_t rankLevel = 0;
    std::int32_t capacity = 0;
    // Class ids of the formation, in place order ("1 1 2 2").
    std::string classes;
    int seeds = 0;
    int wins = 0;
    // Seeds whose first battle was won: the stage itself, or on the endless
    // stage its first block of waves (each block is a battle of its own).
    int firstBattleWins = 0;
    int cutShort = 0;
    double wavesCleared = 0;
    std::int32_t stageWaves = 0;
    double gameSeconds = 0;
    double gold = 0;
    double rankPoints = 0;
    double losses = 0;
    std::int32_t partySize = 0;
    // Every battle's state hash folded together: equal runs, equal digest.
    std::uint64_t digest = 0;

    double winRate() const { return seeds > 0 ? static_cast<double>(wins) / seeds : 0.0; }
    double firstBattleWinRate() const { return seeds > 0 ? static_cast<double>(firstBattleWins) / seeds : 0.0; }
};

// Every stage of regions first..last (region 15's endless stage included
// when reached).
std::vector<StageKey> stagesOfRegions(int first, int last);

// The party level a sweep fights a stage with.
std::int32_t sweepLevel(const DesignCurve& curve, const StageKey& key, const SweepOptions& options);

StageSummary sweepStage(const DesignCurve& curve, const StageKey& key, const SweepOptions& options);

// The stages one after the other; with jobs above 1, that many worker
// processes share them (each with save files of its own under workDir).
// The rows come back in stage order whatever the jobs.
std::vector<StageSummary> sweepStages(const DesignCurve& curve, const SweepOptions& options, int jobs,
                                      const std::string& workDir);

// One stage fought headless through the battle screen, as the loading
// screen would open it: the save slot's roster and formation against the
// stage's waves from the first, stepped at fixed frames from one seed (at
// the fastest battle speed unless told otherwise), then valued as the
// result screen values it.
#pragma once

#include <cstdint>
#include <functional>

#include "ExpectedParty.h"

class BattleRewards;

struct StageOutcome
{
    bool cleared = false;
    // Ended by the frame or wave limit rather than by either side.
    bool cutShort = false;
    std::int32_t wavesCleared = 0;
    std::int32_t stageWaves = 0;
    // The battle clock: seconds of play at normal speed.
    std::int32_t gameSeconds = 0;
    std::int32_t frames = 0;
    std::int32_t gold = 0;
    std::int32_t rankPoints = 0;
    // Formation units down at the end, and how many stood in it.
    std::int32_t losses = 0;
    std::int32_t partySize = 0;
    std::uint64_t hash = 0;
};

struct StageLimits
{
    // Game seconds a wave may last on average before the run is cut.
    std::int32_t secondsPerWave = 240;
    // The endless region runs until the party falls or this wave is done.
    std::int32_t endlessWaves = 100;
    // A line per wave in the game's log: wave, clock, both sides' living
    // units and the party's hit points.
    bool trace = false;
    // The clock divisor the speed button sets (0.5 is its x4, the fastest).
    float battleSpeed = 0.5f;
};

// Folds one battle's state hash into a digest of several (order counts).
inline std::uint64_t foldHash(std::uint64_t digest, std::uint64_t hash)
{
    return digest * 1099511628211ull ^ hash;
}

// Puts the plan into the save slot (roster, formation, rank) as a player
// would have set it up before entering the gate.
void applyPlan(const PartyPlan& plan);

// Fights the stage with what the save slot holds and values it as the
// result screen does (its item draws from the seeded source). `onResult`,
// when given, may go on with the result (grant and commit it).
StageOutcome fightStage(int region, int stage, std::uint32_t seed, const StageLimits& limits = {},
                        const std::function<void(BattleRewards&)>& onResult = nullptr,
                        std::int32_t firstWave = 1);

// The endless stage as a player runs it: a battle per block of ten waves,
// each from a rested party, until the party falls or the wave limit is
// done (then `cutShort`). Never `cleared`; `wavesCleared` is the last wave
// done, and the clock, gold and points are summed over the blocks.
StageOutcome fightEndless(std::uint32_t seed, const StageLimits& limits = {});

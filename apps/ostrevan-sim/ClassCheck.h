// Whether every class earns its place: each of the 25 player classes
// fights, two of it at the head of the expected party, the first stage at
// which the design table's level opens it and readies it (its macros'
// skills learned) and the last stage of that region; and a party of that
// class alone fights, below the expected level, the last stage of that
// region and of every later one up to the last region of the story, until
// one is not won every time. A class that wins them all alone makes every
// stage trivial. Two at the head take the places of the last units hired
// (a healer, say); where the party then falls short, the class still earns
// its place when the expected party as it stands fields it and wins that
// last stage. A class the story's expected parties never reach (the
// levels its unlock asks for lie beyond the story) is judged on the
// endless stage instead: useful when the party with it wins its first
// battle there at either end of the region's level range, trivial when a
// party of it alone outlives every record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DesignCurve.h"
#include "StageSweep.h"

struct ClassVerdict
{
    std::int32_t classId = 0;
    // The stage the class first appears at; none when no expected party
    // ever holds it.
    StageKey first;
    bool reached = false;
    StageSummary atFirst;
    StageSummary atRegionEnd;
    // The expected party at the region's end, as it stands; judged only
    // when it fields the class.
    StageSummary fieldedAtRegionEnd;
    bool fielded = false;
    // A party of the class alone, below level, on the last stage of its
    // first region and of each later one, up to the first it does not win
    // every time (or to the story's last region).
    std::vector<StageSummary> aloneBelow;

    // In a party that wins its tier's stages (either of the two, or the
    // expected party fielding it at the region's end; on the endless stage,
    // its first battle of ten waves).
    bool useful() const
    {
        return reached && (atFirst.firstBattleWinRate() >= 0.7 || atRegionEnd.firstBattleWinRate() >= 0.7
                           || (fielded && fieldedAtRegionEnd.firstBattleWinRate() >= 0.7));
    }
    // Alone and below the level, it wins every seed of every region's last
    // stage from its own on.
    bool trivialises() const;
    // The last stage fought alone: the one that stopped the run, or the
    // story's last.
    const StageSummary* lastAlone() const { return aloneBelow.empty() ? nullptr : &aloneBelow.back(); }
};

// Classes 1 to 25 (or the one given) over the seeds of `options`.
std::vector<ClassVerdict> checkClasses(const DesignCurve& curve, const SweepOptions& options,
                                       std::int32_t onlyClass);

void printClassVerdicts(std::FILE* out, const std::vector<ClassVerdict>& verdicts);

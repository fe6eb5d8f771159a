// Whether every class earns its place: each of the 25 player classes
// fights, two of it at the head of the expected party, the first stage at
// which the design table's level opens it and the last stage of that
// region; and a party of that class alone fights the region's last stage
// below the expected level, where no class should win every time.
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
    // A party of the class alone on the region's last stage, below level.
    StageSummary aloneBelow;

    // In a party that wins its tier's stages (either of the two).
    bool useful() const { return reached && (atFirst.winRate() >= 0.7 || atRegionEnd.winRate() >= 0.7); }
    // Alone and below the level, it still wins every seed.
    bool trivialises() const
    {
        return reached && aloneBelow.seeds > 0 && aloneBelow.wins == aloneBelow.seeds;
    }
};

// Classes 1 to 25 (or the one given) over the seeds of `options`.
std::vector<ClassVerdict> checkClasses(const DesignCurve& curve, const SweepOptions& options,
                                       std::int32_t onlyClass);

void printClassVerdicts(std::FILE* out, const std::vector<ClassVerdict>& verdicts);

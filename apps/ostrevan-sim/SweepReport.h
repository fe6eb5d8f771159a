// What a sweep shows: the table on the terminal, the CSV (which workers
// also hand their rows back in), the SVG plot of win rate and expected
// level across the campaign, and the design curve's checks.
#pragma once

#include <cstdio>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "DesignCurve.h"
#include "StageSweep.h"

void printSweepTable(std::FILE* out, const std::vector<StageSummary>& rows);

void writeSweepCsv(std::ostream& out, const std::vector<StageSummary>& rows);
// Rows of a CSV writeSweepCsv wrote; lines that do not read are skipped.
std::vector<StageSummary> readSweepCsv(std::istream& in);

// Win rate (left axis) and expected party level (right axis, logarithmic)
// over the stages in campaign order; a second win-rate line for the rows
// fought below the expected level, when given.
std::string sweepPlotSvg(const std::vector<StageSummary>& atLevel, const std::vector<StageSummary>& below);

// What the curve promises, checked on a sweep's rows: stages of regions 1
// to 14 won in at least `leastWinRate` of the seeds at the expected level;
// each region's last stage (but the first region's, a newcomer's, and the
// story's last, a race against its boss's strikes) won in under
// `mostWinRateBelow` of them below it; the
// endless stage ending within its records at both ends of the
// design table's level range. One line per stage that fails.
struct CurveLimits
{
    double leastWinRate = 0.7;
    double mostWinRateBelow = 0.5;
};
std::vector<std::string> checkAtLevel(const std::vector<StageSummary>& rows, const CurveLimits& limits = {});
std::vector<std::string> checkBelowLevel(const std::vector<StageSummary>& rows,
                                         const CurveLimits& limits = {});
std::vector<std::string> checkEndless(const std::vector<StageSummary>& rows);

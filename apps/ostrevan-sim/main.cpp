// ostrevan-sim: plays the campaign's stages headless through the real
// battle to check the content pack's difficulty curve (see SimOptions.h
// for the command line). Deterministic for a seed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CampaignRun.h"
#include "ClassCheck.h"
#include "DesignCurve.h"
#include "FirstBattle.h"
#include "NewcomerPath.h"
#include "SimEnvironment.h"
#include "SimOptions.h"
#include "StageSweep.h"
#include "SweepReport.h"
#include "game/model/CampaignTables.h"

namespace {

// The verdict comes from the list alone: no problems means the check holds.
void printProblems(std::FILE* out, const char* what, const std::vector<std::string>& problems)
{
    std::fprintf(out, "%s: %s\n", what, problems.empty() ? "holds" : "FAILS");
    for (const std::string& problem : problems) std::fprintf(out, "  %s\n", problem.c_str());
}

// Fights up to three sweeps before printing anything: the chosen stages at the expected level,
// their regions' last stages below it, and the endless stage at the top of its range. It then
// prints the tables, writes the CSV and the plot, and runs the curve's checks. Returns 1 when a
// worker failed, when a file could not be written, or when a check fails and options.check is set.
int runSweep(const SimOptions& options, const DesignCurve& curve, SimEnvironment& env)
{
    std::FILE* out = env.report();
    const auto started = std::chrono::steady_clock::now();
    SweepOptions sweep;
    sweep.seeds = options.seeds;
    sweep.firstSeed = options.seed;
    sweep.featuredClass = options.featuredClass;
    sweep.limits.trace = options.trace;
    sweep.stages = stagesOfRegions(options.firstRegion, options.lastRegion);
    // Stages named one by one replace the region range rather than add to it, and pairs that are
    // no valid stage are dropped.
    if (!options.stages.empty()) {
        sweep.stages.clear();
        for (const auto& [region, stage] : options.stages) {
            if (isValidStage(region, stage)) sweep.stages.push_back({region, stage});
        }
    }
    // levelsBelow, percentBelow and fixedLevel are still 0 here, so sweepLevel gives the expected
    // level itself.
    const std::vector<StageSummary> atLevel = sweepStages(curve, sweep, options.jobs, env.workDir());

    // Each region's last stage again, below the expected level.
    SweepOptions below = sweep;
    // The copy keeps the seeds, featured class and limits, so both sweeps use the same seeds and
    // differ only in level and stages.
    below.levelsBelow = options.levelsBelow;
    below.percentBelow = options.percentBelow;
    below.stages.clear();
    for (const StageKey& key : sweep.stages) {
        // Regions 1 and 14 are still fought and shown in the table; checkBelowLevel is what leaves
        // them out of the verdict.
        if (key.region < kEndlessRegion && isLastStage(key.region, key.stage)) below.stages.push_back(key);
    }
    std::vector<StageSummary> belowRows = sweepStages(curve, below, options.jobs, env.workDir());
    // The endless stage also at the top of its level range.
    std::vector<StageSummary> endlessTop;
    if (std::any_of(sweep.stages.begin(), sweep.stages.end(),
                    [](const StageKey& key) { return key.region == kEndlessRegion; })) {
        const DesignRow* row = curve.row(kEndlessRegion);
        SweepOptions top = sweep;
        // A single stage brings the job count down to 1, so this sweep is fought in this process
        // and not in a forked worker.
        top.stages = {{kEndlessRegion, 1}};
        // A fixed level overrides the curve in sweepLevel. Where it lies above the expected level,
        // the row's levelsBelow comes out negative.
        top.fixedLevel = row->partyHigh;
        endlessTop = sweepStages(curve, top, options.jobs, env.workDir());
    }
    // Taken before any printing, so the battle rate covers the three sweeps and not the report.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // sweepStages returns no rows when a worker fails, which shows here as a count that differs
    // from the stages asked for.
    if (atLevel.size() != sweep.stages.size()) {
        std::fprintf(stderr, "ostrevan-sim: a sweep worker failed (see %s)\n", env.workDir().c_str());
        return 1;
    }

    std::fprintf(out, "At the expected party level (%d seeds from %u):\n", options.seeds, options.seed);
    printSweepTable(out, atLevel);
    std::fprintf(out, "\nEach region's last stage, %d levels or %d%% below (the more):\n",
                 options.levelsBelow, options.percentBelow);
    printSweepTable(out, belowRows);
    if (!endlessTop.empty()) {
        std::fprintf(out, "\nThe endless stage at the top of its level range:\n");
        printSweepTable(out, endlessTop);
    }
    int battles = 0;
    for (const std::vector<StageSummary>* rows :
         std::initializer_list<const std::vector<StageSummary>*> {&atLevel, &belowRows, &endlessTop}) {
        // Counts one battle per seed and row, so an endless run counts once however many blocks of
        // waves it fights.
        for (const StageSummary& row : *rows) battles += row.seeds;
    }
    std::fprintf(out, "\n%d battles in %.1f s (%.2f battles/s, %d jobs)\n", battles, seconds,
                 battles / seconds, options.jobs);

    std::error_code failure;
    // The error_code overload reports failure without throwing. Its result is not read here,
    // because a missing folder makes the streams below fail to open.
    std::filesystem::create_directories(options.outDir, failure);
    // One CSV holds all three sweeps in this order. A stage can therefore appear twice, told apart
    // by its level and levels_below columns.
    std::vector<StageSummary> all = atLevel;
    all.insert(all.end(), belowRows.begin(), belowRows.end());
    all.insert(all.end(), endlessTop.begin(), endlessTop.end());
    const std::string csvPath = options.outDir + "/sweep.csv";
    const std::string svgPath = options.outDir + "/sweep.svg";
    std::ofstream csv(csvPath);
    writeSweepCsv(csv, all);
    std::ofstream svg(svgPath);
    svg << sweepPlotSvg(atLevel, belowRows);
    // A stream that did not open or failed on a write tests false, so one test covers both files.
    if (!csv || !svg) {
        std::fprintf(stderr, "ostrevan-sim: cannot write %s or %s\n", csvPath.c_str(), svgPath.c_str());
        return 1;
    }
    std::fprintf(out, "wrote %s and %s\n\n", csvPath.c_str(), svgPath.c_str());

    std::vector<StageSummary> endless = endlessTop;
    // Joins the endless rows fought at the expected level to those from the top of the range, so
    // that checkEndless sees both.
    for (const StageSummary& row : atLevel) {
        if (row.region == kEndlessRegion) endless.push_back(row);
    }
    const auto problemsAt = checkAtLevel(atLevel);
    const auto problemsBelow = checkBelowLevel(belowRows);
    const auto problemsEndless = checkEndless(endless);
    printProblems(out, "every stage of regions 1-14 won in at least 70% at the expected level", problemsAt);
    printProblems(out, "each region's last stage that tests levels won in under 50% below the expected level",
                  problemsBelow);
    printProblems(out, "the endless stage ends within its records", problemsEndless);
    const bool holds = problemsAt.empty() && problemsBelow.empty() && problemsEndless.empty();
    // Groups as (check and not holds) ? 1 : 0. Without options.check a failed promise is only
    // printed and the exit status stays 0.
    return options.check && !holds ? 1 : 0;
}

// Hands the seeds and the below-level handicap to checkClasses, then reduces its verdicts to one
// result. A featured class from the command line is passed as an argument of its own, not through
// the sweep options.
int runClassCheck(const SimOptions& options, const DesignCurve& curve, SimEnvironment& env)
{
    SweepOptions sweep;
    sweep.seeds = options.seeds;
    sweep.firstSeed = options.seed;
    sweep.levelsBelow = options.levelsBelow;
    sweep.percentBelow = options.percentBelow;
    sweep.limits.trace = options.trace;
    const auto started = std::chrono::steady_clock::now();
    const std::vector<ClassVerdict> verdicts = checkClasses(curve, sweep, options.featuredClass);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printClassVerdicts(env.report(), verdicts);
    bool holds = true;
    // Each class must be useful and must not trivialise; one that misses either makes the whole
    // check fail.
    for (const ClassVerdict& verdict : verdicts) holds = holds && verdict.useful() && !verdict.trivialises();
    std::fprintf(env.report(), "\n%s (%.1f s)\n",
                 holds ? "every class earns its place, none trivialises"
                       : "some class is useless or trivialises",
                 seconds);
    return options.check && !holds ? 1 : 0;
}

// The new player's first battle: won in at least this share of seeds.
constexpr double kFirstBattleWinRate = 0.9;

// The clock divisor of the speed button's setting (x1, x2 or x4).
float speedDivisor(int speed)
{
    // Settings other than 1 and 4 give the x2 divisor. The divisor shrinks as the speed grows: 0.5
    // is x4.
    return speed == 1 ? kSpeedX1 : speed == 4 ? kSpeedX4 : kSpeedX2;
}

int runFirstBattle(const SimOptions& options, SimEnvironment& env)
{
    // A speed of 0 means none was chosen. The default is x2 here but x1 on the newcomer's road.
    const int speed = options.speed ? options.speed : 2;
    const FirstBattleReport report = fightFirstBattles(env, options.seed, options.seeds, speedDivisor(speed));
    std::FILE* out = env.report();
    std::fprintf(out, "Stage 1-1 with the tutorial's party at x%d (%d seeds from %u):\n", speed,
                 options.seeds, options.seed);
    std::fprintf(out, "%-6s %4s %6s %8s %6s %6s\n", "seed", "won", "waves", "seconds", "losses", "gold");
    for (std::size_t i = 0; i < report.outcomes.size(); ++i) {
        const StageOutcome& outcome = report.outcomes[i];
        // Outcomes carry no seed, so it is worked out from the position: with a first seed of 1,
        // the third outcome is shown as seed 3.
        std::fprintf(out, "%-6u %4s %3d/%-2d %8d %6d %6d\n", options.seed + static_cast<std::uint32_t>(i),
                     outcome.cleared ? "yes" : "no", outcome.wavesCleared, outcome.stageWaves,
                     outcome.gameSeconds, outcome.losses, outcome.gold);
    }
    // Compares a count with a share of the seeds asked for, without rounding: 10 seeds need 9
    // wins, and 25 need 23 because 22 is below 22.5.
    const bool holds = report.wins() >= kFirstBattleWinRate * options.seeds;
    std::fprintf(out, "\nwon in %d of %d seeds: the first battle is won in at least %.0f%% of seeds: %s\n",
                 report.wins(), options.seeds, kFirstBattleWinRate * 100, holds ? "holds" : "FAILS");
    return options.check && !holds ? 1 : 0;
}

// Walks region 1 twice with the same seeds and speed, first with levels held to the design table
// and then with all the gold spent. Both walks are always printed, and either one can fail the
// check.
int runNewcomer(const SimOptions& options, const DesignCurve& curve, SimEnvironment& env)
{
    NewcomerOptions road;
    road.firstSeed = options.seed;
    road.seeds = options.seeds;
    const int speed = options.speed ? options.speed : 1;
    road.speed = speedDivisor(speed);
    road.trace = options.trace;
    std::FILE* out = env.report();
    bool holds = true;
    for (const NewcomerLevels levels : {NewcomerLevels::TableLevel, NewcomerLevels::AllTheGold}) {
        road.levels = levels;
        const NewcomerReport report = walkNewcomerRoads(env, curve, road);
        std::fprintf(out, "Region 1 on the newcomer's road at x%d, levels %s (%d seeds from %u):\n", speed,
                     levels == NewcomerLevels::TableLevel ? "up to the design table's" : "with all the gold",
                     options.seeds, options.seed);
        printNewcomerReport(out, report);
        const auto problems = checkNewcomerRoad(report);
        printProblems(out, "every stage won in 90% of first battles, the last costing at most half a unit more than "
                      "the others", problems);
        std::fprintf(out, "\n");
        // Keeps a failure from the first walk even when the second one holds.
        holds = holds && problems.empty();
    }
    return options.check && !holds ? 1 : 0;
}

} // namespace

// Sets things up in a fixed order (options, design curve, environment) and then runs one mode.
// Exit status 2 means the setup failed and nothing was fought; 1 comes from a run that failed or,
// with options.check set, from a promise that does not hold.
int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    if (!parseSimOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ostrevan-sim: %s\n%s\n", error.c_str(), kSimUsage);
        return 2;
    }
    DesignCurve curve;
    // An empty design option falls back to the default table path. On failure `error` holds the
    // text printed below.
    if (!curve.load(options.design.empty() ? OSTREVAN_DESIGN_TABLE : options.design, error)) {
        std::fprintf(stderr, "ostrevan-sim: %s\n", error.c_str());
        return 2;
    }
    // Lives until main returns, so the modes can use its report stream and work folder throughout.
    // Readiness is asked for separately, before any battle.
    SimEnvironment env(options.resources, options.workDir, true);
    if (!env.ready()) {
        std::fprintf(stderr, "ostrevan-sim: %s\n", env.error().c_str());
        return 2;
    }
    if (options.mode == SimOptions::Mode::Campaign) {
        CampaignOptions campaign;
        campaign.seed = options.seed;
        campaign.untilRegion = options.untilRegion;
        campaign.mostUnits = options.mostUnits;
        campaign.trace = options.trace;
        const CampaignReport report = playCampaign(curve, campaign, env);
        printCampaignReport(env.report(), report);
        std::error_code failure;
        std::filesystem::create_directories(options.outDir, failure);
        std::ofstream csv(options.outDir + "/campaign.csv");
        writeCampaignCsv(csv, report);
        // The default band both drives the check and fills in the heading below, so the printed
        // region and percentage match what was tested.
        const LevelBand band;
        const auto offTheCurve = checkEnteringLevels(report, band);
        char what[120];
        std::snprintf(what, sizeof what, "each region's first stage up to region %d entered within %.0f%% of the "
                      "expected level", band.lastRegion, band.share * 100);
        printProblems(env.report(), what, offTheCurve);
        // Under options.check, a single stall or a single region entered off the expected level is
        // enough for exit status 1.
        return options.check && !(report.stalls.empty() && offTheCurve.empty()) ? 1 : 0;
    }
    if (options.mode == SimOptions::Mode::Classes) return runClassCheck(options, curve, env);
    if (options.mode == SimOptions::Mode::FirstBattle) return runFirstBattle(options, env);
    if (options.mode == SimOptions::Mode::Newcomer) return runNewcomer(options, curve, env);
    // A mode not handled above ends up here, so the sweep is the fallback.
    return runSweep(options, curve, env);
}

/*
 * Turns a list of stages into one averaged row per stage. For each stage it derives a party level
 * from the design curve, builds the party, and fights it over consecutive seeds, putting the party
 * back into the save slot before every run. Sums gathered over the seeds become means at the end.
 * With more than one job the stages are split over forked processes, which hand their rows back as
 * CSV files for the parent to merge and sort. The save slot is shared state, so workers switch to
 * separate save folders before fighting.
 */
#include "StageSweep.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "SweepReport.h"
#include "ember/base/AutoreleasePool.h"
#include "game/model/CampaignTables.h"
#include "game/model/ClassTable.h"
#include "game/model/Stages.h"
#include "game/model/Unit.h"
#include "game/save/SaveFiles.h"

// Bounds outside the campaign are pulled in: first 0 starts at region 1, and a last beyond
// kRegionCount stops there. A first above last gives an empty list.
std::vector<StageKey> stagesOfRegions(int first, int last)
{
    std::vector<StageKey> stages;
    for (int region = std::max(first, 1); region <= std::min(last, kRegionCount); ++region) {
        for (int stage = 1; stage <= getRegionStageCount(region); ++stage) stages.push_back({region, stage});
    }
    return stages;
}

// The larger handicap wins. With 5 levels and 10 percent, an expected level of 1000 gives a share
// of 100 and a party at 900, while an expected 20 gives a share of 2, so the 5 counts and the
// party stands at 15. An expected 3 would fall to -2 and is clamped to 1.
std::int32_t sweepLevel(const DesignCurve& curve, const StageKey& key, const SweepOptions& options)
{
    if (options.fixedLevel > 0) return std::min(options.fixedLevel, kMaxUnitLevel);
    const std::int32_t expected = curve.expectedLevel(key.region, key.stage);
    std::int32_t below = 0;
    if (options.levelsBelow > 0 || options.percentBelow > 0) {
        const auto share = static_cast<std::int32_t>(std::lround(expected * options.percentBelow / 100.0));
        below = std::max(options.levelsBelow, share);
    }
    return std::clamp(expected - below, 1, kMaxUnitLevel);
}

StageSummary sweepStage(const DesignCurve& curve, const StageKey& key, const SweepOptions& options)
{
    StageSummary summary;
    summary.region = key.region;
    summary.stage = key.stage;
    summary.level = sweepLevel(curve, key, options);
    // Taken from the final level, so clamping and a fixed level are included. The plot relies on
    // level plus levelsBelow giving the expected level back.
    summary.levelsBelow = curve.expectedLevel(key.region, key.stage) - summary.level;

    PartyRequest request;
    request.region = key.region;
    request.stage = key.stage;
    request.level = summary.level;
    request.featuredClass = options.featuredClass;
    request.featuredCount = options.featuredCount;
    const PartyPlan plan = buildExpectedParty(request);
    summary.rankLevel = plan.rankLevel;
    summary.capacity = plan.capacity;
    summary.classes = formationClasses(plan.formation);

    for (int i = 0; i < options.seeds; ++i) {
        // Battles read the party from the save slot, so it is set anew for each seed and no run
        // depends on what an earlier one left there.
        applyPlan(plan);
        const std::uint32_t seed = options.firstSeed + static_cast<std::uint32_t>(i);
        const StageOutcome outcome = key.region == kEndlessRegion
            ? fightEndless(seed, options.limits)
            : fightStage(key.region, key.stage, seed, options.limits);
        // Drained after each run so that autoreleased objects do not pile up over a long sweep.
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        ++summary.seeds;
        summary.wins += outcome.cleared ? 1 : 0;
        // fightEndless never reports cleared, so finishing the first block of waves stands in for
        // winning the first battle.
        const bool firstBlockDone = key.region == kEndlessRegion && outcome.wavesCleared >= kEndlessBlockWaves;
        summary.firstBattleWins += outcome.cleared || firstBlockDone ? 1 : 0;
        summary.cutShort += outcome.cutShort ? 1 : 0;
        summary.wavesCleared += outcome.wavesCleared;
        summary.stageWaves = outcome.stageWaves;
        summary.gameSeconds += outcome.gameSeconds;
        summary.gold += outcome.gold;
        summary.rankPoints += outcome.rankPoints;
        summary.losses += outcome.losses;
        summary.partySize = outcome.partySize;
        summary.digest = foldHash(summary.digest, outcome.hash);
    }
    // Only these five sums become means; wins, firstBattleWins and cutShort stay counts. The test
    // keeps a sweep of zero seeds from dividing by zero.
    if (summary.seeds > 0) {
        for (double* mean : {&summary.wavesCleared, &summary.gameSeconds, &summary.gold, &summary.rankPoints,
                             &summary.losses}) {
            *mean /= summary.seeds;
        }
    }
    return summary;
}

namespace {

std::vector<StageSummary> sweepHere(const DesignCurve& curve, const SweepOptions& options,
                                    const std::vector<StageKey>& stages)
{
    std::vector<StageSummary> rows;
    for (const StageKey& key : stages) rows.push_back(sweepStage(curve, key, options));
    return rows;
}

} // namespace

std::vector<StageSummary> sweepStages(const DesignCurve& curve, const SweepOptions& options, int jobs,
                                      const std::string& workDir)
{
    // No more workers than stages: 8 jobs for 3 stages become 3. The inner max keeps the upper
    // bound at 1 for an empty list, as std::clamp needs.
    jobs = std::clamp(jobs, 1, static_cast<int>(std::max<std::size_t>(options.stages.size(), 1)));
    if (jobs == 1) return sweepHere(curve, options, options.stages);

    // Worker j takes stages j, j + jobs, ... and writes its rows as CSV.
    std::vector<pid_t> workers;
    std::vector<std::string> outputs;
    for (int job = 0; job < jobs; ++job) {
        const std::string output = workDir + "/worker-" + std::to_string(job) + ".csv";
        outputs.push_back(output);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Must come before the first battle, or the workers would overwrite one another's
            // party.
            setSaveFolder(workDir + "/save-" + std::to_string(job));
            std::vector<StageKey> mine;
            // With 3 jobs and 8 stages, worker 1 takes indices 1, 4 and 7.
            for (std::size_t i = job; i < options.stages.size(); i += jobs) mine.push_back(options.stages[i]);
            std::ofstream file(output);
            writeSweepCsv(file, sweepHere(curve, options, mine));
            // Closed by hand because _exit runs no destructors; the stream's state after the flush
            // decides the exit status.
            file.close();
            ::_exit(file ? 0 : 1);
        }
        workers.push_back(pid);
    }
    bool failed = false;
    for (const pid_t pid : workers) {
        int status = 0;
        // The pid test comes first because waitpid with -1 would wait for some other child. The
        // loop goes on after a failure so that every worker is reaped.
        if (pid < 0 || ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed = true;
    }
    std::vector<StageSummary> rows;
    for (const std::string& output : outputs) {
        std::ifstream file(output);
        std::vector<StageSummary> part = readSweepCsv(file);
        rows.insert(rows.end(), part.begin(), part.end());
    }
    // The reader drops lines it cannot parse, so the row count is checked as well as the exit
    // statuses. An empty result tells the caller that the sweep failed.
    if (failed || rows.size() != options.stages.size()) return {};
    // Rows arrive grouped by worker, for example stages 0, 3, 1, 4, 2, and are put back in
    // campaign order.
    std::sort(rows.begin(), rows.end(), [](const StageSummary& a, const StageSummary& b) {
        return getStageIndex(a.region, a.stage) < getStageIndex(b.region, b.stage);
    });
    return rows;
}

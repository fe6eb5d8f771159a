#include "ClassCheck.h"

#include "ExpectedParty.h"
#include "game/model/ClassTable.h"
#include "game/model/Stages.h"
#include "game/world/CampaignTables.h"

namespace {

// The first stage whose expected party takes two of the class at its head.
bool findFirstStage(const DesignCurve& curve, std::int32_t classId, StageKey& found)
{
    for (const StageKey& key : stagesOfRegions(1, kEndlessRegion - 1)) {
        PartyRequest request;
        request.region = key.region;
        request.stage = key.stage;
        request.level = curve.expectedLevel(key.region, key.stage);
        if (request.level - 1 < careerCost(classId)) continue;
        request.featuredClass = classId;
        const PartyPlan plan = buildExpectedParty(request);
        if (!plan.formation.empty() && plan.formation.front().classId == classId) {
            found = key;
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<ClassVerdict> checkClasses(const DesignCurve& curve, const SweepOptions& options,
                                       std::int32_t onlyClass)
{
    std::vector<ClassVerdict> verdicts;
    for (std::int32_t classId = 1; classId <= kPlayerClassCount; ++classId) {
        if (onlyClass != 0 && classId != onlyClass) continue;
        ClassVerdict verdict;
        verdict.classId = classId;
        verdict.reached = findFirstStage(curve, classId, verdict.first);
        if (verdict.reached) {
            SweepOptions featured = options;
            featured.featuredClass = classId;
            featured.featuredCount = 2;
            featured.levelsBelow = featured.percentBelow = 0;
            verdict.atFirst = sweepStage(curve, verdict.first, featured);
            const StageKey end {verdict.first.region, getRegionStageCount(verdict.first.region)};
            verdict.atRegionEnd = sweepStage(curve, end, featured);
            SweepOptions alone = options;
            alone.featuredClass = classId;
            alone.featuredCount = 12;
            verdict.aloneBelow = sweepStage(curve, end, alone);
        }
        verdicts.push_back(verdict);
    }
    return verdicts;
}

void printClassVerdicts(std::FILE* out, const std::vector<ClassVerdict>& verdicts)
{
    std::fprintf(out, "%-3s %-14s %-6s %6s %6s %6s  %-8s %s\n", "id", "class", "first", "win%", "end%",
                 "alone%", "useful", "trivial");
    for (const ClassVerdict& v : verdicts) {
        const std::string key = getClassKey(v.classId);
        if (!v.reached) {
            std::fprintf(out, "%-3d %-14s never in an expected party\n", v.classId, key.c_str());
            continue;
        }
        char first[16];
        std::snprintf(first, sizeof first, "%d-%d", v.first.region, v.first.stage);
        std::fprintf(out, "%-3d %-14s %-6s %5.0f%% %5.0f%% %5.0f%%  %-8s %s\n", v.classId, key.c_str(), first,
                     100.0 * v.atFirst.winRate(), 100.0 * v.atRegionEnd.winRate(),
                     100.0 * v.aloneBelow.winRate(), v.useful() ? "yes" : "NO",
                     v.trivialises() ? "YES" : "no");
    }
    std::fflush(out);
}

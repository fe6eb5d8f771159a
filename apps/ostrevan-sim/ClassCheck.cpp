#include "ClassCheck.h"

#include <algorithm>

#include "CareerPolicy.h"
#include "ExpectedParty.h"
#include "game/model/CampaignTables.h"
#include "game/model/ClassTable.h"
#include "game/model/ClassUnlock.h"
#include "game/model/MacroCodes.h"
#include "game/model/SkillTable.h"
#include "game/model/Stages.h"

namespace {

// Whether a unit of these class levels has learned the class's own skills
// its recommended macros use (the classes every unit starts with always
// have): taken at its first level, a class fights with the plain attack.
bool readyToFight(ClassLevelSpan levels, std::int32_t classId)
{
    const ClassData* data = findClassData(classId);
    if (!data || getClassRequirements(classId).empty()) return true;
    for (const auto& [condition, action] : recommendedMacros(classId)) {
        if (std::find(data->skills.begin(), data->skills.end(), action) == data->skills.end()) continue;
        if (getSkillInfo(action).requiredLevel > levels[classId - 1]) return false;
    }
    return true;
}

// The first stage whose expected party takes two of the class at its head,
// at a level where units that aimed at the class are ready to fight in it;
// a class no party of the story holds is looked for on the endless stage.
bool findFirstStage(const DesignCurve& curve, std::int32_t classId, StageKey& found)
{
    for (const StageKey& key : stagesOfRegions(1, kEndlessRegion)) {
        PartyRequest request;
        request.region = key.region;
        request.stage = key.stage;
        request.level = curve.expectedLevel(key.region, key.stage);
        const std::vector<std::int32_t> levels = careerClassLevels(classId, request.level);
        if (levels.empty() || !readyToFight(ClassLevelSpan(levels.data(), levels.size()), classId)) continue;
        request.featuredClass = classId;
        const PartyPlan plan = buildExpectedParty(request);
        if (!plan.formation.empty() && plan.formation.front().classId == classId) {
            found = key;
            return true;
        }
    }
    return false;
}

bool wonEverySeed(const StageSummary& row)
{
    return row.seeds > 0 && row.wins == row.seeds;
}

// A class of the story fights alone up to the story's last region; one
// that first comes in the endless region fights it alone, where winning
// every seed means outliving all its records.
int lastAloneRegion(const StageKey& first)
{
    return std::max(first.region, kEndlessRegion - 1);
}

} // namespace

bool ClassVerdict::trivialises() const
{
    if (!reached || aloneBelow.empty()) return false;
    const StageSummary& last = aloneBelow.back();
    return last.region == lastAloneRegion(first) && wonEverySeed(last);
}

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
            // The endless region is one stage; its end is the top of its
            // level range.
            const StageKey end {verdict.first.region, getRegionStageCount(verdict.first.region)};
            SweepOptions atEnd = featured;
            if (end.region == kEndlessRegion && curve.row(end.region))
                atEnd.fixedLevel = curve.row(end.region)->partyHigh;
            verdict.atRegionEnd = sweepStage(curve, end, atEnd);
            if (!verdict.useful()) {
                const PartyPlan asItStands = buildExpectedParty(
                    {.region = end.region, .stage = end.stage, .level = sweepLevel(curve, end, atEnd)});
                verdict.fielded = std::any_of(asItStands.formation.begin(), asItStands.formation.end(),
                                              [&](const auto& place) { return place.classId == classId; });
                if (verdict.fielded) {
                    SweepOptions unfeatured = atEnd;
                    unfeatured.featuredClass = 0;
                    verdict.fieldedAtRegionEnd = sweepStage(curve, end, unfeatured);
                }
            }
            SweepOptions alone = options;
            alone.featuredClass = classId;
            alone.featuredCount = 12;
            for (int region = verdict.first.region; region <= lastAloneRegion(verdict.first); ++region) {
                const StageKey last {region, getRegionStageCount(region)};
                verdict.aloneBelow.push_back(sweepStage(curve, last, alone));
                if (!wonEverySeed(verdict.aloneBelow.back())) break;
            }
        }
        verdicts.push_back(verdict);
    }
    return verdicts;
}

void printClassVerdicts(std::FILE* out, const std::vector<ClassVerdict>& verdicts)
{
    std::fprintf(out, "%-3s %-14s %-6s %6s %6s %6s %-6s %6s  %-8s %s\n", "id", "class", "first", "win%", "end%",
                 "party%", "alone", "alone%", "useful", "trivial");
    for (const ClassVerdict& v : verdicts) {
        const std::string key = getClassKey(v.classId);
        if (!v.reached) {
            std::fprintf(out, "%-3d %-14s never in an expected party\n", v.classId, key.c_str());
            continue;
        }
        char first[16];
        std::snprintf(first, sizeof first, "%d-%d", v.first.region, v.first.stage);
        // The last stage fought alone and how often it was won there.
        const StageSummary* alone = v.lastAlone();
        char aloneAt[16] = "-";
        if (alone) std::snprintf(aloneAt, sizeof aloneAt, "%d-%d", alone->region, alone->stage);
        // The expected party as it stands, where it was needed and fields
        // the class.
        char fielded[16] = "-";
        if (v.fielded)
            std::snprintf(fielded, sizeof fielded, "%.0f%%", 100.0 * v.fieldedAtRegionEnd.firstBattleWinRate());
        std::fprintf(out, "%-3d %-14s %-6s %5.0f%% %5.0f%% %6s %-6s %5.0f%%  %-8s %s\n", v.classId, key.c_str(),
                     first, 100.0 * v.atFirst.firstBattleWinRate(), 100.0 * v.atRegionEnd.firstBattleWinRate(),
                     fielded, aloneAt,
                     alone ? 100.0 * alone->winRate() : 0.0, v.useful() ? "yes" : "NO",
                     v.trivialises() ? "YES" : "no");
    }
    std::fflush(out);
}

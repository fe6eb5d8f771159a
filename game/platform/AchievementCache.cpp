/*
 * Turns the map of waiting achievement reports into a JSON file and back. A read hands
 * cacheProblem to readJsonFile, so the loop that fills the map meets only entries whose types have
 * been checked; a write builds a new document from the whole map. Both ask achievementCachePath
 * for the file, so without a save folder a read gives an empty map and a write fails.
 */
#include "game/platform/AchievementCache.h"

#include "game/platform/JsonFile.h"
#include "game/save/SaveFiles.h"

namespace {

constexpr const char* kReportsMember = "cachedAchievements";
constexpr const char* kPercentMember = "percent";
constexpr const char* kBannerMember = "showsBanner";
// Far above a report of every achievement there is.
constexpr std::size_t kMaxCacheFileBytes = 1024 * 1024;

// Why the file is not a cache ("" when it is).
std::string cacheProblem(const rapidjson::Document& document)
{
    // FindMember needs an object; readJsonFile runs this check only once it has found one at the
    // top level.
    const auto reports = document.FindMember(kReportsMember);
    if (reports == document.MemberEnd() || !reports->value.IsObject()) return "it holds no list of reports";
    for (const auto& report : reports->value.GetObject()) {
        const rapidjson::Value& entry = report.value;
        // The order matters: a member may be looked up with [] only after HasMember has found it.
        const bool valid = entry.IsObject() && entry.HasMember(kPercentMember)
            && isJsonPercent(entry[kPercentMember]) && entry.HasMember(kBannerMember)
            && entry[kBannerMember].IsBool();
        if (!valid) return std::string("the report of ") + report.name.GetString() + " is damaged";
    }
    return "";
}

} // namespace

std::string achievementCachePath()
{
    const std::string folder = getSaveFolder();
    return folder.empty() ? "" : folder + "/CachedAchievements.archive";
}

AchievementCache readAchievementCache()
{
    AchievementCache cache;
    const rapidjson::Document document
        = readJsonFile(achievementCachePath(), kMaxCacheFileBytes, cacheProblem);
    const auto reports = document.FindMember(kReportsMember);
    // A missing or rejected file comes back as an empty object that never went through
    // cacheProblem, so the member can be absent here.
    if (reports == document.MemberEnd()) return cache;
    for (const auto& report : reports->value.GetObject()) {
        cache[report.name.GetString()]
            = {report.value[kPercentMember].GetFloat(), report.value[kBannerMember].GetBool()};
    }
    return cache;
}

bool writeAchievementCache(const AchievementCache& cache)
{
    rapidjson::Document document;
    document.SetObject();
    auto& allocator = document.GetAllocator();
    rapidjson::Value reports(rapidjson::kObjectType);
    for (const auto& [identifier, report] : cache) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember(rapidjson::StringRef(kPercentMember), report.percent, allocator);
        entry.AddMember(rapidjson::StringRef(kBannerMember), report.showsBanner, allocator);
        // The identifier is copied into the document's allocator, while the constant member names
        // are only pointed to. AddMember moves the entry out.
        reports.AddMember(rapidjson::Value(identifier.c_str(), allocator), entry, allocator);
    }
    document.AddMember(rapidjson::StringRef(kReportsMember), reports, allocator);
    return writeJsonFile(achievementCachePath(), document);
}

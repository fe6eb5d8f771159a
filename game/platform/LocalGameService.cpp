#include "game/platform/LocalGameService.h"

#include <algorithm>
#include <cmath>

#include "game/platform/JsonFile.h"
#include "game/save/SaveFiles.h"

namespace {

constexpr const char* kAchievementsMember = "achievements";
constexpr const char* kScoresMember = "bestScores";
// Far above a record of every achievement and leaderboard there is.
constexpr std::size_t kMaxRecordFileBytes = 1024 * 1024;

std::function<bool(const GameServiceReport&)>& reportHook()
{
    static std::function<bool(const GameServiceReport&)> hook;
    return hook;
}

// Why the file is not a record ("" when it is).
std::string recordProblem(const rapidjson::Document& document)
{
    auto check = [&](const char* member, bool (*valid)(const rapidjson::Value&)) -> std::string {
        const auto found = document.FindMember(member);
        if (found == document.MemberEnd()) return "";
        if (!found->value.IsObject()) return std::string(member) + " is not an object";
        for (const auto& entry : found->value.GetObject()) {
            if (!valid(entry.value)) {
                return std::string(member) + " holds a bad value for " + entry.name.GetString();
            }
        }
        return "";
    };
    std::string problem = check(kAchievementsMember, isJsonPercent);
    if (problem.empty()) {
        problem = check(kScoresMember, [](const rapidjson::Value& v) { return v.IsInt64(); });
    }
    return problem;
}

rapidjson::Document readRecord()
{
    return readJsonFile(LocalGameService::filePath(), kMaxRecordFileBytes, recordProblem);
}

// The member of the record, made when missing.
rapidjson::Value& memberOf(rapidjson::Document& document, const char* name)
{
    if (!document.HasMember(name)) {
        document.AddMember(rapidjson::StringRef(name), rapidjson::Value(rapidjson::kObjectType),
                           document.GetAllocator());
    }
    return document[name];
}

// Sets the entry when `better` says the new value beats the stored one;
// true when the record holds the report afterwards.
template <typename Number>
bool store(const GameServiceReport& report, const char* member, Number value,
           bool (*better)(const rapidjson::Value& stored, Number value))
{
    if (reportHook() && !reportHook()(report)) return false;
    rapidjson::Document document = readRecord();
    rapidjson::Value& entries = memberOf(document, member);
    const auto key = rapidjson::StringRef(report.identifier.data(), report.identifier.size());
    const auto stored = entries.FindMember(key);
    if (stored != entries.MemberEnd()) {
        if (!better(stored->value, value)) return true;
        stored->value = rapidjson::Value(value);
    } else {
        entries.AddMember(rapidjson::Value(report.identifier.c_str(), document.GetAllocator()),
                          rapidjson::Value(value), document.GetAllocator());
    }
    return writeJsonFile(LocalGameService::filePath(), document);
}

} // namespace

namespace LocalGameService {

std::string filePath()
{
    const std::string folder = getSaveFolder();
    return folder.empty() ? "" : folder + "/gameService/localPlayer.json";
}

GameServiceRecord load()
{
    GameServiceRecord record;
    rapidjson::Document document = readRecord();
    for (const auto& entry : memberOf(document, kAchievementsMember).GetObject()) {
        record.achievements[entry.name.GetString()] = entry.value.GetFloat();
    }
    for (const auto& entry : memberOf(document, kScoresMember).GetObject()) {
        record.bestScores[entry.name.GetString()] = entry.value.GetInt64();
    }
    return record;
}

bool reportAchievement(const std::string& identifier, float percent)
{
    if (std::isnan(percent)) return false;
    percent = std::clamp(percent, 0.0f, 100.0f);
    return store<float>(
        {identifier, false, percent, 0}, kAchievementsMember, percent,
        [](const rapidjson::Value& stored, float value) { return stored.GetFloat() < value; });
}

bool reportScore(const std::string& identifier, std::int64_t score)
{
    return store<std::int64_t>(
        {identifier, true, 0, score}, kScoresMember, score,
        [](const rapidjson::Value& stored, std::int64_t value) { return stored.GetInt64() < value; });
}

void setReportHook(std::function<bool(const GameServiceReport&)> hook)
{
    reportHook() = std::move(hook);
}

} // namespace LocalGameService

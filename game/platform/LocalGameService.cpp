#include "game/platform/LocalGameService.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "game/platform/JsonFile.h"
#include "game/save/SaveFiles.h"

namespace {

constexpr const char* kAchievementsMember = "achievements";
constexpr const char* kScoresMember = "bestScores";
constexpr const char* kTopScoresMember = "topScores";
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
    if (problem.empty()) {
        problem = check(kTopScoresMember, [](const rapidjson::Value& v) {
            return v.IsArray() && std::all_of(v.Begin(), v.End(), [](const rapidjson::Value& s) { return s.IsInt64(); });
        });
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

// Runs the report past the hook and lets `update` change the record, which
// is written when it changed; true when the record holds the report.
bool store(const GameServiceReport& report, const std::function<bool(rapidjson::Document&)>& update)
{
    if (reportHook() && !reportHook()(report)) return false;
    rapidjson::Document document = readRecord();
    if (!update(document)) return true;
    return writeJsonFile(LocalGameService::filePath(), document);
}

// Sets the member's entry to `value` unless the stored one is as high;
// true when it changed.
template <typename Number>
bool raise(rapidjson::Document& document, const char* member, const std::string& key, Number value)
{
    rapidjson::Value& entries = memberOf(document, member);
    const auto stored = entries.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (stored == entries.MemberEnd()) {
        entries.AddMember(rapidjson::Value(key.c_str(), document.GetAllocator()), rapidjson::Value(value),
                          document.GetAllocator());
        return true;
    }
    if (!(stored->value.template Get<Number>() < value)) return false;
    stored->value = rapidjson::Value(value);
    return true;
}

// The leaderboard's kept scores, best first: its list, or its best score
// alone in a record written before lists were kept.
std::vector<std::int64_t> topScoresOf(rapidjson::Document& document, const std::string& key)
{
    std::vector<std::int64_t> scores;
    const auto name = rapidjson::StringRef(key.data(), key.size());
    const rapidjson::Value& lists = memberOf(document, kTopScoresMember);
    if (const auto list = lists.FindMember(name); list != lists.MemberEnd()) {
        for (const rapidjson::Value& score : list->value.GetArray()) scores.push_back(score.GetInt64());
    } else if (const rapidjson::Value& bests = memberOf(document, kScoresMember); bests.HasMember(name)) {
        scores.push_back(bests.FindMember(name)->value.GetInt64());
    }
    std::sort(scores.begin(), scores.end(), std::greater<>());
    if (scores.size() > kLeaderboardPlaces) scores.resize(kLeaderboardPlaces);
    return scores;
}

// Adds the score to the leaderboard's kept scores; true when it made the
// list.
bool placeScore(rapidjson::Document& document, const std::string& key, std::int64_t score)
{
    std::vector<std::int64_t> scores = topScoresOf(document, key);
    if (scores.size() == kLeaderboardPlaces && score <= scores.back()) return false;
    scores.insert(std::upper_bound(scores.begin(), scores.end(), score, std::greater<>()), score);
    if (scores.size() > kLeaderboardPlaces) scores.pop_back();

    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    rapidjson::Value list(rapidjson::kArrayType);
    for (const std::int64_t kept : scores) list.PushBack(rapidjson::Value(kept), allocator);
    rapidjson::Value& lists = memberOf(document, kTopScoresMember);
    lists.RemoveMember(rapidjson::StringRef(key.data(), key.size()));
    lists.AddMember(rapidjson::Value(key.c_str(), allocator), list, allocator);
    return true;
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
    // Every leaderboard with a list or a best score, once.
    std::set<std::string> leaderboards;
    for (const auto& entry : memberOf(document, kTopScoresMember).GetObject())
        leaderboards.emplace(entry.name.GetString());
    for (const auto& entry : record.bestScores) leaderboards.insert(entry.first);
    for (const std::string& leaderboard : leaderboards)
        record.topScores[leaderboard] = topScoresOf(document, leaderboard);
    return record;
}

bool reportAchievement(const std::string& identifier, float percent)
{
    if (std::isnan(percent)) return false;
    percent = std::clamp(percent, 0.0f, 100.0f);
    return store({identifier, false, percent, 0}, [&](rapidjson::Document& document) {
        return raise(document, kAchievementsMember, identifier, percent);
    });
}

bool reportScore(const std::string& identifier, std::int64_t score)
{
    return store({identifier, true, 0, score}, [&](rapidjson::Document& document) {
        // The list first: it reads the best score of a record that has none.
        const bool placed = placeScore(document, identifier, score);
        return raise(document, kScoresMember, identifier, score) || placed;
    });
}

void setReportHook(std::function<bool(const GameServiceReport&)> hook)
{
    reportHook() = std::move(hook);
}

} // namespace LocalGameService

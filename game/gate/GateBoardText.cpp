/*
 * Turns a stage's numbers into the strings of the gate board. The plain numbers are formatted
 * here, while region names come from the campaign tables and reward names from GameData's
 * localised texts. Nothing is stored between calls.
 */
#include "game/gate/GateBoardText.h"

#include <cstdio>

#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"

namespace {

constexpr std::int32_t kFirstWeaponGroup = 3;
constexpr std::int32_t kLastWeaponGroup = 12;
constexpr std::int32_t kAccessoryGroup = 13;
// Groups 3 to 12 are named by texts 21250 to 21259.
constexpr std::int32_t kWeaponGroupTextBase = 21247;
constexpr std::int32_t kAccessoryGroupText = 21299;
constexpr std::size_t kShownGroups = 3;

} // namespace

bool isGateStage(int region, int stage)
{
    return region == kEndlessRegion || isValidStage(region, stage);
}

std::string getGateStageTitle(int region, int stage)
{
    if (region == kEndlessRegion) return getStateName(region);
    char numbers[32];
    // The leading space parts the numbers from the region name, which is put in front of them.
    std::snprintf(numbers, sizeof numbers, " %d - %d", region, stage);
    return getStateName(region) + numbers;
}

// 125 seconds give "2:05". Minutes are not carried into hours, so 3600 gives "60:00".
std::string formatBestTime(std::int32_t seconds)
{
    if (seconds < 0) return "--:--";
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string formatStageRecord(std::int32_t record, std::int32_t waves)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", record, waves);
    return text;
}

std::string formatDeepWaveRecord(std::int32_t record)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/???", record);
    return text;
}

std::string getRewardGroupName(std::int32_t group)
{
    const GameData* game = GameData::getInstance();
    if (group >= kFirstWeaponGroup && group <= kLastWeaponGroup) {
        return game->getLocalString(kWeaponGroupTextBase + group);
    }
    if (group == kAccessoryGroup) return game->getLocalString(kAccessoryGroupText);
    return {};
}

std::string getRewardListText(std::span<const std::int32_t> groups)
{
    std::string text;
    for (std::size_t i = 0; i < kShownGroups; ++i) {
        if (i < groups.size()) text += getRewardGroupName(groups[i]);
        // The breaks are added whether or not a group exists, so the text has three lines even for
        // an empty list.
        if (i + 1 < kShownGroups) text += "\n";
    }
    return text;
}
